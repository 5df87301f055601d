// Game tables on the local service, driven by two demo users signed in with the
// project's own client: alice opens a table of the service's game "stones",
// bob joins it, and what one of them does the other must receive exactly as a
// table reads it (open replies, command replies, table pushes). Requests that a
// user has no right to make, or that carry foreign or malformed data, are
// answered without effect on the others.
#include "local_service_suite.h"

#include "core/config_manager.h"
#include "service/request/request_text.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qv;
using namespace qv::test;

namespace {

const std::string Game = "tgam/stones";

std::string aliceRecord(bool viewerOnly = false)
{
    return demoRecord(101, "alice", "Alice", viewerOnly);
}

std::string bobRecord(bool viewerOnly = true, const std::string& nick = "Bob")
{
    return demoRecord(102, "bob", nick, viewerOnly);
}

// A copy of the table's replicated state as a client keeps it: the sections a
// game registers, filled by the texts the service sends.
class Replica {
public:
    Replica()
        : m_game("tgam_stones")
    {
        TConfigSection& main = m_game.Sections("m__");
        main.RegisterRemoteParam("stopped", cpBool, false);
        main.RegisterRemoteParam("realCountPlayers", cpInt, 0);
        main.RegisterRemoteParam("countPlayers", cpInt, -1);
        main.RegisterRemoteParam("ActivePlayerIndex", cpUint, 0u);
        main.RegisterRemoteParam("started", cpBool, false);
        main.RegisterRemoteParam("ready", cpBool, false);
        m_game.Sections("i__").RegisterRemoteParam("stones", cpInt, 15);
        for (const char* seat : {"p__1", "p__2"}) {
            m_game.Sections(seat).RegisterRemoteParam("id", cpUint, 0u);
            m_game.Sections(seat).RegisterRemoteParam("username", cpStr, std::string());
            m_game.Sections(seat).RegisterRemoteParam("win", cpUint, 0u);
        }
    }
    bool apply(const std::string& text) { return m_game.Deserialize(text); }
    TConfigValue value(const std::string& section, const std::string& param)
    {
        return m_game.Sections(section).GetParam(param);
    }

private:
    TConfigManager m_game;
};

class TableService : public LocalServiceSuite {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(serviceStarted());
        alice = signedIn("alice");
        bob = signedIn("bob");
        ASSERT_TRUE(alice && bob);
    }

    static std::vector<std::string> ask(DemoUser& user, const std::string& action,
                                        const std::vector<std::string>& params)
    {
        return replyLines(user, Game, action, params);
    }
    static std::vector<std::string> push(DemoUser& user, const std::string& step) { return pushLines(user, step); }

    // alice opens a new table and makes it wait for players; its number.
    std::string openTable()
    {
        const std::string body = alice->request(Game, "get", {aliceRecord(), "new"}).value_or("(no reply)");
        ContentDescriptor content;
        const ParsedPackage package = ParsePackageText(body, content);
        EXPECT_TRUE(package.found) << stuckAt("receiving the game's package") << body;
        const std::vector<std::string> reply = nonEmptyLines(package.reply);
        if (reply.empty() || reply[0].find("|new|") == std::string::npos) {
            ADD_FAILURE() << stuckAt("opening a new table") << body << service->log();
            return "0";
        }
        const std::string id = reply[0].substr(0, reply[0].find('|'));
        EXPECT_EQ(reply, (std::vector<std::string>{id + "|new|Stones, table " + id + "|Opened by Alice|0", "s=0",
                                                   "m=101#alice"}));
        EXPECT_EQ(ask(*alice, "tgsm", {id, "2", "7", "0"}),
                  std::vector<std::string>{"ok=2|7|Stones, table " + id + "|Opened by Alice"});
        return id;
    }

    // bob joins alice's table; the reply's lines.
    std::vector<std::string> joinTable(const std::string& id)
    {
        std::vector<std::string> reply = ask(*bob, "get", {bobRecord(), "join", id});
        EXPECT_EQ(push(*alice, "seeing bob join the table"),
                  std::vector<std::string>{"tgam_userconnect=" + id + "|" + bobRecord()});
        return reply;
    }

    std::unique_ptr<DemoUser> alice, bob;
};

const std::string Settings = "{tgam_stones,[{i__,[{stones,21}]}]}.";

} // namespace

