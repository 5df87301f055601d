// The player selection between simulated clients: the manager ticks who
// plays (each ticked or unticked user hears of it), adds bots with names of
// their own, ticks or unticks everybody and starts the game with the chosen
// seats in list order; a wrong count starts nothing; between games only.
#include "views_world.h"

#include "scripthost/controls/script_menus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>

namespace qv {
namespace {

using test::BobId;
using test::ViewsWorld;

using PreparePanel = ViewsWorld;

// With alice alone at a new table, her row is the only one and ticked, and the start caption
// counts one player; unticking her own row must change nothing but what she hears.
TEST_F(PreparePanel, TheManagerIsTickedAndStaysTickedWhenUnticked)
{
    aliceCreates();
    EXPECT_EQ(rows(), (std::vector<std::string>{"[x] alice"}));
    EXPECT_EQ(list().native()->accessibleName(), QStringLiteral("<_app_player_list>"));
    EXPECT_EQ(panel().startButton()->caption(), "<_app_start_game> (1)");
    // The four buttons' enabled flags are compared as one vector, so a change in any single button
    // fails here; with only the manager listed, the last two are expected off.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, false}));
    // Spoken lines are cleared first so the check below sees only what the untick itself said, not
    // the announcements made while the table was created.
    alice.host.speech.spoken.clear();
    tick(0, false);
    EXPECT_EQ(rows(), (std::vector<std::string>{"[x] alice"}));
    EXPECT_TRUE(commands().empty()) << "the manager always plays and is told nothing";
    EXPECT_EQ(alice.host.speech.spoken, std::vector<std::string>{"<_app_you> <_app_manager_changed>"})
        << "and hears why the tick stays";
}

TEST_F(PreparePanel, TickingAUserTellsThatUserWhoStaysListedWhenUnticked)
{
    aliceCreates();
    // The returned reference is bob's own table, whose SelectedAsPlayer flag shows what the
    // manager's tick told him through the service.
    TTableGameInterf& b = joinsAsPlayer(bob);
    ASSERT_EQ(rows(), (std::vector<std::string>{"[x] alice", "[ ] bob"}));
    tick(1, true);
    EXPECT_TRUE(b.SelectedAsPlayer);
    // The start caption counts ticked rows, so it goes from one to two with bob's tick.
    EXPECT_EQ(panel().startButton()->caption(), "<_app_start_game> (2)");
    tick(1, false);
    EXPECT_FALSE(b.SelectedAsPlayer);
    EXPECT_EQ(rows(), (std::vector<std::string>{"[x] alice", "[ ] bob"}));
    // Each tick and untick of bob gives one command that names him, in the order the ticks
    // happened.
    EXPECT_EQ(commands(), (std::vector<std::string>{"bob __setplayer", "bob __unsetplayer"}));
}

TEST_F(PreparePanel, AWrongCountShowsTheBoundsAndStartsNothing)
{
    TTableGameInterf& a = aliceCreates();
    // The test supplies the message with two %d, so the expected box text shows which bounds the
    // table filled in: 2 and 4.
    alice.host.speech.texts["_app_error_invalid_count_players"] =
        "It is necessary to involve from %d to %d users for this game.";
    // Earlier boxes are cleared so the size check counts only the box from this start.
    alice.host.windows.messages.clear();
    panel().StartGame();
    // Five rounds of seat steps and service answers are enough for any request the start sent to
    // reach the service's log.
    service.settle(5);
    ASSERT_EQ(alice.host.windows.messages.size(), 1u);
    const MessageBoxRequest& box = alice.host.windows.messages.front();
    EXPECT_EQ(box.text, "It is necessary to involve from 2 to 4 users for this game.");
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"<_app_close>"}));
    EXPECT_EQ(box.type, TMessageType::mtError);
    // No seat was written into the game, so its real player count stays at zero.
    EXPECT_EQ(a.Game->RealCountPlayers(), 0);
    const auto actions = service.actionsOf("alice");
    // The log is searched for starttgame instead of being checked for emptiness, because the
    // requests that opened the table are logged for alice too.
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "starttgame"), 0);
    // The start button stays enabled so the manager can fix the count and try again.
    EXPECT_TRUE(panel().startButton()->enabled());
}

