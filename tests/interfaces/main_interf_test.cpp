// The main interface on the real script engine: its panel's own events reach
// the script, the service's pushes reach both the script and the window, and
// the main menu's short cuts work as soon as the script has run.
#include "fakes/interface_world.h"
#include "scripthost/interfaces/main_interf.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace qv {
namespace {

using S = InterfaceState;

constexpr const char* MainScript[] = {
    "procedure Note(s: String); begin self.Title := self.Title + ' ' + s; end;",
    "procedure Runits(Sender: TObject); begin Note('runits'); end;",
    "procedure Notified(Sender: TObject); begin Note('notified'); end;",
    "procedure Clicked(Sender: TObject); begin Note('click'); end;",
    "procedure Selected(Sender: TObject); begin Note('select'); end;",
    "procedure FillMenu(Sender: TObject); begin TMenu(Sender).AddItem(nil, 'chat', '', 'Clicked'); end;",
    "procedure NewTable(Sender: TObject); begin Note('table'); end;",
    "procedure FillMain(Sender: TObject); var S: TMenuItem;",
    ("begin S := TMenu(Sender).AddSubmenu(nil, 'service'); TMenu(Sender).AddItem(S, 'new_table', 'Ctrl+T', "
     "'NewTable'); "
     "end;"),
    "begin",
    "  self.OnRunits := @Runits; self.OnNotification := @Notified;",
    "  self.OnFriendClick := @Clicked; self.OnFriendSelect := @Selected;",
    "  self.OnFriendsMenu := @FillMenu; self.OnMainMenu := @FillMain;",
    "end.",
};

struct MainInterfTest : test::PumpedWorld {
    QMenu friendsMenu;
    QMainWindow mainWindow;
    TMainInterf* mainInterf = nullptr;
    std::vector<std::string> runits;

    void SetUp() override
    {
        host.factory.realEngine = true;
        host.windows.menuBarWidget = mainWindow.menuBar();
        PumpedWorld::SetUp();
        list.clear();
        auto owned = std::make_unique<TMainInterf>(context, &window, &panel, &friendsMenu);
        mainInterf = owned.get();
        main = &list.add("mwnd_qv", std::move(owned));
        mainInterf->pushHandlers().runits = [this](std::int32_t total, std::int32_t change) {
            runits.push_back(std::to_string(total) + "/" + std::to_string(change));
        };
    }

    bool runMainScript()
    {
        std::string text = "[INTERF_BEGIN]\r\nmain.pas=" + std::to_string(std::size(MainScript)) + "\r\n";
        for (const char* line : MainScript)
            text += std::string(line) + "\r\n";
        text += "[INTERF_END]";
        main->ParsePackage(text);
        return pumpUntil(*main, S::Executed);
    }
    std::string firstMessage() const { return host.windows.messages.empty() ? "" : host.windows.messages[0].text; }
};

TEST_F(MainInterfTest, PanelEventsReachTheScript)
{
    ASSERT_TRUE(runMainScript()) << firstMessage();
    EXPECT_EQ(firstMessage(), "");
    // Compiling built the friends menu from the script's handler.
    ASSERT_EQ(friendsMenu.actions().size(), 1);
    mainInterf->FriendClicked();
    mainInterf->FriendSelected();
    mainInterf->RebuildFriendsMenu();
    EXPECT_EQ(friendsMenu.actions().size(), 1);
    EXPECT_EQ(main->title(), " click select");
}

TEST_F(MainInterfTest, RunitsPushReachesTheWindowThenTheScript)
{
    ASSERT_TRUE(runMainScript()) << firstMessage();
    main->SetTitle({});
    // Of several runits lines in one push only the last counts.
    mainInterf->DoServerMessage("service", "runits=150/-10\nnonsense\nrunits=x/1\nrunits=160/10");
    EXPECT_EQ(runits, (std::vector<std::string>{"160/10"}));
    EXPECT_EQ(main->title(), " runits");
    mainInterf->DoServerMessage("service", "runits=150/-10\nnonsense");
    EXPECT_EQ(runits, (std::vector<std::string>{"160/10", "150/-10"}));
}

// The items sit in a sub-menu nobody has opened: the short cut must reach the
// script all the same, wherever the focus is in the window.
TEST_F(MainInterfTest, MainMenuShortCutsWorkBeforeTheMenuWasEverOpened)
{
    ASSERT_TRUE(runMainScript()) << firstMessage();
    // Until the interface is shown, a click only asks to wait.
    ASSERT_TRUE(pumpUntil(*main, S::Running));
    request->ProcessQueues();
    ASSERT_TRUE(main->initialized());
    ASSERT_EQ(mainWindow.menuBar()->actions().size(), 1);
    auto* edit = new QLineEdit;
    mainWindow.setCentralWidget(edit);
    mainWindow.show();
    mainWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    edit->setFocus();
    main->SetTitle({});
    QTest::keyClick(edit, Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(main->title(), " table");
    EXPECT_TRUE(edit->text().isEmpty());
}

} // namespace
} // namespace qv
