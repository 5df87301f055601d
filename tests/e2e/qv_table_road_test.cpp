// Two real qv programs at one table of the local service, followed by
// keyboard: alice opens a table of Stones from the main menu's short cut and
// confirms its settings, bob joins the newest table by his short cut, and each
// learns of the other. A failure names the step a user would be stuck at.
#include "table_road.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qv;
using namespace qv::test;

namespace {

using QvTableRoad = TableRoad;

} // namespace

TEST_F(QvTableRoad, AliceOpensATableOfStonesBobJoinsAndEachLearnsOfTheOther)
{
    std::unique_ptr<QvProcess> alice = signIn("alice", "Welcome, Alice");
    std::unique_ptr<QvProcess> bob = signIn("bob", "Welcome, Bob");
    ASSERT_FALSE(HasFatalFailure());

    // Alice: Ctrl+T opens a new table on its settings; Enter confirms them and
    // the table waits for players.
    std::size_t heard = alice->spoken().size();
    ASSERT_TRUE(display.focusWindowOf(alice->pid()) && display.keys({"ctrl+t"}));
    ASSERT_TRUE(windowTitled(display, *alice, "Stones"))
        << stuckAt("alice opening a table with Ctrl+T") << alice->report();
    ASSERT_TRUE(display.focusWindowOf(alice->pid()));
    EXPECT_TRUE(hears(*alice, "Preparation", heard))
        << stuckAt("alice hearing the table's settings") << alice->report();
    ASSERT_TRUE(focusReaches(*alice, 0, "Stones in the pile"))
        << stuckAt("alice finding the first setting") << describe(alice->focusSince(0));
    // The setting the page starts on, and one reached by Tab, are replaced by
    // what is typed (15 and 3 would become 159 and 34), and the typed number
    // is said back.
    heard = alice->spoken().size();
    ASSERT_TRUE(display.type("9"));
    EXPECT_TRUE(hears(*alice, "9", heard)) << stuckAt("alice hearing the 9 she typed") << alice->report();
    std::size_t focused = alice->focuses().size();
    ASSERT_TRUE(display.keys({"Tab"}));
    ASSERT_TRUE(focusReaches(*alice, focused, "Most stones in one move")) << describe(alice->focusSince(focused));
    heard = alice->spoken().size();
    ASSERT_TRUE(display.type("4"));
    EXPECT_TRUE(hears(*alice, "4", heard)) << stuckAt("alice hearing the 4 she typed") << alice->report();
    heard = alice->spoken().size();
    ASSERT_TRUE(display.keys({"shift+Tab"}));
    EXPECT_TRUE(hears(*alice, "Stones in the pile, edit, 9", heard))
        << stuckAt("alice coming back to the first setting she typed") << alice->report();
    heard = alice->spoken().size();
    ASSERT_TRUE(display.keys({"Tab"}));
    EXPECT_TRUE(hears(*alice, "Most stones in one move, edit, 4", heard))
        << stuckAt("alice coming back to the setting she typed") << alice->report();
    heard = alice->spoken().size();
    ASSERT_TRUE(display.keys({"Return"}));
    EXPECT_TRUE(hears(*alice, "Waiting for players", heard))
        << stuckAt("alice confirming the table's settings") << alice->report();
    EXPECT_TRUE(alice->played("friend_wait.ogg"));
    EXPECT_TRUE(windowTitled(display, *alice, "Stones, table ")) << stuckAt("alice's table getting its number");

    // Bob: Ctrl+J joins the newest table, as a viewer first; alice hears him come.
    heard = alice->spoken().size();
    ASSERT_TRUE(display.focusWindowOf(bob->pid()) && display.keys({"ctrl+j"}));
    ASSERT_TRUE(windowTitled(display, *bob, "Stones — [viewer only]"))
        << stuckAt("bob joining the newest table with Ctrl+J") << bob->report();
    EXPECT_TRUE(hears(*alice, "Bob [en] joined the table (viewer only)…", heard))
        << stuckAt("alice hearing bob arrive") << alice->report();
    EXPECT_TRUE(alice->played("user_connected.ogg"));

    // Bob's table window names who opened it in its status bar.
    focused = bob->focuses().size();
    ASSERT_TRUE(display.focusWindowOf(bob->pid()));
    ASSERT_TRUE(waitUntil([&] { return bob->focusSince(focused).has_value(); }, StepLimit))
        << stuckAt("bob finding his table window") << bob->report();
    EXPECT_EQ(bob->focusSince(focused)->title, "Stones — [viewer only]") << describe(bob->focusSince(focused));

    EXPECT_TRUE(bob->quit()) << bob->report();
    EXPECT_TRUE(alice->quit()) << alice->report();
}

