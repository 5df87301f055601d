// The main interface on the real script engine: its panel's own events reach
// the script, and the service's pushes reach both the script and the window.
#include "fakes/interface_world.h"
#include "scripthost/interfaces/main_interf.h"

#include <gtest/gtest.h>

#include <QMenu>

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
    "begin",
    "  self.OnRunits := @Runits; self.OnNotification := @Notified;",
    "  self.OnFriendClick := @Clicked; self.OnFriendSelect := @Selected;",
    "  self.OnFriendsMenu := @FillMenu;",
    "end.",
};

struct MainInterfTest : test::PumpedWorld {
    QMenu friendsMenu;
    TMainInterf* mainInterf = nullptr;
    std::vector<std::string> runits;

    void SetUp() override
    {
        host.factory.realEngine = true;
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
    mainInterf->DoServerMessage("service", "runits=150/-10\nnonsense\nrunits=x/1\nrunits=160/10");
    EXPECT_EQ(runits, (std::vector<std::string>{"150/-10", "160/10"}));
    EXPECT_EQ(main->title(), " runits runits");
}

} // namespace
} // namespace qv
