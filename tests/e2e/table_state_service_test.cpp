// What a table of the local service keeps of its game's state, against a
// cheating client: alice manages a table of Stones and plays the first seat,
// bob the second with a client of his own. Nothing a player writes keeps a
// user who comes to the table later from applying its whole state.
#include "running_game_suite.h"

#include "fakes/game_owner_fake.h"
#include "games/state/game.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;
using ::testing::StartsWith;

namespace {

const std::string Game = "tgam/stones";

// The state a user gets on coming to the table ("c=" of the open reply).
std::string stateIn(const std::vector<std::string>& reply)
{
    for (const std::string& line : reply)
        if (line.starts_with("c="))
            return line.substr(2);
    return {};
}

// A client's game of Stones as its script registers it, without the script.
struct StonesState {
    FakeGameOwner owner;
    TGame game{owner, "tgam_stones"};
    StonesState()
    {
        game.Config().RegisterRemoteParam("stones", cpInt, 15, true);
        game.Config().RegisterRemoteParam("max_take", cpInt, 3, true);
        game.onRegisterOtherParams = [](TGame& g) {
            g.Sections("heap").RegisterRemoteParam("pile", cpInt, 0);
            g.Sections("heap").RegisterRemoteParam("winner", cpStr, std::string());
        };
    }
};

class TableState : public RunningGameSuite {
protected:
    TableState()
        : RunningGameSuite(Game)
    { }

    void SetUp() override
    {
        ASSERT_TRUE(serviceStarted());
        ASSERT_NE(openTable(), "0");
        ASSERT_TRUE(
            startGame(text("{m__,[{stopped,false},{realCountPlayers,2},{countPlayers,2},{ActivePlayerIndex,1}]},"
                           "{i__,[{stones,15},{max_take,3}]},"
                           "{p__1,[{id,101},{username,\"alice\"},{nickName,\"Alice\"},{index,1}]},"
                           "{p__2,[{id,102},{username,\"bob\"},{nickName,\"Bob\"},{index,2}]},"
                           "{heap,[{pile,15}]}")));
        pushesUntilMarker(*alice);
        pushesUntilMarker(*bob);
    }

    std::string changeOf(DemoUser& user, const std::string& change)
    {
        const std::vector<std::string> reply = ask(user, "changeconf", {"2", change});
        return reply.empty() ? std::string() : reply[0];
    }
};

} // namespace

TEST_F(TableState, WhatAPlayerWritesKeepsNobodyWhoComesBackFromTheWholeState)
{
    // The host's sections are the same in every game: what no game has there
    // is refused, out of turn and in it, from a player and from the manager.
    for (const std::string& junk : {text("{c__,[{zzz,1}]}"), text("{m__,[{zzz,1}]}")}) {
        EXPECT_THAT(changeOf(*bob, junk), StartsWith("no=" + id + "|The change was not accepted: no game has "))
            << junk;
        EXPECT_THAT(changeOf(*alice, junk), StartsWith("no=" + id + "|The change was not accepted: no game has "))
            << junk;
    }

    // What a game registers in its seats and its own sections the service
    // cannot know: within his turn bob writes there what no game has, ahead of
    // the values that matter.
    EXPECT_EQ(changeOf(*alice, text("{heap,[{pile,12}]},{m__,[{ActivePlayerIndex,2}]}")), "ok=" + id + "|changed|");
    EXPECT_EQ(changeOf(*bob, text("{p__1,[{zzz,1},{points,x}]},{heap,[{yyy,\"}\"},{pile,10}]},{junk,[{a,1}]},"
                                  "{m__,[{ActivePlayerIndex,1}]}")),
              "ok=" + id + "|changed|");

    // alice comes back to the table: her client applies the whole state.
    const std::string state = stateIn(aliceReopens());
    ASSERT_NE(state, "");
    StonesState client;
    EXPECT_TRUE(client.game.ApplyText(state)) << state;
    EXPECT_TRUE(client.game.GetStarted()) << state;
    ASSERT_EQ(client.game.GetCountPlayers(), 2) << state;
    EXPECT_EQ(TGame::SeatText(client.game.GetPlayer(1), "nickname"), "Alice") << state;
    EXPECT_EQ(TGame::SeatText(client.game.GetPlayer(2), "username"), "bob") << state;
    EXPECT_EQ(client.game.Sections("heap").GetParam("pile"), TConfigValue(std::int32_t{10})) << state;
    EXPECT_EQ(client.game.ActivePlayer(), client.game.GetPlayer(1)) << state;
    EXPECT_EQ(client.game.Config().GetParam("stones"), TConfigValue(std::int32_t{15})) << state;
}