// Closing a table window ends the table, never qv: a viewer's and a waiting
// manager's windows close without a question, and each user is back at the
// main window, shown and focused.
TEST_F(QvTableRoad, ClosingTheTableWindowOfAViewerOrAWaitingManagerLeavesQvAtItsMainWindow)
{
    std::unique_ptr<QvProcess> alice = signIn("alice", "Welcome, Alice");
    std::unique_ptr<QvProcess> bob = signIn("bob", "Welcome, Bob");
    ASSERT_FALSE(HasFatalFailure());
    const std::string aliceMain = display.windowTitleOf(alice->pid());
    const std::string bobMain = display.windowTitleOf(bob->pid());

    std::size_t heard = alice->spoken().size();
    ASSERT_TRUE(display.focusWindowOf(alice->pid()) && display.keys({"ctrl+t"}));
    ASSERT_TRUE(windowTitled(display, *alice, "Stones")) << stuckAt("alice opening a table") << alice->report();
    ASSERT_TRUE(display.focusWindowOf(alice->pid()));
    ASSERT_TRUE(focusReaches(*alice, 0, "Stones in the pile")) << stuckAt("alice finding the first setting");
    ASSERT_TRUE(display.keys({"Return"}));
    ASSERT_TRUE(hears(*alice, "Waiting for players", heard)) << stuckAt("alice confirming the settings");
    ASSERT_TRUE(display.focusWindowOf(bob->pid()) && display.keys({"ctrl+j"}));
    ASSERT_TRUE(windowTitled(display, *bob, "Stones — [viewer only]")) << stuckAt("bob joining") << bob->report();
    // A window manager gives a new window the focus; the virtual display has none.
    std::size_t focused = bob->focuses().size();
    ASSERT_TRUE(display.focusWindowOf(bob->pid()));
    ASSERT_TRUE(waitUntil([&] { return bob->focusSince(focused).has_value(); }, StepLimit))
        << stuckAt("bob finding his table window") << bob->report();

    focused = bob->focuses().size();
    ASSERT_TRUE(display.closeWindowOf(bob->pid(), "Stones"));
    EXPECT_TRUE(backAtTheMainWindow(display, *bob, bobMain, focused))
        << stuckAt("bob closing his table as a viewer") << bob->report();

    focused = alice->focuses().size();
    ASSERT_TRUE(display.closeWindowOf(alice->pid(), "Stones"));
    EXPECT_TRUE(backAtTheMainWindow(display, *alice, aliceMain, focused))
        << stuckAt("alice closing her waiting table") << alice->report();
    EXPECT_FALSE(alice->said("The game is not over yet. Do you want to give up and leave the table?"));

    EXPECT_TRUE(bob->quit()) << bob->report();
    EXPECT_TRUE(alice->quit()) << alice->report();
}