TEST_F(TableService, TwoUsersOpenJoinConfigureStartPlayAndEndAGame)
{
    const std::string id = openTable();
    ASSERT_EQ(ask(*alice, "saveconf", {id, Settings}), std::vector<std::string>{"ok=" + id + "|saved|"});
    // The main interface finds the tables that wait for players.
    const std::vector<std::string> listed = nonEmptyLines(bob->request("mwnd/qv", "tables", {}).value_or(""));
    EXPECT_NE(std::find(listed.begin(), listed.end(), id + "|stones|Stones, table " + id + "|Alice|2|1"), listed.end())
        << stuckAt("finding alice's table");

    // A newcomer gets the settings, the mode, the manager and everybody present.
    const std::vector<std::string> joined = joinTable(id);
    ASSERT_EQ(joined,
              (std::vector<std::string>{id + "|join|Stones, table " + id + "|Opened by Alice|7", "c=" + Settings, "s=2",
                                        "m=101#alice", "101#alice|" + aliceRecord(), "102#bob|" + bobRecord()}))
        << stuckAt("joining alice's table");
    Replica bobsGame;
    ASSERT_TRUE(bobsGame.apply(joined[1].substr(2)));
    EXPECT_EQ(ConfigValueAsInteger(bobsGame.value("i__", "stones")), 21);

    // The manager's settings reach the table; a viewer's are refused with the table's own.
    const std::string changed = "{tgam_stones,[{i__,[{stones,12}]}]}.";
    ASSERT_EQ(ask(*alice, "saveconf", {id, changed}), std::vector<std::string>{"ok=" + id + "|saved|"});
    EXPECT_EQ(push(*bob, "seeing the manager's settings"),
              (std::vector<std::string>{"tgam_changeconf=" + id, changed}));
    EXPECT_EQ(ask(*bob, "saveconf", {id, Settings}),
              std::vector<std::string>{"no=" + id + "|Only the manager changes the settings, before the start.|"
                                       + "{tgam_stones,[{i__,[{stones,12}]}]}."});
    EXPECT_EQ(ask(*bob, "tgsm", {id, "1", "0", "0"}),
              std::vector<std::string>{"ok=2|7|Stones, table " + id + "|Opened by Alice"});

    // Host commands come from the manager only, to the user they name.
    EXPECT_EQ(ask(*bob, "sendcmd", {id, "alice", "s:__setplayer"}), std::vector<std::string>{"ok=" + id});
    EXPECT_EQ(ask(*alice, "sendcmd", {id, "bob", "s:__setplayer"}), std::vector<std::string>{"ok=" + id});
    EXPECT_EQ(push(*bob, "being selected as a player"),
              (std::vector<std::string>{"sendcmd=" + id + "|alice", "s:__setplayer"}));
    EXPECT_EQ(ask(*bob, "changeuser", {id, bobRecord(false)}), std::vector<std::string>{"ok=" + id});
    EXPECT_EQ(push(*alice, "seeing bob become a player"),
              std::vector<std::string>{"changeuser=" + id + "|102|" + bobRecord(false)})
        << "bob's host command reached alice";

    // The start: bob gets the seats, then the service's mark, then the start.
    const std::string start =
        "{tgam_stones,[{m__,[{stopped,false},{realCountPlayers,2},{countPlayers,2},{ActivePlayerIndex,2}]},"
        "{p__1,[{id,101},{username,\"alice\"}]},{p__2,[{id,102},{username,\"bob\"}]}]}.";
    ASSERT_EQ(ask(*alice, "starttgame", {id, start, "101#alice", "102#bob"}), std::vector<std::string>{"ok=" + id});
    const std::string mark = "{tgam_stones,[{m__,[{started,true},{ready,true}]}]}.";
    EXPECT_EQ(push(*alice, "seeing the game start"), (std::vector<std::string>{"tgam_changeconf=" + id, mark}));
    EXPECT_EQ(push(*alice, "seeing the table play"), std::vector<std::string>{"tgsm=" + id + "/4"});
    EXPECT_EQ(push(*bob, "receiving the seats"), (std::vector<std::string>{"tgam_changeconf=" + id, start}));
    EXPECT_EQ(push(*bob, "seeing the game start"), (std::vector<std::string>{"tgam_changeconf=" + id, mark}));
    EXPECT_EQ(push(*bob, "seeing the game start"), std::vector<std::string>{"starttgame=" + id});
    EXPECT_EQ(push(*bob, "seeing the table play"), std::vector<std::string>{"tgsm=" + id + "/4"});
    ASSERT_TRUE(bobsGame.apply(start) && bobsGame.apply(mark));
    EXPECT_EQ(ConfigValueText(bobsGame.value("p__2", "username")), "bob");
    EXPECT_EQ(bobsGame.value("m__", "started"), TConfigValue(true));

    // bob's move: the command to everybody comes back to its sender in the reply.
    EXPECT_EQ(ask(*bob, "sendcmd", {id, "*", "s:take", "i:3"}),
              (std::vector<std::string>{"ok=" + id, "s:take", "i:3"}));
    EXPECT_EQ(push(*alice, "receiving bob's move"),
              (std::vector<std::string>{"sendcmd=" + id + "|bob", "s:take", "i:3"}));
    const std::string turn = "{tgam_stones,[{m__,[{ActivePlayerIndex,1}]}]}.";
    EXPECT_EQ(ask(*bob, "changeconf", {id, "2", turn}), std::vector<std::string>{"ok=" + id + "|changed|"});
    EXPECT_EQ(push(*alice, "seeing the turn pass"), (std::vector<std::string>{"tgam_changeconf=" + id, turn}));
    EXPECT_EQ(ask(*alice, "changeprivconf", {id, "1", "{tgam_stones,[{r__,[{hand,3}]}]}."}),
              std::vector<std::string>{"ok=" + id + "|saved|"});

    // Game over, announced to both; then bob leaves.
    EXPECT_EQ(ask(*alice, "overtgame", {id}), std::vector<std::string>{"ok=" + id});
    const std::string over = "{tgam_stones,[{m__,[{stopped,true}]}]}.";
    EXPECT_EQ(push(*alice, "seeing the game end"), (std::vector<std::string>{"tgam_changeconf=" + id, over}));
    EXPECT_EQ(push(*alice, "seeing the table wait again"), std::vector<std::string>{"tgsm=" + id + "/2"});
    EXPECT_EQ(push(*bob, "seeing the game end"), (std::vector<std::string>{"tgam_changeconf=" + id, over}));
    EXPECT_EQ(push(*bob, "seeing the table wait again"), std::vector<std::string>{"tgsm=" + id + "/2"});
    EXPECT_EQ(ask(*bob, "goout", {id}), std::vector<std::string>{"ok=" + id});
    EXPECT_EQ(push(*alice, "seeing bob leave"), std::vector<std::string>{"tgam_user_offline=" + id + "/102/bob"});
    EXPECT_EQ(ask(*bob, "sendcmd", {id, "*", "s:take"}), std::vector<std::string>{"err"})
        << "a user who left still acts at the table";
}

