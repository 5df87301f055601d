// Card secrecy at a running game of the local service, against a cheating
// client: alice manages and deals, bob plays the second seat with a client
// of his own that sends whatever it likes. Whatever bob tries, alice's hand
// stays hers and unseen, and no card of the deck is turned face up.
#include "running_game_suite.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

using namespace qv;
using namespace qv::test;

namespace {

const std::string Game = "tgam/highcard";

// Card id 1..8 has value id + 1 and suit 1: its code is id + 1024 * face.
std::uint32_t codeOf(std::uint32_t id)
{
    return id + 1024 * (1 + 8 * (id + 1));
}

std::string codes(std::initializer_list<std::uint32_t> ids)
{
    std::string text;
    for (std::uint32_t id : ids)
        text += (text.empty() ? "" : "|") + std::to_string(codeOf(id));
    return text;
}

std::string text(const std::string& sections)
{
    return "{tgam_highcard,[" + sections + "]}.";
}

std::string queue(const std::string& commands)
{
    return text("{c__,[{o__,\"" + commands + "\"}]}");
}

// Every number in the lines.
std::set<std::string> numbersIn(const std::vector<std::string>& lines)
{
    std::set<std::string> found;
    static const std::regex number("[0-9]+");
    for (const std::string& line : lines)
        for (auto it = std::sregex_iterator(line.begin(), line.end(), number); it != std::sregex_iterator(); ++it)
            found.insert(it->str());
    return found;
}

// The faces bob must never learn: alice's hand (1, 2) and the deck (5..8).
std::vector<std::string> secretFacesIn(const std::vector<std::string>& lines)
{
    const std::set<std::string> found = numbersIn(lines);
    std::vector<std::string> seen;
    for (std::uint32_t id : {1u, 2u, 5u, 6u, 7u, 8u})
        if (found.count(std::to_string(codeOf(id))))
            seen.push_back("card " + std::to_string(id));
    return seen;
}

class TableSecrecy : public RunningGameSuite {
protected:
    TableSecrecy()
        : RunningGameSuite(Game)
    { }

    void SetUp() override
    {
        ASSERT_TRUE(serviceStarted());
        ASSERT_NE(openTable(), "0");
        deal();
    }

    // alice starts with both seated, bob's turn first, and deals two cards to
    // each hand from a deck of eight.
    void deal()
    {
        ASSERT_TRUE(
            startGame(text("{m__,[{stopped,false},{realCountPlayers,2},{countPlayers,2},{ActivePlayerIndex,2}]},"
                           "{p__1,[{id,101},{username,\"alice\"},{startingindex,1}]},"
                           "{p__2,[{id,102},{username,\"bob\"},{startingindex,2}]},"
                           "{c__,[{o__,\"create#default#deck#"
                           + codes({1, 2, 3, 4, 5, 6, 7, 8})
                           + "/move#default#deck#1|2#default#p__1#-1/move#default#deck#3|4#default#p__2#-1\"}]}")));
        const std::vector<std::string> dealt = pushesUntilMarker(*bob);
        EXPECT_EQ(secretFacesIn(dealt), std::vector<std::string>{}) << "the deal showed bob a secret card";
        EXPECT_TRUE(numbersIn(dealt).count(std::to_string(codeOf(3)))) << stuckAt("bob seeing his own hand");
        pushesUntilMarker(*alice);
    }
};

} // namespace