// A game of Stones: the first player hears the own turn at the start; when the
// other gives up by closing the table, he hears that he gave up, she hears it
// and that she won, and nobody is said to be waited for.
TEST_F(QvTableRoad, AliceHearsHerFirstTurnAndWinsTheGameBobGivesUp)
{
    std::unique_ptr<QvProcess> alice = signIn("alice", "Welcome, Alice");
    std::unique_ptr<QvProcess> bob = signIn("bob", "Welcome, Bob");
    ASSERT_FALSE(HasFatalFailure());
    QvProcess& a = *alice;
    QvProcess& b = *bob;
    const std::string bobMain = display.windowTitleOf(b.pid());

    std::size_t aliceMark = a.spoken().size();
    ASSERT_TRUE(display.focusWindowOf(a.pid()) && display.keys({"ctrl+t"}));
    ASSERT_TRUE(windowTitled(display, a, "Stones")) << stuckAt("alice opening a table") << a.report();
    ASSERT_TRUE(display.focusWindowOf(a.pid()));
    ASSERT_TRUE(focusReaches(a, 0, "Stones in the pile")) << stuckAt("alice finding the first setting");
    ASSERT_TRUE(display.keys({"Return"}));
    ASSERT_TRUE(hears(a, "Waiting for players", aliceMark)) << stuckAt("alice confirming the settings");

    // Bob joins as a viewer and makes himself a player in the chat; alice
    // picks both and starts: she plays first and is told so.
    ASSERT_NO_FATAL_FAILURE(bobJoinsAndAlicePicksBoth(a, b, "Stones"));
    std::size_t bobMark = b.spoken().size();
    aliceMark = a.spoken().size();
    bobMark = b.spoken().size();
    ASSERT_TRUE(display.keys({"Return"}));
    EXPECT_TRUE(hears(a, "The game starts with 15", aliceMark)) << stuckAt("alice starting the game") << a.report();
    EXPECT_TRUE(hears(a, "Your turn", aliceMark)) << stuckAt("alice hearing her first turn") << a.report();
    EXPECT_TRUE(hears(b, "The game starts with 15", bobMark)) << stuckAt("bob hearing the start") << b.report();
    EXPECT_FALSE(saysStarting(b, "Your turn", bobMark)) << b.report();
    EXPECT_FALSE(saysStarting(a, "Bob is back", 0, true) || saysStarting(b, "Alice is back", 0, true))
        << "nobody had left";

    // Bob closes his table and gives up.
    bobMark = b.spoken().size();
    aliceMark = a.spoken().size();
    ASSERT_TRUE(display.closeWindowOf(b.pid(), "Stones"));
    ASSERT_TRUE(hearsContaining(b, "The game is not over yet", bobMark))
        << stuckAt("bob hearing the question to give up") << b.report();
    const std::size_t focused = b.focuses().size();
    ASSERT_TRUE(display.focusWindowOf(b.pid()) && display.keys({"Return"}));
    EXPECT_TRUE(backAtTheMainWindow(display, b, bobMain, focused)) << stuckAt("bob giving up the game");
    EXPECT_TRUE(hears(b, "You gave up", bobMark)) << stuckAt("bob hearing that he gave up") << b.report();
    EXPECT_TRUE(hearsContaining(a, "Bob gave up", aliceMark)) << stuckAt("alice hearing bob give up") << a.report();
    EXPECT_TRUE(hears(a, "Alice wins the game", aliceMark)) << stuckAt("alice hearing she won") << a.report();
    EXPECT_TRUE(waitUntil([&] { return a.played("game_over.ogg"); }, StepLimit)) << a.report();
    EXPECT_FALSE(saysStarting(a, "Bob has left the game", aliceMark, true)) << a.report();

    EXPECT_TRUE(b.quit()) << b.report();
    EXPECT_TRUE(a.quit()) << a.report();
}