TEST_F(TableService, CommandsReachTheUsersTheirRecipientsName)
{
    const std::string id = openTable();
    joinTable(id);
    const std::string sent = "sendcmd=" + id + "|alice";
    struct Case {
        std::string recipients;
        bool bobGetsIt;
        bool aliceGetsItBack;
    };
    // bob watches (viewer only), alice plays and manages.
    for (const Case& c : std::vector<Case>{{"*", true, true},
                                           {"p", false, true},
                                           {"v", true, false},
                                           {"bob", true, false},
                                           {"BOB,alice", true, true},
                                           {"-,bob", false, true},
                                           {"-,alice", true, false}}) {
        const std::vector<std::string> reply = ask(*alice, "sendcmd", {id, c.recipients, "s:hello"});
        EXPECT_EQ(reply.size() == 2, c.aliceGetsItBack) << c.recipients;
        // A marker to bob alone shows whether the command came before it.
        ask(*alice, "sendcmd", {id, "bob", "s:marker"});
        std::vector<std::string> next = push(*bob, "receiving a command");
        if (c.bobGetsIt) {
            EXPECT_EQ(next, (std::vector<std::string>{sent, "s:hello"})) << c.recipients;
            next = push(*bob, "receiving the marker");
        }
        EXPECT_EQ(next, (std::vector<std::string>{sent, "s:marker"})) << c.recipients;
    }
}

