// The table's side of its window: requested pages, their announcement, the
// caption, the status bar, closing and handing the window to another table.
#include "games/window/ltablegame.h"
#include "games/window/table_window_controller.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <string>
#include <vector>

namespace qv {
namespace {

struct FakeTable : ITableWindowTable {
    TableFacts facts;
    bool isPaused = false, messageShowing = false, mustAsk = false, readerReads = false;
    std::string title = "Chess", caption;
    std::vector<std::string> log;

    TableFacts tableFacts() const override { return facts; }
    TableTexts tableTexts() const override
    {
        return {[](std::string_view key, int) { return "<" + std::string(key) + ">"; },
                [](std::string_view key, std::int64_t n) { return std::string(key) + "#" + std::to_string(n); }};
    }
    void speak(const std::string& text) override { log.push_back("say " + text); }
    bool readerReadsScreen() const override { return readerReads; }
    bool paused() const override { return isPaused; }
    void enterPumpQueue() override { log.emplace_back("pump"); }
    bool messageWindowShowing() const override { return messageShowing; }
    bool focusPlayerSelection() override
    {
        log.emplace_back("focus players");
        return true;
    }
    bool focusChat() override
    {
        log.emplace_back("focus chat");
        return true;
    }
    void stopChatRecording() override { log.emplace_back("stop recording"); }
    void switchOwnChatOn() override { log.emplace_back("chat on"); }
    void showCaption(const std::string& text) override { caption = text; }
    const std::string& plainTitle() const override { return title; }
    bool mustAskBeforeLeaving() const override { return mustAsk; }
    void askToLeaveGame() override { log.emplace_back("ask"); }
    void closeTable() override { log.emplace_back("close"); }
};

struct TableWindowControl : ::testing::Test {
    FakeTable table;
    TableWindowController controller{table};