TEST_F(PreparePanel, BotsGetFreeNamesAndGoWhenUnticked)
{
    aliceCreates();
    for (int i = 0; i < 10; ++i)
        panel().AddBot();
    // Eleven rows: alice and the ten bots.
    ASSERT_EQ(list().count(), 11);
    // The exact names depend on the world's name list and random source, so these two values pin
    // both down.
    EXPECT_EQ(list().item(1), "Pavo");
    EXPECT_EQ(list().item(10), "Vladimir");
    EXPECT_EQ(list().itemIndex(), 10) << "the new bot is selected";
    // Every plain name is taken now: the next bot's name carries a 2.
    panel().AddBot();
    // With every plain name taken, the name carries a 2, as the BotNames cases below trace; a new
    // bot's row is ticked.
    EXPECT_EQ(list().item(11), "Pavo2");
    EXPECT_TRUE(list().isChecked(11));

    // Unticking a bot removes its row, unlike a user's row, and the selection moves back to the
    // previous row, 10.
    tick(11, false);
    EXPECT_EQ(list().count(), 11) << "an unticked bot leaves the list";
    EXPECT_EQ(list().itemIndex(), 10);
    // Bots are not users, so adding or dropping them sends no command.
    EXPECT_TRUE(commands().empty());
}

TEST_F(PreparePanel, SelectAllAndUnselectAllTellOnlyTheUsersWhoseTickChanged)
{
    aliceCreates();
    joinsAsPlayer(bob);
    joinsAsPlayer(carol);
    // Carol is ticked and bob is not, so select all changes bob only, and unselect all later
    // changes both.
    tick(2, true);
    panel().AddBot();
    // The first bot is added and dropped before anything is spoken or checked, so the lines below
    // count only the bot added later.
    tick(3, false); // the bot goes
    ASSERT_EQ(rows(), (std::vector<std::string>{"[x] alice", "[ ] bob", "[x] carol"}));
    alice.host.speech.spoken.clear();
    // Select all ticks only bob; alice and carol were already ticked, so the first spoken line
    // names bob alone.
    panel().SelectAll();
    service.settle(5);
    EXPECT_EQ(rows(), (std::vector<std::string>{"[x] alice", "[x] bob", "[x] carol"}));
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, false, true}));
    // A bot is added before unselect all, so the unselect-all line also has to name the bot it
    // drops.
    panel().AddBot();
    panel().UnselectAll();
    service.settle(5);
    EXPECT_EQ(rows(), (std::vector<std::string>{"[x] alice", "[ ] bob", "[ ] carol"}));
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true, false}));
    // The first setplayer comes from the tick of carol, the second from select all; unselect all
    // then tells carol and bob.
    EXPECT_EQ(commands(), (std::vector<std::string>{"carol __setplayer", "bob __setplayer", "carol __unsetplayer",
                                                    "bob __unsetplayer"}));
    // Each step says whose tick it changed, the bot that went included.
    const auto& spoken = alice.host.speech.spoken;
    // The bot's name depends on the random source, so only the part before it is matched.
    const std::string bot = "<_app_users_unselect_all>: bob, carol, ";
    EXPECT_EQ(spoken.front(), "<_app_users_select_all>: bob");
    // rfind with position 0 is a starts-with test; exactly one spoken line may start that way.
    EXPECT_EQ(std::count_if(spoken.begin(), spoken.end(),
                            [&bot](const std::string& line) { return line.rfind(bot, 0) == 0; }),
              1)
        << ::testing::PrintToString(spoken);
}

TEST_F(PreparePanel, StartWritesTheSeatsInListOrderAndDropsSeatsOfAnEarlierChoice)
{
    TTableGameInterf& a = aliceCreates();
    joinsAsPlayer(bob);
    // Bob is ticked and the added bot starts ticked, so three seats go to the start.
    tick(1, true);
    panel().AddBot();
    panel().StartGame();
    service.settle(5);
    // Once a start is sent, all four buttons are off until the selection changes.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, false}));
    const test::ServiceRequest* start = nullptr;
    // The last starttgame in the log is kept; a null pointer means no start was sent.
    for (const auto& [who, r] : service.log)
        if (r.action == "starttgame")
            start = &r;
    ASSERT_NE(start, nullptr);
    // Five parameters: two that come before the seats, then one per seat.
    ASSERT_EQ(start->params.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(start->params.begin() + 2, start->params.end()),
              (std::vector<std::string>{"1#alice", "2#bob", "0#virtual3"}));
    TPlayer* bot = a.Game->GetPlayer(3);
    ASSERT_NE(bot, nullptr);
    // The bot's own seat section keeps its shown name and is flagged virtual and connected.
    EXPECT_EQ(TGame::SeatText(bot, "nickName"), "Pavo");
    EXPECT_TRUE(TGame::SeatFlag(bot, "virtual"));
    EXPECT_TRUE(TGame::SeatFlag(bot, "connected"));
    EXPECT_EQ(TGame::SeatInt(a.Game->GetPlayer(2), "id"), BobId);
    EXPECT_EQ(TGame::SeatInt(a.Game->GetPlayer(2), "startingindex"), 2);
    EXPECT_EQ(a.Game->MainSection().FindParam("countPlayers")->AsInt(), 3);

    // The start went unanswered by a game; the manager chooses two players.
    list().setItemIndex(0); // a new selection brings the buttons back
    // Unticking the bot in row 2 removes it, leaving alice and bob.
    tick(2, false);
    ASSERT_EQ(list().count(), 2);
    // This second start must drop seat 3 from the first choice, both from the game's sections and
    // from its serialized text.
    panel().StartGame();
    EXPECT_EQ(a.Game->RealCountPlayers(), 2);
    EXPECT_EQ(a.Game->FindSection("p__3"), nullptr);
    EXPECT_EQ(a.Game->Serialize(false).find("p__3"), std::string::npos);
    EXPECT_EQ(TGame::SeatText(a.Game->GetPlayer(2), "username"), "bob");
}

