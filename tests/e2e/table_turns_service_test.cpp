// Whose turn it is at a running game of the local service, against a cheating
// client: alice manages a table of Stones and plays the first seat, bob plays
// the second with a client of his own that sends whatever it likes. Only the
// seat whose turn it is (or the manager) moves and passes the turn on, and
// what the service keeps of the seats is the service's.
#include "running_game_suite.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;
using ::testing::StartsWith;

namespace {

const std::string Game = "tgam/stones";

class TableTurns : public RunningGameSuite {
protected:
    TableTurns()
        : RunningGameSuite(Game)
    { }

    void SetUp() override
    {
        ASSERT_TRUE(serviceStarted());
        ASSERT_NE(openTable(), "0");
        ASSERT_TRUE(
            startGame(text("{m__,[{stopped,false},{realCountPlayers,2},{countPlayers,2},{ActivePlayerIndex,1}]},"
                           "{i__,[{stones,15},{max_take,3}]},"
                           "{p__1,[{id,101},{username,\"alice\"},{index,1},{connected,true},{win,0}]},"
                           "{p__2,[{id,102},{username,\"bob\"},{index,2},{connected,true},{win,0}]},"
                           "{heap,[{pile,15}]}")));
        pushesUntilMarker(*alice);
        pushesUntilMarker(*bob);
    }

    // The state changes among the pushes the user got, one text each.
    std::vector<std::string> changesFor(DemoUser& user)
    {
        const std::vector<std::string> lines = pushesUntilMarker(user);
        std::vector<std::string> changes;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i] == "tgam_changeconf=" + id)
                changes.push_back(lines[i + 1]);
        return changes;
    }

    std::string changeOf(DemoUser& user, const std::string& change)
    {
        const std::vector<std::string> reply = ask(user, "changeconf", {"2", change});
        return reply.empty() ? std::string() : reply[0];
    }
};

} // namespace

TEST_F(TableTurns, APlayerNeitherTakesTheTurnNorMovesOutOfItNorWritesTheServicesSeatValues)
{
    struct Attempt {
        const char* what;
        std::string change;
    };
    const std::vector<Attempt> attempts = {
        {"passes the turn to himself", text("{m__,[{ActivePlayerIndex,2}]}")},
        {"takes stones out of his turn", text("{heap,[{pile,12}]}")},
        {"takes stones and the turn at once", text("{heap,[{pile,12}]},{m__,[{ActivePlayerIndex,2}]}")},
        {"lets one move take the whole pile", text("{i__,[{max_take,15}]}")},
        {"gives himself the win", text("{p__2,[{win,1}]}")},
        {"moves himself first in the order", text("{p__2,[{index,1}]},{p__1,[{index,2}]}")},
        {"offers a draw in alice's name", text("{p__1,[{draw,true}]}")},
    };
    for (const Attempt& attempt : attempts)
        EXPECT_THAT(changeOf(*bob, attempt.change), StartsWith("no=" + id + "|The change was not accepted: only "))
            << "bob " << attempt.what;
    // Who is at the table is the service's to say: bob's word is left out.
    EXPECT_EQ(changeOf(*bob, text("{p__1,[{connected,false}]}")), "ok=" + id + "|changed|");
    EXPECT_EQ(changesFor(*alice), std::vector<std::string>{}) << "bob's attempts reached alice";

    const std::vector<std::string> view = aliceReopens();
    std::string all;
    for (const std::string& line : view)
        all += line + "\n";
    EXPECT_NE(all.find("{ActivePlayerIndex,1}"), std::string::npos) << all;
    EXPECT_NE(all.find("{pile,15}"), std::string::npos) << all;
    EXPECT_EQ(all.find("{connected,false}"), std::string::npos) << all;
    EXPECT_EQ(all.find("{win,1}"), std::string::npos) << all;
}

