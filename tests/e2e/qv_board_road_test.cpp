// A board game at a table of the local service by keyboard, in qv's own
// voice: alice opens a table of Four in a Row, goes to its game page and onto
// the board. The first arrow there says a cell, and Up and Down stay in the
// column the player is in. A failure names the step a user would be stuck at.
#include "table_road.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

using BoardRoad = TableRoad;

} // namespace

TEST_F(BoardRoad, TheFirstArrowOnTheFourInARowBoardSaysACellAndUpAndDownKeepTheColumn)
{
    std::unique_ptr<QvProcess> alice = signIn("alice", "Welcome, Alice");
    std::unique_ptr<QvProcess> bob = signIn("bob", "Welcome, Bob");
    ASSERT_FALSE(HasFatalFailure());
    QvProcess& a = *alice;
    QvProcess& b = *bob;

    // Alice: Ctrl+F opens a table of Four in a Row on its settings; Enter confirms them.
    std::size_t heard = a.spoken().size();
    ASSERT_TRUE(display.focusWindowOf(a.pid()) && display.keys({"ctrl+f"}));
    ASSERT_TRUE(windowTitled(display, a, "Four in a Row"))
        << stuckAt("alice opening a table with Ctrl+F") << a.report();
    ASSERT_TRUE(display.focusWindowOf(a.pid()));
    ASSERT_TRUE(hears(a, "Preparation", heard)) << stuckAt("alice hearing the table's settings") << a.report();
    heard = a.spoken().size();
    ASSERT_TRUE(display.keys({"Return"}));
    ASSERT_TRUE(hears(a, "Waiting for players", heard)) << stuckAt("alice confirming the settings") << a.report();

    // Bob joins and, in the chat, becomes a player-to-be; alice picks both and starts.
    std::size_t focused = a.focuses().size();
    ASSERT_NO_FATAL_FAILURE(bobJoinsAndAlicePicksBoth(a, b, "Four in a Row"));
    heard = a.spoken().size();
    ASSERT_TRUE(display.keys({"Return"}));
    ASSERT_TRUE(hears(a, "The game starts. White begins", heard)) << stuckAt("alice starting the game") << a.report();

    // The game page takes the focus at its first control; Tab goes onto the board.
    ASSERT_TRUE(focusReaches(a, focused, "Special mode: the board speaks, and a click needs a second press"))
        << stuckAt("alice landing on the game page") << describe(a.focusSince(focused)) << a.report();
    focused = a.focuses().size();
    ASSERT_TRUE(display.keys({"Tab"}));
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::optional<Focus> now = a.focusSince(focused);
            return now && now->role == "Canvas" && now->name.rfind("Four in a Row", 0) == 0;
        },
        StepLimit))
        << stuckAt("alice tabbing onto the board") << describe(a.focusSince(focused)) << a.report();

    const std::vector<std::pair<std::string, std::vector<std::string>>> steps{
        {"Right", {"Row 1", "A1, empty"}}, {"Right", {"B1, empty"}},         {"Up", {"Row 2", "B2, empty"}},
        {"Up", {"Row 3", "B3, empty"}},    {"Down", {"Row 2", "B2, empty"}},
    };
    for (const auto& [key, texts] : steps) {
        const std::size_t mark = a.spoken().size();
        ASSERT_TRUE(display.keys({key}));
        for (const std::string& text : texts)
            EXPECT_TRUE(hears(a, text, mark)) << stuckAt("hearing " + text + " after " + key) << a.report();
    }
    EXPECT_TRUE(b.quit()) << b.report();
    EXPECT_TRUE(a.quit()) << a.report();
}