TEST_F(TableService, ForeignOrMalformedRequestsChangeNothing)
{
    // Someone else's record, a table that does not exist, a game that does not.
    EXPECT_EQ(ask(*bob, "get", {aliceRecord(), "new"}),
              std::vector<std::string>{"0|Your user record was not accepted."});
    EXPECT_EQ(ask(*bob, "get", {"not base64!", "new"}),
              std::vector<std::string>{"0|Your user record was not accepted."});
    EXPECT_EQ(ask(*bob, "get", {bobRecord(), "999999"}), std::vector<std::string>{"999999|server-removed"});
    EXPECT_EQ(nonEmptyLines(bob->request("tgam/nosuchgame", "get", {bobRecord(), "new"}).value_or("")),
              std::vector<std::string>{"0|There is no such game."});

    const std::string id = openTable();
    // Requests for a table the user is not at.
    EXPECT_EQ(ask(*bob, "saveconf", {id, Settings}), std::vector<std::string>{"err"});
    EXPECT_EQ(ask(*bob, "goout", {"x" + id}), std::vector<std::string>{"err"});

    const std::string refused = "no=" + id + "|The settings were not accepted: ";
    std::string tooManySections = "{tgam_stones,[";
    for (int i = 0; i < 129; ++i)
        tooManySections += (i ? ",{s" : "{s") + std::to_string(i) + ",[{x,1}]}";
    tooManySections += "]}.";
    for (const std::string& text :
         {tooManySections, std::string("{tgam_stones,[{i__,[{stones,21}]}]}"),
          std::string("{tgam_other,[{i__,[{stones,21}]}]}."), std::string("{tgam_stones,[{r__,[{hand,1}]}]}."),
          std::string("{tgam_stones,[{i__,[{stones,21}]}."),
          std::string("{tgam_stones,[{i__,[{stones,\"a}\"},{x}]}]}."),
          std::string("{tgam_stones,[{i__,[{st ones,1}]}]}.")}) {
        const std::vector<std::string> reply = ask(*alice, "saveconf", {id, text});
        ASSERT_EQ(reply.size(), 1u) << text;
        EXPECT_EQ(reply[0].rfind(refused, 0), 0u) << text << "\n" << reply[0];
    }
    // A string value may hold commas and braces inside its quotes.
    const std::string quoted = "{tgam_stones,[{i__,[{name,\"a, {b}\"}]}]}.";
    EXPECT_EQ(ask(*alice, "saveconf", {id, quoted}), std::vector<std::string>{"ok=" + id + "|saved|"});
    // A start that cannot be taken is refused as the settings are: why, and the
    // table's settings, which the table reads without closing. The table keeps
    // its settings, also when the start would have outgrown it.
    std::string outgrowing = "{tgam_stones,[";
    for (int i = 0; i < 128; ++i)
        outgrowing += (i ? ",{s" : "{s") + std::to_string(i) + ",[{x,1}]}";
    outgrowing += "]}.";
    for (const std::string& text :
         {std::string(), outgrowing, std::string("{tgam_stones,[{m__,[{started,true}]}]}"),
          std::string("{tgam_other,[{m__,[{countPlayers,1}]}]}."), std::string("{tgam_stones,[{r__,[{hand,1}]}]}.")}) {
        const std::vector<std::string> reply = ask(*alice, "starttgame", {id, text, "101#alice"});
        ASSERT_EQ(reply.size(), 1u) << text;
        EXPECT_EQ(reply[0].rfind("no=" + id + "|The game was not started: ", 0), 0u) << text << "\n" << reply[0];
        EXPECT_TRUE(reply[0].ends_with("|" + quoted)) << reply[0];
    }
    // Whatever was refused left the table as it was.
    const std::vector<std::string> joined = joinTable(id);
    ASSERT_GE(joined.size(), 2u);
    EXPECT_EQ(joined[1], "c=" + quoted);
    EXPECT_EQ(ask(*bob, "changeconf", {id, "2", "{tgam_stones,[{m__,[{ActivePlayerIndex,1}]}]}."}),
              std::vector<std::string>{"no=" + id + "|Only the players change a running game.|" + quoted})
        << "a refused start started the game";
}