TEST_F(PreparePanel, ARefusedStartClosesTheTable)
{
    // A start is answered with "ok=" only; any other answer closes the table.
    aliceCreates();
    joinsAsPlayer(bob);
    tick(1, true);
    // The service sends this text once, in place of its own reply, to the next starttgame and then
    // forgets it; a reply that does not start with ok= closes the table.
    service.answers["starttgame"] = "no=42|The game was not started: a text of another game.|";
    panel().StartGame();
    service.settle(5);
    // table() returns null once alice's interface list holds no table interface.
    EXPECT_EQ(alice.table(), nullptr);
}

TEST_F(PreparePanel, AViewerSeesTheListWithoutChecksAndCannotChangeIt)
{
    aliceCreates();
    // Bob's own table shows the selection read-only.
    TTableGameInterf& b = bob.open("chess", {"open", "42"}, [this](TTableGameInterf& t, TTableGameForm& f) {
        return std::make_unique<TTableViews>(t, f, random());
    });
    // The default sixty rounds let bob's open request and every event it causes go through.
    service.settle();
    auto* bobViews = dynamic_cast<TTableViews*>(b.views());
    ASSERT_NE(bobViews, nullptr);
    TPreparePanel& bobPanel = *bobViews->preparePanel();
    EXPECT_FALSE(bobPanel.isManager());
    ASSERT_GE(bobPanel.list()->count(), 1);
    // A viewer's list is shown without check boxes.
    EXPECT_FALSE(bobPanel.list()->checkboxes());
    for (TButton* button :
         {bobPanel.startButton(), bobPanel.addBotButton(), bobPanel.selectAllButton(), bobPanel.unselectAllButton()})
        EXPECT_FALSE(button->enabled());
    bobPanel.list()->ContextMenuPopup();
    // The viewer's context menu has no items.
    EXPECT_EQ(bobPanel.list()->contextMenu()->count(), 0);
    bobPanel.StartGame();
    bobPanel.AddBot();
    // Bob's only request stays the one that opened the table: his StartGame and AddBot sent
    // nothing.
    EXPECT_EQ(service.actionsOf("bob"), (std::vector<std::string>{"get"}));
}

TEST_F(PreparePanel, DuringAGameNothingChangesAndTheTicksComeBackAfterIt)
{
    TTableGameInterf& a = aliceCreates();
    joinsAsPlayer(bob);
    tick(1, true);
    // Setting started directly in the game's main section, with no start through the service, is
    // enough to take the panel out of manager mode.
    a.Game->MainSection().SetParam("started", true);
    EXPECT_FALSE(panel().isManager());
    EXPECT_FALSE(list().checkboxes());
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, false, false}));
    list().ContextMenuPopup();
    EXPECT_EQ(list().contextMenu()->count(), 0);
    // Stopped ends the game; the service runs and the fake clock moves 3000 before the manager
    // mode is checked again.
    a.Game->MainSection().SetParam("stopped", true);
    service.settle(3);
    alice.host.factory.clock.advance(3000);
    EXPECT_TRUE(panel().isManager());
    // Bob's tick from before the game is shown again.
    EXPECT_EQ(rows(), (std::vector<std::string>{"[x] alice", "[x] bob"})) << "Bob was told he plays";
}