TEST_F(TableTurns, ThePlayerWhoseTurnItIsMovesAndPassesTheTurnOnOnce)
{
    // alice, the manager, moves and passes the turn to bob.
    const std::string alicesMove = text("{heap,[{pile,12}]},{m__,[{ActivePlayerIndex,2}]}");
    EXPECT_EQ(changeOf(*alice, alicesMove), "ok=" + id + "|changed|");
    EXPECT_EQ(changesFor(*bob), std::vector<std::string>{alicesMove});

    // bob's take reaches everybody, who pass the turn on to alice. His client
    // would keep the turn by saving it unchanged: nothing of that reaches alice.
    EXPECT_EQ(ask(*bob, "sendcmd", {"*", "s:take", "i:2"}), (std::vector<std::string>{"ok=" + id, "s:take", "i:2"}));
    EXPECT_EQ(changeOf(*bob, text("{m__,[{ActivePlayerIndex,2}]}")), "ok=" + id + "|changed|");
    EXPECT_EQ(changesFor(*alice), std::vector<std::string>{});

    // His move as his client saves it, with what he holds unchanged besides:
    // alice gets what changed.
    EXPECT_EQ(changeOf(*bob, text("{m__,[{started,true},{ActivePlayerIndex,1}]},{heap,[{pile,10}]},"
                                  "{p__1,[{connected,true},{win,0}]}")),
              "ok=" + id + "|changed|");
    EXPECT_EQ(changesFor(*alice), std::vector<std::string>{text("{m__,[{ActivePlayerIndex,1}]},{heap,[{pile,10}]}")});

    // The turn passed, bob can take it back no more.
    EXPECT_THAT(changeOf(*bob, text("{m__,[{ActivePlayerIndex,2}]}")), StartsWith("no=" + id + "|"));
    EXPECT_THAT(changeOf(*bob, text("{heap,[{pile,8}]}")), StartsWith("no=" + id + "|"));
    EXPECT_EQ(changesFor(*alice), std::vector<std::string>{});
}

// A turn passed to a seat the game does not have would stall it for
// everybody: refused from the player whose turn it is and from the manager,
// whose game may leave the turn with nobody between its steps.
TEST_F(TableTurns, NobodyPassesTheTurnToASeatTheGameDoesNotHave)
{
    const std::string refused = "no=" + id + "|The change was not accepted: the turn goes only to a seat of the game";
    for (const char* seat : {"99", "3", "-1", "x", "\"\""}) {
        const std::string pass = text(std::string("{heap,[{pile,14}]},{m__,[{ActivePlayerIndex,") + seat + "}]}");
        EXPECT_THAT(changeOf(*alice, pass), StartsWith(refused)) << "alice passes the turn to " << seat;
    }
    EXPECT_EQ(changeOf(*alice, text("{heap,[{pile,12}]},{m__,[{ActivePlayerIndex,2}]}")), "ok=" + id + "|changed|");
    EXPECT_EQ(changesFor(*bob), std::vector<std::string>{text("{heap,[{pile,12}]},{m__,[{ActivePlayerIndex,2}]}")});

    for (const char* seat : {"99", "0", "3", "-1", "x"}) {
        const std::string pass = text(std::string("{heap,[{pile,10}]},{m__,[{ActivePlayerIndex,") + seat + "}]}");
        EXPECT_THAT(changeOf(*bob, pass), StartsWith(refused)) << "bob passes the turn to " << seat;
    }
    EXPECT_THAT(changeOf(*bob, text("{p__3,[{points,1}]}")), StartsWith("no=" + id + "|The change was not accepted: "))
        << "bob writes into a seat the game does not have";
    EXPECT_EQ(changesFor(*alice), std::vector<std::string>{});

    // Still bob's turn: he moves and passes it on to alice.
    EXPECT_EQ(changeOf(*bob, text("{heap,[{pile,10}]},{m__,[{ActivePlayerIndex,1}]}")), "ok=" + id + "|changed|");
    EXPECT_EQ(changesFor(*alice), std::vector<std::string>{text("{heap,[{pile,10}]},{m__,[{ActivePlayerIndex,1}]}")});
}