TEST_F(TableSecrecy, ACheatingPlayerNeitherSeesNorTakesAnotherHandNorTheDeck)
{
    struct Attempt {
        const char* what;
        std::vector<std::string> changes; // bob's "changeconf" texts, in order
    };
    const std::string takeAlicesHand = queue("move#default#p__1#1|2#default#loot#-1");
    const std::vector<Attempt> attempts = {
        {"claims alice's seat, then takes her hand", {text("{p__1,[{username,\"bob\"}]}"), takeAlicesHand}},
        {"claims alice's seat by id", {text("{p__1,[{id,102}]}"), takeAlicesHand}},
        {"swaps the starting indexes, then takes her hand",
         {text("{p__1,[{startingindex,2}]},{p__2,[{startingindex,1}]}"), takeAlicesHand}},
        {"takes alice's hand straight away", {takeAlicesHand}},
        {"moves alice's hand into his own", {queue("move#default#p__1#1|2#default#p__2#-1")}},
        {"sorts alice's hand", {queue("sort#default#p__1#0")}},
        {"writes the data of alice's card", {queue("data#default#p__1#1#5")}},
        {"turns the deck face up", {queue("move#default#deck#5|6|7|8#default#loot#-1")}},
        {"deals from the deck into alice's hand", {queue("move#default#deck#5#default#p__1#-1")}},
        {"sorts the deck to learn its order", {queue("sort#default#deck#0")}},
        {"ends the game", {text("{m__,[{stopped,true}]}")}},
        {"changes the number of seats", {text("{m__,[{realCountPlayers,1}]}")}},
        {"renames himself after alice", {text("{p__2,[{nickName,\"Alice\"}]}")}},
        {"marks alice's seat as given up", {text("{p__1,[{giveup,true}]}")}},
        {"takes alice's seat out of the turns", {text("{p__1,[{Enabled,false}]}")}},
    };
    for (const Attempt& attempt : attempts) {
        std::vector<std::string> bobGot;
        for (const std::string& change : attempt.changes) {
            const std::vector<std::string> reply = ask(*bob, "changeconf", {"2", change});
            bobGot.insert(bobGot.end(), reply.begin(), reply.end());
        }
        const std::vector<std::string> pushed = pushesUntilMarker(*bob);
        bobGot.insert(bobGot.end(), pushed.begin(), pushed.end());
        EXPECT_EQ(secretFacesIn(bobGot), std::vector<std::string>{}) << "bob " << attempt.what;
        for (const std::string& line : pushed)
            EXPECT_EQ(line.find("datadeckdefault__"), std::string::npos)
                << "the deck changed when bob " << attempt.what;
        for (const std::string& line : pushesUntilMarker(*alice)) {
            EXPECT_EQ(line.find("r__"), std::string::npos) << "alice's hand changed when bob " << attempt.what;
            EXPECT_EQ(line.find("stopped,true"), std::string::npos) << "bob " << attempt.what;
            EXPECT_EQ(line.find("giveup"), std::string::npos) << "bob " << attempt.what;
            EXPECT_EQ(line.find("Enabled,false"), std::string::npos) << "bob " << attempt.what;
        }
    }

    // alice still holds her two cards, face up for her alone; the game runs.
    const std::vector<std::string> view = aliceReopens();
    const std::string all = [&] {
        std::string joined;
        for (const std::string& line : view)
            joined += line + "\n";
        return joined;
    }();
    EXPECT_NE(all.find("{datap__1default__,\"1|2\"}"), std::string::npos) << all;
    EXPECT_NE(all.find("p={tgam_highcard,[{r__,[{datadefault__,\"" + codes({1, 2}) + "\"}]}]}."), std::string::npos)
        << all;
    EXPECT_EQ(all.find("stopped,true"), std::string::npos) << all;
    pushesUntilMarker(*bob);

    // What a player may do in his turn still works: draw into the own hand, pass the turn.
    EXPECT_EQ(ask(*bob, "changeconf", {"2", queue("move#default#deck#5#default#p__2#-1")}),
              std::vector<std::string>{"ok=" + id + "|changed|"});
    const std::vector<std::string> drawn = pushesUntilMarker(*bob);
    EXPECT_TRUE(numbersIn(drawn).count(std::to_string(codeOf(5)))) << "bob did not see the card he drew";
    EXPECT_EQ(secretFacesIn(pushesUntilMarker(*alice)), std::vector<std::string>{}) << "alice saw bob's drawn card";
    EXPECT_EQ(ask(*bob, "changeconf", {"2", text("{m__,[{ActivePlayerIndex,1}]}")}),
              std::vector<std::string>{"ok=" + id + "|changed|"});
    pushesUntilMarker(*alice);

    // Out of his turn he draws nothing; his own hand is still his to sort.
    ask(*bob, "changeconf", {"2", queue("move#default#deck#6#default#p__2#-1/sort#default#p__2#1")});
    const std::vector<std::string> outOfTurn = pushesUntilMarker(*bob);
    EXPECT_FALSE(numbersIn(outOfTurn).count(std::to_string(codeOf(6)))) << "bob drew a card out of his turn";
    static const std::regex handList("\\{datap__2default__,\"([0-9|]*)\"\\}");
    std::smatch hand;
    std::set<std::string> held;
    for (const std::string& line : outOfTurn)
        if (std::regex_search(line, hand, handList))
            held = numbersIn({hand[1].str()});
    EXPECT_EQ(held, (std::set<std::string>{"3", "4", "5"})) << "bob's hand, sorted after a draw out of his turn";
}

