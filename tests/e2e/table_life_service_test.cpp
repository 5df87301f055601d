// How long a table of the local service lives: players whose connection went
// find their game again within the grace period (the main interface learns of
// it through "checkmytabgams"); a game whose seated players have all left ends,
// so that the users still at the table can start another.
#include "local_service_suite.h"

#include "support/wait.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

const std::string Game = "tgam/stones";

const std::string Start = "{tgam_stones,[{m__,[{stopped,false},{realCountPlayers,1},{countPlayers,1}]},"
                          "{p__1,[{id,102},{username,\"bob\"}]}]}.";

class TableLifeSuite : public LocalServiceSuite {
protected:
    static void startService(const std::string& graceSeconds)
    {
        service = new LocalService;
        service->setEnvironment("QV_LOCAL_SERVICE_TABLE_GRACE", graceSeconds);
        startProblem = service->start();
    }

    void SetUp() override
    {
        ASSERT_TRUE(serviceStarted());
        ASSERT_TRUE((alice = signedIn("alice")) && (bob = signedIn("bob")));
    }

    std::vector<std::string> ask(DemoUser& user, const std::string& action, std::vector<std::string> params)
    {
        params.insert(params.begin(), id);
        return replyLines(user, Game, action, params);
    }

    // alice opens a table and manages it; bob joins; with `seatAlice` both
    // play, bob's turn first, else bob alone does while alice watches.
    void startGame(bool seatAlice)
    {
        const std::vector<std::string> opened = replyLines(*alice, Game, "get", {aliceRecord, "new"});
        ASSERT_FALSE(opened.empty());
        id = opened[0].substr(0, opened[0].find('|'));
        ask(*alice, "tgsm", {"2", "0", "0"});
        replyLines(*bob, Game, "get", {bobRecord, "join", id});
        const std::string both =
            "{tgam_stones,[{m__,[{stopped,false},{realCountPlayers,2},{countPlayers,2},{ActivePlayerIndex,2}]},"
            "{p__1,[{id,101},{username,\"alice\"}]},{p__2,[{id,102},{username,\"bob\"}]}]}.";
        const std::vector<std::string> seats = seatAlice ? std::vector<std::string>{both, "101#alice", "102#bob"}
                                                         : std::vector<std::string>{Start, "102#bob"};
        ASSERT_EQ(ask(*alice, "starttgame", seats), std::vector<std::string>{"ok=" + id});
        alice->takePushes();
        bob->takePushes();
    }

    // Waits, past the grace period if need be, for a push that holds the text.
    static bool pushHolding(DemoUser& user, const std::string& text)
    {
        return waitUntil(
            [&] {
                for (const std::string& push : user.takePushes())
                    if (push.find(text) != std::string::npos)
                        return true;
                return false;
            },
            std::chrono::seconds(60));
    }

    static std::string joined(const std::vector<std::string>& lines)
    {
        std::string all;
        for (const std::string& line : lines)
            all += line + "\n";
        return all;
    }

    const std::string aliceRecord = demoRecord(101, "alice", "Alice", false);
    const std::string bobRecord = demoRecord(102, "bob", "Bob", false);
    std::unique_ptr<DemoUser> alice, bob;
    std::string id;
};

// What happens past the grace period: a short one, waited out.
class TableLife : public TableLifeSuite {
protected:
    static void SetUpTestSuite() { startService("6"); }
};

// What holds within the grace period: one longer than any sign-in on a busy
// machine, so that coming back never races it.
class TableLifeWithinGrace : public TableLifeSuite {
protected:
    static void SetUpTestSuite() { startService("900"); }
};

} // namespace