TEST_F(PreparePanel, ARemovedUserLeavesASelectionBehind)
{
    TTableGameInterf& a = aliceCreates();
    joinsAsPlayer(bob);
    // Bob's row is selected so his removal has to move the selection.
    list().setItemIndex(1);
    a.RemoveUser(BobId);
    EXPECT_EQ(rows(), (std::vector<std::string>{"[x] alice"}));
    // The selection falls back to the remaining row 0.
    EXPECT_EQ(list().itemIndex(), 0);
}

TEST_F(PreparePanel, ClosingTheTableFreesThePanelAndItsControls)
{
    TTableGameInterf& a = aliceCreates();
    const std::string key = TPreparePanel::RegistryKey(a);
    // While the table is open at least eight objects are registered under the panel's key.
    ASSERT_GE(alice.host.factory.objects.objectsOf(key).size(), 8u);
    // The QPointer becomes null when the list widget is deleted, so it can be checked after the
    // table is gone.
    QPointer<TListView> shown = &list();
    a.CloseInterface();
    service.settle(5);
    // Pending deferred deletions are run here; without this, widgets scheduled for deletion would
    // still exist when checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(alice.table(), nullptr);
    EXPECT_TRUE(alice.host.factory.objects.objectsOf(key).empty());
    EXPECT_TRUE(shown.isNull());
}

TEST_F(PreparePanel, TheKeyboardReachesEveryStepFromTheList)
{
    TTableGameInterf& a = aliceCreates();
    joinsAsPlayer(bob);
    // The test stops if the window cannot be shown active, because the focus checks below need an
    // active window.
    ASSERT_NO_FATAL_FAILURE(showActive(a));
    EXPECT_TRUE(panel().focus());
    EXPECT_EQ(QApplication::focusWidget(), list().native());

    // The context menu lists these four items in this order, each with its shortcut.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"<_app_start_game>", "Return"},
        {"<_app_users_select_all>", "Ctrl+A"},
        {"<_app_users_unselect_all>", "Ctrl+Shift+A"},
        {"<_app_add_bot>", "Ctrl+B"},
    };
    std::vector<std::pair<std::string, std::string>> items;
    for (int i = 0; i < list().contextMenu()->count(); ++i) {
        QAction* action = list().contextMenu()->item(i)->action();
        // The shortcut is compared as its text form, for example Ctrl+Shift+A.
        items.emplace_back(action->text().toStdString(), action->shortcut().toString().toStdString());
    }
    EXPECT_EQ(items, expected);

    // Ctrl+A on the list selects all, and then the focus moves to the start button.
    QTest::keyClick(list().native(), Qt::Key_A, Qt::ControlModifier);
    service.settle(5);
    EXPECT_EQ(rows(), (std::vector<std::string>{"[x] alice", "[x] bob"}));
    EXPECT_EQ(QApplication::focusWidget(), panel().startButton()->native()) << "ready to start";
    // Tab from the list reaches the start button first.
    panel().focus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel().startButton()->native());
    panel().focus();
    // Return on the focused list starts the game, and exactly one starttgame reaches the service.
    QTest::keyClick(list().native(), Qt::Key_Return);
    service.settle(5);
    const auto actions = service.actionsOf("alice");
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "starttgame"), 1);
}

// Started from its button, the game's page takes the focus next: the button
// lets it go rather than hand it to the list, which would be read in between.
TEST_F(PreparePanel, StartingFromTheButtonHandsTheFocusToNobodyInBetween)
{
    TTableGameInterf& a = aliceCreates();
    joinsAsPlayer(bob);
    tick(1, true);
    ASSERT_NO_FATAL_FAILURE(showActive(a));
    panel().startButton()->SetFocus();
    ASSERT_EQ(QApplication::focusWidget(), panel().startButton()->native());
    // Every focus change is recorded, including the change to no widget at all.
    std::vector<QWidget*> focused;
    // The connection is tied to this local object, so it ends when the test's scope ends.
    QObject listener;
    QObject::connect(qApp, &QApplication::focusChanged, &listener,
                     [&focused](QWidget*, QWidget* now) { focused.push_back(now); });
    // Space presses the focused start button.
    QTest::keyClick(panel().startButton()->native(), Qt::Key_Space);
    EXPECT_FALSE(panel().startButton()->enabled());
    // The only focus change is to no widget: the list never gets the focus in between.
    EXPECT_EQ(focused, (std::vector<QWidget*>{nullptr}));
    service.settle(5);
    const auto actions = service.actionsOf("alice");
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "starttgame"), 1);
}