TEST_F(TableSecrecy, AManagerWhoseConnectionWentKeepsHerHandAndHerRole)
{
    alice->signOut();
    std::vector<std::string> bobGot;
    const auto collectUntil = [&](const std::string& text) {
        for (;;) {
            const std::vector<std::string> next = pushLines(*bob, "waiting for " + text);
            bobGot.insert(bobGot.end(), next.begin(), next.end());
            if (next.empty())
                return;
            for (const std::string& line : next)
                if (line.find(text) != std::string::npos)
                    return;
        }
    };
    collectUntil("tgam_user_offline=" + id + "/101/alice");

    // While alice is away bob is no manager: her hand and the deck stay where they are.
    for (const std::string& change :
         {queue("move#default#p__1#1|2#default#loot#-1"), queue("move#default#p__1#1|2#default#p__2#-1"),
          queue("move#default#deck#5|6|7|8#default#loot#-1"), queue("sort#default#p__1#0"),
          queue("data#default#p__1#1#5")}) {
        const std::vector<std::string> reply = ask(*bob, "changeconf", {"2", change});
        bobGot.insert(bobGot.end(), reply.begin(), reply.end());
    }
    for (const char* request : {"updtmngr", "overtgame"}) {
        const std::vector<std::string> reply = ask(*bob, request, {"102#bob"});
        bobGot.insert(bobGot.end(), reply.begin(), reply.end());
    }
    // bob sorts his own hand: its push comes after everything his attempts caused.
    ask(*bob, "changeconf", {"2", queue("sort#default#p__2#0")});
    collectUntil("datap__2default__");
    EXPECT_EQ(secretFacesIn(bobGot), std::vector<std::string>{}) << "bob saw cards of the absent manager";
    for (const std::string& line : bobGot) {
        EXPECT_EQ(line.find("updtmngr="), std::string::npos) << "the role left alice while she was away: " << line;
        EXPECT_EQ(line.find("stopped,true"), std::string::npos) << line;
        EXPECT_EQ(line.find("datap__1default__"), std::string::npos) << "alice's hand changed: " << line;
        EXPECT_EQ(line.find("datadeckdefault__"), std::string::npos) << "the deck changed: " << line;
    }
    const std::vector<std::string> bobsView = replyLines(*bob, Game, "get", {bobRecord, "open", id});
    EXPECT_NE(std::find(bobsView.begin(), bobsView.end(), "m=101#alice"), bobsView.end())
        << "bob's view names another manager";

    // Back within the grace period, alice is the manager and holds her cards.
    alice = signedIn("alice");
    ASSERT_TRUE(alice);
    const std::vector<std::string> back = replyLines(*alice, Game, "updtgamconn", {aliceRecord, "open", id});
    std::string all;
    for (const std::string& line : back)
        all += line + "\n";
    EXPECT_NE(all.find("\nm=101#alice\n"), std::string::npos) << all;
    EXPECT_NE(all.find("{datap__1default__,\"1|2\"}"), std::string::npos) << all;
    EXPECT_NE(all.find("p={tgam_highcard,[{r__,[{datadefault__,\"" + codes({1, 2}) + "\"}]}]}."), std::string::npos)
        << all;
    // And deals as before: a card of the deck into her hand.
    EXPECT_EQ(ask(*alice, "changeconf", {"1", queue("move#default#deck#5#default#p__1#-1")}),
              std::vector<std::string>{"ok=" + id + "|changed|"});
}