TEST_F(TableLifeWithinGrace, PlayersWhoseConnectionWentComeBackToTheirGame)
{
    startGame(true);
    alice->signOut();
    bob->signOut();

    // Signed in again, each learns of the table and comes back to the game.
    alice = signedIn("alice");
    bob = signedIn("bob");
    ASSERT_TRUE(alice && bob);
    const std::string pending = "tgam/stones#" + id;
    EXPECT_EQ(nonEmptyLines(alice->request("mwnd/qv", "checkmytabgams", {}).value_or("")),
              std::vector<std::string>{pending})
        << stuckAt("finding the table after signing in again") << service->log();
    // A table the client has open is not offered again.
    EXPECT_EQ(nonEmptyLines(bob->request("mwnd/qv", "checkmytabgams", {id}).value_or("")),
              std::vector<std::string>{"no"});
    const std::vector<std::string> back = replyLines(*alice, Game, "updtgamconn", {aliceRecord, "open", id});
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back[0].rfind(id + "|open|", 0), 0u) << joined(back) << service->log();
    EXPECT_NE(joined(back).find("{started,true}"), std::string::npos) << joined(back);
    EXPECT_EQ(joined(back).find("{stopped,true}"), std::string::npos) << "the game ended while its players were away";
    EXPECT_EQ(replyLines(*bob, Game, "updtgamconn", {bobRecord, "open", id})[0].rfind(id + "|open|", 0), 0u);
    EXPECT_TRUE(pushHolding(*alice, "tgam_userconnect=" + id + "|")) << stuckAt("seeing bob come back");

    // The game goes on.
    EXPECT_EQ(ask(*bob, "changeconf", {"2", "{tgam_stones,[{m__,[{ActivePlayerIndex,1}]}]}."}),
              std::vector<std::string>{"ok=" + id + "|changed|"});
    EXPECT_EQ(nonEmptyLines(alice->request("mwnd/qv", "checkmytabgams", {}).value_or("")),
              std::vector<std::string>{"no"});
}

TEST_F(TableLife, AGameWhoseSeatedPlayersAllLeftEnds)
{
    // bob leaves by choice: the game ends at once and alice may start another.
    startGame(false);
    EXPECT_EQ(ask(*bob, "goout", {}), std::vector<std::string>{"ok=" + id});
    EXPECT_TRUE(pushHolding(*alice, "{stopped,true}")) << stuckAt("seeing the abandoned game end");
    const std::string aliceAlone = "{tgam_stones,[{m__,[{stopped,false},{realCountPlayers,1},{countPlayers,1}]},"
                                   "{p__1,[{id,101},{username,\"alice\"}]}]}.";
    EXPECT_EQ(ask(*alice, "starttgame", {aliceAlone, "101#alice"}), std::vector<std::string>{"ok=" + id});
    EXPECT_TRUE(pushHolding(*alice, "tgsm=" + id + "/4")) << stuckAt("starting another game");

    // bob's connection goes: the game waits for him, then ends after the grace.
    startGame(false);
    bob->signOut();
    EXPECT_TRUE(pushHolding(*alice, "tgam_user_offline=" + id + "/102/bob"));
    EXPECT_TRUE(pushHolding(*alice, "{stopped,true}")) << stuckAt("seeing the game end after the grace period");
    bob = signedIn("bob");
    ASSERT_TRUE(bob);
    EXPECT_EQ(nonEmptyLines(bob->request("mwnd/qv", "checkmytabgams", {}).value_or("")),
              std::vector<std::string>{"no"});

    // A table everybody left closes once the grace is over.
    alice->signOut();
    EXPECT_TRUE(waitUntil([&] { return service->log().find("Table " + id + " closed") != std::string::npos; },
                          std::chrono::seconds(60)))
        << service->log();
    EXPECT_EQ(replyLines(*bob, Game, "updtgamconn", {bobRecord, "open", id}),
              std::vector<std::string>{id + "|server-removed"});
}