// While it is not her turn every button of the game is off: the game page
// still says something. Right after her move, and coming back to the page,
// the focus is on the game's texts, which Tab and the arrows walk, and the
// first button that comes on takes the focus.
TEST_F(QvTableRoad, TheGamePageReadsTheGameWhileEveryButtonIsOff)
{
    std::unique_ptr<QvProcess> alice = signIn("alice", "Welcome, Alice");
    std::unique_ptr<QvProcess> bob = signIn("bob", "Welcome, Bob");
    ASSERT_FALSE(HasFatalFailure());
    QvProcess& a = *alice;
    QvProcess& b = *bob;

    std::size_t heard = a.spoken().size();
    ASSERT_TRUE(display.focusWindowOf(a.pid()) && display.keys({"ctrl+t"}));
    ASSERT_TRUE(windowTitled(display, a, "Stones")) << stuckAt("alice opening a table with Ctrl+T") << a.report();
    ASSERT_TRUE(display.focusWindowOf(a.pid()));
    ASSERT_TRUE(focusReaches(a, 0, "Stones in the pile")) << stuckAt("alice finding the first setting");
    ASSERT_TRUE(display.keys({"Return"}));
    ASSERT_TRUE(hears(a, "Waiting for players", heard)) << stuckAt("alice confirming the settings") << a.report();

    // Bob joins and, in the chat, becomes a player-to-be; alice starts.
    ASSERT_NO_FATAL_FAILURE(bobJoinsAndAlicePicksBoth(a, b, "Stones"));
    std::size_t focused = a.focuses().size();
    heard = a.spoken().size();
    ASSERT_TRUE(display.keys({"Return"}));
    ASSERT_TRUE(focusReaches(a, focused, "Take 1")) << stuckAt("alice starting the game") << a.report();
    EXPECT_FALSE(saysStarting(a, "Players", heard)) << "the list is not read between the start and the game";

    // Alice takes one: her buttons go off under her, it is bob's turn. The
    // focus goes to the game's texts: she hears the pile, Tab the turn.
    heard = a.spoken().size();
    focused = a.focuses().size();
    const std::size_t bobAsked = b.spoken().size();
    ASSERT_TRUE(display.keys({"space"}));
    ASSERT_TRUE(hearsStarting(a, "Alice takes 1", heard)) << stuckAt("alice taking a stone") << a.report();
    EXPECT_TRUE(focusReaches(a, focused, "Stones left: 14")) << describe(a.focusSince(focused));
    EXPECT_TRUE(hearsStarting(a, "Stones left: 14", heard))
        << stuckAt("alice hearing where she is after her move") << a.report();
    const std::vector<std::string> afterMove = a.spoken();
    EXPECT_EQ(std::count_if(afterMove.begin() + static_cast<std::ptrdiff_t>(heard), afterMove.end(),
                            [](const std::string& line) { return line.find("Stones left: 14") != std::string::npos; }),
              1)
        << "the pile is said once after her move\n"
        << a.report();
    heard = a.spoken().size();
    ASSERT_TRUE(display.keys({"Tab"}));
    EXPECT_TRUE(hearsStarting(a, "Turn of Bob", heard)) << stuckAt("alice reading the game by Tab") << a.report();

    // To the chat and back: the game page reads the pile, the arrows the turn.
    heard = a.spoken().size();
    ASSERT_TRUE(display.keys({"ctrl+Tab"}));
    ASSERT_TRUE(hears(a, "Chat", heard)) << stuckAt("alice going to the chat") << a.report();
    heard = a.spoken().size();
    focused = a.focuses().size();
    ASSERT_TRUE(display.keys({"ctrl+shift+Tab"}));
    EXPECT_TRUE(focusReaches(a, focused, "Stones left: 14")) << describe(a.focusSince(focused));
    EXPECT_TRUE(hearsStarting(a, "Stones left: 14", heard))
        << stuckAt("alice hearing the game on its page while her buttons are off") << a.report();
    heard = a.spoken().size();
    ASSERT_TRUE(display.keys({"Down"}));
    EXPECT_TRUE(hearsStarting(a, "Turn of Bob", heard)) << stuckAt("alice hearing whose turn it is") << a.report();
    EXPECT_TRUE(focusReaches(a, focused, "Turn of Bob")) << describe(a.focusSince(focused));

    // Bob takes one, once his qv has told him his turn and his first button
    // has the focus; alice's first button comes on and takes the focus. Her
    // window is not the active one now, and the toolkit tells a focus only in
    // the active window: once she hears her turn, she comes back to it.
    ASSERT_TRUE(hears(b, "Your turn", bobAsked)) << stuckAt("bob hearing his turn") << b.report();
    const std::size_t bobFocused = b.focuses().size();
    ASSERT_TRUE(display.focusWindowTitled(b.pid(), "Stones"));
    ASSERT_TRUE(focusReaches(b, bobFocused, "Take 1")) << stuckAt("bob's turn taking the focus") << b.report();
    heard = b.spoken().size();
    const std::size_t aliceHeard = a.spoken().size();
    focused = a.focuses().size();
    ASSERT_TRUE(display.keys({"space"}));
    ASSERT_TRUE(hearsStarting(b, "Bob takes 1", heard)) << stuckAt("bob taking a stone") << b.report();
    ASSERT_TRUE(hears(a, "Your turn", aliceHeard)) << stuckAt("alice hearing her turn come back") << a.report();
    ASSERT_TRUE(display.focusWindowTitled(a.pid(), "Stones"));
    EXPECT_TRUE(focusReaches(a, focused, "Take 1")) << stuckAt("alice's turn coming back") << a.report();

    EXPECT_TRUE(bob->quit()) << bob->report();
    EXPECT_TRUE(alice->quit()) << alice->report();
}