// Orca's where-am-I is the keypad's Enter: while a screen reader runs, it
// starts no game from the list nor from the Start button. Without a reader
// the keypad's Enter is Enter.
TEST_F(PreparePanel, TheKeypadEnterStartsAGameOnlyWithoutAScreenReader)
{
    TTableGameInterf& a = aliceCreates();
    joinsAsPlayer(bob);
    tick(1, true);
    ASSERT_NO_FATAL_FAILURE(showActive(a));
    // Each call settles the service and then counts all of alice's starttgame requests so far, so
    // the second count includes the first.
    const auto starts = [this] {
        service.settle(5);
        const auto actions = service.actionsOf("alice");
        return std::count(actions.begin(), actions.end(), "starttgame");
    };
    // This makes the speech host report a running screen reader.
    alice.host.speech.readerReads = true;
    ASSERT_TRUE(panel().focus());
    // The keypad modifier makes this the keypad's Enter, not Return.
    QTest::keyClick(list().native(), Qt::Key_Enter, Qt::KeypadModifier);
    panel().startButton()->SetFocus();
    ASSERT_EQ(QApplication::focusWidget(), panel().startButton()->native());
    QTest::keyClick(panel().startButton()->native(), Qt::Key_Enter, Qt::KeypadModifier);
    // Neither the Enter on the list nor the one on the button started a game, and the button is
    // still enabled.
    EXPECT_EQ(starts(), 0);
    EXPECT_TRUE(panel().startButton()->enabled());

    alice.host.speech.readerReads = false;
    ASSERT_TRUE(panel().focus());
    QTest::keyClick(list().native(), Qt::Key_Enter, Qt::KeypadModifier);
    // With no reader, the keypad's Enter on the list starts exactly one game.
    EXPECT_EQ(starts(), 1);
}

TEST(BotNames, RoundsCarryNumbersOnceThePlainNamesAreTaken)
{
    const std::vector<std::string> names{"Ann", "Eve", "Liz"};
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> taken;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"a free name", names, {"Ann"}, "Eve"},
        {"all plain names taken", names, {"Ann", "Eve", "Liz"}, "Eve2"},
        {"the second round taken too", names, {"Ann", "Eve", "Liz", "Ann2", "Eve2", "Liz2"}, "Eve3"},
        {"one name is no list", {"Ann"}, {}, std::nullopt},
        {"an empty list", {}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own counter, so every case sees the same draws from its start.
        std::uint32_t next = 0;
        // The source returns (n + 1) % bound for the n-th call, so the first draw from three names
        // is 1 % 3 = 1, and the expected Eve, Eve2 and Eve3 all follow from that index.
        const RandomSource random = [&next](std::uint32_t bound) { return (next++ + 1) % bound; };
        const auto taken = [&c](const std::string& n) {
            return std::find(c.taken.begin(), c.taken.end(), n) != c.taken.end();
        };
        EXPECT_EQ(PickBotName(c.names, taken, random), c.expected);
    }
    // Parts are trimmed of spaces and empty parts are dropped: " Ann | |Eve|" gives Ann and Eve.
    EXPECT_EQ(SplitNames(" Ann | |Eve|"), (std::vector<std::string>{"Ann", "Eve"}));
}

// The game starts with the list under the focus: the list is remade without
// check boxes, and the game page, not the new list, takes the focus (a list
// taken first would be read twice before the game).
TEST_F(PreparePanel, AGameStartedFromTheListLeavesTheFocusToTheGamePage)
{
    TTableGameInterf& a = aliceCreates();
    joinsAsPlayer(bob);
    ASSERT_NO_FATAL_FAILURE(showActive(a));
    ASSERT_TRUE(panel().focus());
    std::vector<QWidget*> focused;
    // The window is the connection's context, and only changes to a real widget are recorded.
    QObject::connect(qApp, &QApplication::focusChanged, a.window(), [&focused](QWidget*, QWidget* now) {
        if (now)
            focused.push_back(now);
    });
    // The game is started through its main section while the list holds the focus.
    a.Game->MainSection().SetParam("started", true);
    service.settle(3);
    EXPECT_FALSE(list().checkboxes());
    // The rebuilt list never took the focus.
    EXPECT_EQ(std::count(focused.begin(), focused.end(), list().native()), 0);
    ASSERT_NE(a.windowController().window(), nullptr);
    // The window has switched to the game page.
    EXPECT_EQ(a.windowController().window()->Mode(), TablePage::Game);
}

} // namespace
} // namespace qv