    void SetUp() override
    {
        table.facts.hasOwnUser = true;
        table.facts.settingsConfirmed = true;
        table.facts.serverModeName = "Playing";
    }
};

TEST_F(TableWindowControl, PageAskedWhileShownWaitsForThePump)
{
    TTableGameForm& window = controller.openWindow();
    window.show();
    table.facts.started = true;
    controller.SetTab(TablePage::Game);
    EXPECT_TRUE(controller.PendingTab());
    EXPECT_EQ(window.Mode(), TablePage::Chat) << "not at once";
    EXPECT_EQ(table.log, (std::vector<std::string>{"pump"}));

    table.log.clear();
    controller.ApplyTab();
    EXPECT_FALSE(controller.PendingTab());
    EXPECT_EQ(window.Mode(), TablePage::Game);
    EXPECT_EQ(table.log, (std::vector<std::string>{"stop recording", "say <_app_game>"}));
    EXPECT_EQ(table.caption, "Chess \u2014 [<_app_viewer>]");
}

TEST_F(TableWindowControl, PageAskedWhileHiddenIsShownAtOnceUnlessPaused)
{
    table.facts.hasPlayerSelection = true;
    TTableGameForm& window = controller.openWindow();
    table.isPaused = true;
    controller.SetTab(TablePage::Prepare);
    EXPECT_EQ(window.Mode(), TablePage::Chat);
    table.isPaused = false;
    controller.SetTab(TablePage::Prepare);
    EXPECT_EQ(window.Mode(), TablePage::Prepare);
    EXPECT_EQ(table.log,
              (std::vector<std::string>{"focus players", "stop recording", "say <_app_server_status_waiting>"}));

    // A screen reader reads the page tab as the focus enters the window that
    // is still to be shown: the page is said once, by the reader.
    table.readerReads = true;
    table.log.clear();
    controller.SetTab(TablePage::Config);
    EXPECT_EQ(window.Mode(), TablePage::Config);
    EXPECT_EQ(table.log, (std::vector<std::string>{"stop recording"}));
}

// The player list goes with its page; the game's keys must reach the game, not
// the status bar where the toolkit would leave the focus.
TEST_F(TableWindowControl, TheGamePageTakesTheFocusFromAPageThatWentAway)
{
    table.facts.hasPlayerSelection = true;
    TTableGameForm& window = controller.openWindow();
    auto* label = new QWidget(window.mainPanel());
    auto* first = new QLineEdit(window.mainPanel());
    auto* second = new QLineEdit(window.mainPanel());
    label->setFocusPolicy(Qt::NoFocus);
    // Made last, as the list is remade: after it the focus chain wraps round
    // to the status bar.
    auto* players = new QLineEdit(window.preparePanel());
    controller.SetTab(TablePage::Prepare);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    players->setFocus();
    ASSERT_EQ(window.focusWidget(), players);

    // Straight to the game's control: the focus passes no other control of
    // the window (a screen reader would read each) on its way.
    std::vector<QWidget*> focused;
    QObject::connect(qApp, &QApplication::focusChanged, &window, [&focused](QWidget*, QWidget* now) {
        if (now)
            focused.push_back(now);
    });
    table.facts.started = true;
    controller.SetTab(TablePage::Game);
    controller.ApplyTab();
    EXPECT_EQ(window.focusWidget(), first);
    EXPECT_EQ(focused, std::vector<QWidget*>{first});

    // A control of the game that has the focus keeps it.
    second->setFocus();
    controller.SetTab(TablePage::Chat);
    controller.ApplyTab();
    controller.SetTab(TablePage::Game);
    controller.ApplyTab();
    EXPECT_EQ(window.focusWidget(), second);
}

TEST_F(TableWindowControl, WithoutWindowThePageIsOnlyNoted)
{
    controller.SetTab(TablePage::Game);
    EXPECT_EQ(controller.Tab(), TablePage::Game);
    EXPECT_EQ(controller.GetTab(), TablePage::Config);
    EXPECT_TRUE(table.log.empty());
}

TEST_F(TableWindowControl, StatusBarTurnsTheOwnChatOnWhereNoPageFollows)
{
    TTableGameForm& window = controller.openWindow();
    table.facts.started = true;
    table.facts.hasChat = true;
    table.facts.ownChatOn = false;
    controller.SetTab(TablePage::Game);
    table.log.clear();
    controller.StatusBarClick();
    EXPECT_EQ(table.log, (std::vector<std::string>{"chat on"}));

    table.facts.ownChatOn = true;
    table.log.clear();
    controller.StatusBarClick();
    EXPECT_EQ(window.Mode(), TablePage::Chat);
    EXPECT_EQ(table.log.front(), "focus chat");
}

// The page keys say so when no other page can be shown; a script's step to the
// next page stays silent.
TEST_F(TableWindowControl, APageKeyThatCannotMoveSaysSo)
{
    TTableGameForm& window = controller.openWindow();
    table.facts.started = true;
    table.facts.ownChatOn = false;
    controller.SetTab(TablePage::Game);
    table.log.clear();
    controller.NextTab();
    controller.PrevTab();
    EXPECT_TRUE(table.log.empty());
    controller.nextPageAsked();
    controller.priorPageAsked();
    EXPECT_EQ(table.log, (std::vector<std::string>{"say <_app_game>", "say <_app_game>"}));
    EXPECT_EQ(window.Mode(), TablePage::Game);
}

// A chat switched off is skipped by the page keys; after a game a click on the
// status bar alternates between the game and the players. Its key brings the
// chat back from any page, and a dead page key names it.
TEST_F(TableWindowControl, TheStatusBarKeyBringsBackAChatSwitchedOff)
{
    TTableGameForm& window = controller.openWindow();
    table.facts.hasChat = true;
    table.facts.hasPlayerSelection = true;
    table.facts.started = true;
    table.facts.ownChatOn = false;
    controller.SetTab(TablePage::Game);
    table.log.clear();
    controller.nextPageAsked();
    EXPECT_EQ(table.log, (std::vector<std::string>{"say <_app_game>. <_app_chat_onoff>: F11"}));

    table.facts.stopped = true;
    controller.SetTab(TablePage::Prepare);
    table.log.clear();
    controller.StatusBarClick();
    EXPECT_EQ(window.Mode(), TablePage::Game) << "a click moves on";
    table.log.clear();
    controller.statusBarKeyPressed();
    EXPECT_EQ(table.log, (std::vector<std::string>{"chat on"}));
    EXPECT_EQ(window.Mode(), TablePage::Game) << "the chat, once on, asks for its page";

    table.facts.ownChatOn = true;
    table.log.clear();
    controller.statusBarKeyPressed();
    EXPECT_EQ(window.Mode(), TablePage::Chat) << "with the chat on, the key is the click";
}

TEST_F(TableWindowControl, ScriptsGoToGameAndChat)
{
    TTableGameForm& window = controller.openWindow();
    controller.GoToGame();
    EXPECT_EQ(window.Mode(), TablePage::Chat) << "no game yet: nothing";
    table.facts.started = true;
    controller.GoToGame();
    EXPECT_EQ(window.Mode(), TablePage::Game);
    table.facts.ownChatOn = false;
    controller.GoToChat();
    EXPECT_EQ(window.Mode(), TablePage::Game);
    EXPECT_EQ(table.log.back(), "chat on");
}

TEST_F(TableWindowControl, ClosingByTheUserGoesThroughTheTable)
{
    TTableGameForm& window = controller.openWindow();
    window.show();
    table.mustAsk = true;
    window.close();
    EXPECT_TRUE(window.isVisible());
    table.mustAsk = false;
    window.close();
    EXPECT_EQ(table.log, (std::vector<std::string>{"ask", "close"}));
    EXPECT_EQ(controller.window(), &window) << "the table frees it when it goes";

    QPointer<TTableGameForm> gone = &window;
    controller.closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());
}

TEST_F(TableWindowControl, AnotherTableTakesTheWindowOver)
{
    FakeTable second;
    TableWindowController other(second);
    TTableGameForm& window = controller.openWindow();
    other.adoptWindow(*controller.releaseWindow());
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_EQ(window.owner(), &other);
    window.show();
    window.close();
    EXPECT_TRUE(table.log.empty());
    EXPECT_EQ(second.log, (std::vector<std::string>{"close"}));
}

} // namespace
} // namespace qv