TEST_F(TableService, TheManagersRoleMovesOnAndTheLastUserClosesTheTable)
{
    const std::string id = openTable();
    joinTable(id);
    // The manager hands the role over; the service tells the other users.
    EXPECT_EQ(ask(*alice, "updtmngr", {id, "102#bob"}), std::vector<std::string>{"ok=" + id + "|102#bob"});
    EXPECT_EQ(push(*bob, "becoming the manager"), std::vector<std::string>{"updtmngr=" + id + "/102#bob"});
    EXPECT_EQ(ask(*alice, "updtmngr", {id, "101#alice"}), std::vector<std::string>{"ok=" + id + "|no"})
        << "a user who is no longer the manager handed the role on";

    // The manager's session ends: the role waits for him through the grace period.
    bob->signOut();
    EXPECT_EQ(push(*alice, "seeing bob go"), std::vector<std::string>{"tgam_user_offline=" + id + "/102/bob"});

    // Signed in again, bob's main interface reopens the table with "open" and
    // its number, and he is its manager still; the names others see are those
    // of bob's account, whatever the client claims.
    bob = signedIn("bob");
    ASSERT_TRUE(bob);
    const std::vector<std::string> reopened = ask(*bob, "get", {bobRecord(true, "Alice"), "open", id});
    ASSERT_FALSE(reopened.empty());
    EXPECT_EQ(reopened[0].rfind(id + "|join|", 0), 0u) << reopened[0];
    EXPECT_NE(std::find(reopened.begin(), reopened.end(), "m=102#bob"), reopened.end());
    EXPECT_EQ(push(*alice, "seeing bob come back"),
              std::vector<std::string>{"tgam_userconnect=" + id + "|" + bobRecord()});

    // The manager leaves by choice: the role passes to alice at once.
    EXPECT_EQ(ask(*bob, "goout", {id}), std::vector<std::string>{"ok=" + id});
    EXPECT_EQ(push(*alice, "seeing bob go"), std::vector<std::string>{"tgam_user_offline=" + id + "/102/bob"});
    EXPECT_EQ(push(*alice, "becoming the manager again"), std::vector<std::string>{"updtmngr=" + id + "/101#alice"});

    // The last user leaves: the table is gone for anybody who comes back to it.
    EXPECT_EQ(ask(*alice, "goout", {id}), std::vector<std::string>{"ok=" + id});
    EXPECT_EQ(ask(*bob, "get", {bobRecord(), id}), std::vector<std::string>{id + "|server-removed"});
    EXPECT_EQ(ask(*bob, "updtgamconn", {bobRecord(), "open", id}), std::vector<std::string>{id + "|server-removed"});
}

// The manager's list of players who leave, one "index|win" line each, reaches
// the service whole (its lines travel as the request's last parameters): every
// client learns each seat's win and the whole list of seats.
TEST_F(TableService, PlayersOutOfSeveralSeatsReachesEveryClientWithEverySeat)
{
    const std::string id = openTable();
    joinTable(id);
    ASSERT_EQ(ask(*bob, "changeuser", {id, bobRecord(false)}), std::vector<std::string>{"ok=" + id});
    push(*alice, "seeing bob become a player");
    const std::string start = "{tgam_stones,[{m__,[{stopped,false},{realCountPlayers,2},{countPlayers,2}]},"
                              "{p__1,[{id,101},{username,\"alice\"},{index,1}]},"
                              "{p__2,[{id,102},{username,\"bob\"},{index,2}]}]}.";
    ASSERT_EQ(ask(*alice, "starttgame", {id, start, "101#alice", "102#bob"}), std::vector<std::string>{"ok=" + id});
    for (const char* step : {"seeing the game start", "seeing the table play"})
        push(*alice, step);
    for (const char* step :
         {"receiving the seats", "seeing the game start", "seeing the game start", "seeing the table play"})
        push(*bob, step);

    // As the table sends it: "2|1", CR, "1|0" in one parameter; a repeated seat counts once.
    ASSERT_EQ(ask(*alice, "outplrstgame", {id, "2|1\r1|0\r2|1"}), std::vector<std::string>{"ok=" + id});
    for (DemoUser* user : {alice.get(), bob.get()}) {
        Replica replica;
        for (const char* step : {"seeing the first seat's win", "seeing the second seat's win"}) {
            const std::vector<std::string> lines = push(*user, step);
            ASSERT_EQ(lines.size(), 2u) << stuckAt(step);
            EXPECT_EQ(lines[0], "tgam_changeconf=" + id);
            EXPECT_TRUE(replica.apply(lines[1])) << lines[1];
        }
        EXPECT_EQ(replica.value("p__2", "win"), TConfigValue(1u));
        EXPECT_EQ(replica.value("p__1", "win"), TConfigValue(0u));
        EXPECT_EQ(push(*user, "seeing the players leave"), std::vector<std::string>{"outplrstgame=" + id + "/2,1"});
    }
}