TEST_F(TableLife, APlayerWhoGivesUpIsOutAndAGameTooFewPlayEnds)
{
    // Three seats, one of them a bot: bob gives up, alice and the bot play on.
    const std::vector<std::string> opened = replyLines(*alice, Game, "get", {aliceRecord, "new"});
    ASSERT_FALSE(opened.empty());
    id = opened[0].substr(0, opened[0].find('|'));
    ask(*alice, "tgsm", {"2", "0", "0"});
    replyLines(*bob, Game, "get", {bobRecord, "join", id});
    const std::string three = "{tgam_stones,[{m__,[{stopped,false},{realCountPlayers,3},{countPlayers,3}]},"
                              "{p__1,[{id,101},{username,\"alice\"}]},{p__2,[{id,102},{username,\"bob\"}]},"
                              "{p__3,[{id,0},{username,\"virtual3\"},{virtual,true}]}]}.";
    ASSERT_EQ(ask(*alice, "starttgame", {three, "101#alice", "102#bob", "0#virtual3"}),
              std::vector<std::string>{"ok=" + id});
    alice->takePushes();
    EXPECT_EQ(ask(*bob, "goout", {}), std::vector<std::string>{"ok=" + id});
    EXPECT_TRUE(pushHolding(*alice, "{p__2,[{giveup,true},{Enabled,false}]}")) << stuckAt("hearing that bob gave up");
    EXPECT_EQ(nonEmptyLines(bob->request("mwnd/qv", "checkmytabgams", {}).value_or("")),
              std::vector<std::string>{"no"});
    // Back by joining, bob watches: he no longer plays, nor is he expected back.
    const std::vector<std::string> rejoined = replyLines(*bob, Game, "get", {bobRecord, "join", id});
    ASSERT_FALSE(rejoined.empty());
    EXPECT_EQ(rejoined[0].rfind(id + "|join|", 0), 0u) << joined(rejoined);
    EXPECT_EQ(joined(rejoined).find("{stopped,true}"), std::string::npos) << "the game ended with two players left";
    EXPECT_EQ(ask(*bob, "changeconf", {"2", "{tgam_stones,[{m__,[{ActivePlayerIndex,1}]}]}."})[0].rfind("no=", 0), 0u)
        << "bob plays again after giving up";
    EXPECT_EQ(ask(*bob, "sendcmd", {"*", "s:take", "i:1"}), std::vector<std::string>{"ok=" + id})
        << "bob moves for the seat he gave up";
    bob->takePushes();

    // Two players: bob gives up, and the game ends for alice with her win.
    startGame(true);
    EXPECT_EQ(ask(*bob, "goout", {}), std::vector<std::string>{"ok=" + id});
    std::string heard;
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const std::string& push : alice->takePushes())
                heard += push + "\n";
            return heard.find("{stopped,true}") != std::string::npos;
        },
        std::chrono::seconds(60)))
        << stuckAt("seeing the game given up end") << heard;
    const auto at = [&](const std::string& text) { return heard.find(text); };
    EXPECT_LT(at("{p__2,[{giveup,true},{Enabled,false}]}"), at("tgam_user_offline=" + id + "/102/bob")) << heard;
    EXPECT_LT(at("tgam_user_offline=" + id + "/102/bob"), at("{p__1,[{win,1}]}")) << heard;
    EXPECT_LT(at("{p__1,[{win,1}]}"), at("{stopped,true}")) << heard;
    EXPECT_NE(at("tgsm=" + id + "/2"), std::string::npos) << heard;
}

TEST_F(TableLifeWithinGrace, TheManagerKeepsTheRoleWhileAway)
{
    startGame(true);
    alice->signOut();
    EXPECT_TRUE(pushHolding(*bob, "tgam_user_offline=" + id + "/101/alice"));
    const std::vector<std::string> view = replyLines(*bob, Game, "get", {bobRecord, "open", id});
    EXPECT_NE(std::find(view.begin(), view.end(), "m=101#alice"), view.end()) << joined(view);
    EXPECT_EQ(nonEmptyLines(joined(bob->takePushes())).size(), 0u) << "something changed while alice was away";

    alice = signedIn("alice");
    ASSERT_TRUE(alice);
    const std::vector<std::string> back = replyLines(*alice, Game, "updtgamconn", {aliceRecord, "open", id});
    EXPECT_NE(std::find(back.begin(), back.end(), "m=101#alice"), back.end()) << joined(back);
    EXPECT_EQ(joined(back).find("{stopped,true}"), std::string::npos) << joined(back);
}

TEST_F(TableLife, TheManagerGonePastTheGraceHandsTheRoleOver)
{
    // Gone past the grace period, alice is out: bob manages, and the game ends with his win.
    startGame(true);
    alice->signOut();
    EXPECT_TRUE(pushHolding(*bob, "updtmngr=" + id + "/102#bob")) << stuckAt("bob getting the role");
    const std::vector<std::string> after = replyLines(*bob, Game, "get", {bobRecord, "open", id});
    EXPECT_NE(joined(after).find("{giveup,true}"), std::string::npos) << joined(after);
    EXPECT_NE(joined(after).find("{win,1}"), std::string::npos) << joined(after);
    EXPECT_NE(joined(after).find("{stopped,true}"), std::string::npos) << joined(after);
    EXPECT_NE(std::find(after.begin(), after.end(), "m=102#bob"), after.end()) << joined(after);
}
