// A real qv at a table of High Card with a player whose client sends whatever
// it likes: alice opens the table and starts the game by keyboard, bob plays
// with a client of his own. What bob writes into the game's line of what
// happened reaches alice as he wrote it, and her qv goes on following the
// game: markup that would take a rich-text layout minutes is only characters.
#include "demo_user.h"
#include "local_service_suite.h"
#include "table_road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <regex>

using namespace qv;
using namespace qv::test;

namespace {

const std::string Game = "tgam/highcard";
const std::string YourTurn = "Your turn: choose a card of yours and press Enter";
// A card as qv says it when a move lands on it, with or without its place.
const std::regex Face("(Nine|Ten|Jack|Queen|King|Ace) (Clubs|Diamonds|Hearts|Spades).*");

// Tables nested thirty deep: cheap to write, ruinous to lay out.
std::string nestedTables()
{
    std::string open, close;
    for (int i = 0; i < 30; ++i) {
        open += "<table><tr><td>";
        close += "</td></tr></table>";
    }
    return open + "x" + close;
}

// A change of the game's own values, as a client sends it.
std::string saidChange(const std::string& said)
{
    return "{tgam_highcard,[{highcard,[{said,\"" + said + "\"}]}]}.";
}

class HostileTextRoad : public TableRoad {
protected:
    // The lines of the reply to bob's request; "(no reply)" when none came.
    std::vector<std::string> bobAsks(const std::string& module, const std::string& action,
                                     const std::vector<std::string>& params)
    {
        const std::optional<std::string> body = bob->request(module, action, params);
        if (!body)
            return {"(no reply)"};
        ContentDescriptor content;
        return nonEmptyLines(ParsePackageText(*body, content).reply);
    }

    // Alice opens a table of High Card, bob's client joins it as a player and
    // alice starts the game; the deal over, she is asked to lead.
    void startWithBob()
    {
        alice = signIn("alice", "Welcome, Alice");
        ASSERT_FALSE(HasFatalFailure());
        bob = std::make_unique<DemoUser>(service.settings(), "bob", service.accounts()["bob"]);
        ASSERT_TRUE(bob->signIn()) << stuckAt("bob's client signing in") << bob->errors();
        QvProcess& a = *alice;

        std::size_t mark = a.spoken().size();
        ASSERT_TRUE(display.focusWindowOf(a.pid()) && display.keys({"ctrl+h"}));
        ASSERT_TRUE(windowTitled(display, a, "High Card")) << stuckAt("alice opening a table") << a.report();
        ASSERT_TRUE(display.focusWindowOf(a.pid()));
        ASSERT_TRUE(focusReaches(a, 0, "Rounds")) << stuckAt("alice finding the first setting") << a.report();
        const std::size_t focusMark = a.focuses().size();
        ASSERT_TRUE(display.keys({"Return"}));
        ASSERT_TRUE(hears(a, "Waiting for players", mark)) << stuckAt("alice confirming the settings") << a.report();

        // Bob's client finds the table in the list and joins it to play.
        mark = a.spoken().size();
        const std::vector<std::string> listed = bobAsks("mwnd/qv", "tables", {});
        ASSERT_FALSE(listed.empty());
        id = listed.back().substr(0, listed.back().find('|'));
        const std::vector<std::string> joined =
            bobAsks(Game, "get", {demoRecord(102, "bob", "Bob", false), "join", id});
        ASSERT_FALSE(joined.empty());
        ASSERT_EQ(joined[0].rfind(id + "|", 0), 0u) << stuckAt("bob joining table " + id) << joined[0];
        ASSERT_TRUE(hearsStarting(a, "Bob [en] joined the table", mark))
            << stuckAt("alice hearing bob arrive") << a.report();

        // Ctrl+A in the player list picks both; Enter starts.
        ASSERT_TRUE(display.focusWindowOf(a.pid()));
        ASSERT_TRUE(focusReaches(a, focusMark, "Players")) << stuckAt("alice finding the players") << a.report();
        ASSERT_TRUE(display.keys({"ctrl+a"}));
        ASSERT_TRUE(focusReaches(a, focusMark, "Start the game (2)"))
            << stuckAt("alice picking the players") << a.report();
        mark = a.spoken().size();
        ASSERT_TRUE(display.keys({"Return"}));
        ASSERT_TRUE(hears(a, "Each player gets 3 cards", mark)) << stuckAt("alice starting the game") << a.report();
        ASSERT_TRUE(hears(a, YourTurn, mark)) << stuckAt("alice asked to lead") << a.report();
    }

    // Alice plays her first card. Home says the first card, read "Back"
    // until its face has come; one Enter on it plays it.
    void alicePlays()
    {
        QvProcess& a = *alice;
        std::size_t mark = a.spoken().size();
        ASSERT_TRUE(display.focusWindowOf(a.pid()) && display.keys({"Home"}));
        const bool faceHeard = waitUntil(
            [&] {
                const std::vector<std::string> said = a.spoken();
                for (std::size_t i = mark; i < said.size(); ++i) {
                    if (std::regex_match(said[i], Face))
                        return true;
                    if (said[i].rfind("Back", 0) == 0) {
                        mark = said.size();
                        display.keys({"Home"});
                        return false;
                    }
                }
                return false;
            },
            StepLimit);
        ASSERT_TRUE(faceHeard) << stuckAt("alice hearing her first card") << a.report();
        mark = a.spoken().size();
        ASSERT_TRUE(display.keys({"Return"}));
        ASSERT_TRUE(hearsStarting(a, "Alice plays ", mark)) << stuckAt("alice playing a card") << a.report();
    }

    // Bob's client learns that the turn is his: the service passed on
    // alice's move.
    bool bobsTurnComes()
    {
        return waitUntil(
            [&] {
                for (std::string push : bob->takePushes()) {
                    std::transform(push.begin(), push.end(), push.begin(),
                                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                    if (push.find("{activeplayerindex,2}") != std::string::npos)
                        return true;
                }
                return false;
            },
            StepLimit);
    }

    std::unique_ptr<QvProcess> alice;
    std::unique_ptr<DemoUser> bob;
    std::string id;
};

} // namespace

TEST_F(HostileTextRoad, AnotherPlayersMarkupIsSpokenAsWrittenAndTheTableFollowsOn)
{
    ASSERT_NO_FATAL_FAILURE(startWithBob());
    ASSERT_NO_FATAL_FAILURE(alicePlays());
    QvProcess& a = *alice;
    ASSERT_TRUE(bobsTurnComes()) << stuckAt("bob's client waiting for his turn") << service.log();

    // Bob's turn: his client writes the nested tables as what happened.
    const std::string markup = nestedTables();
    std::size_t mark = a.spoken().size();
    ASSERT_EQ(bobAsks(Game, "changeconf", {id, "2", saidChange(markup)}),
              std::vector<std::string>{"ok=" + id + "|changed|"})
        << stuckAt("bob writing in his turn") << a.report();
    EXPECT_TRUE(hears(a, markup, mark)) << stuckAt("alice hearing bob's markup as written") << a.report();

    // Still his turn, a plain line: alice hears it as promptly as any other.
    mark = a.spoken().size();
    ASSERT_EQ(bobAsks(Game, "changeconf", {id, "2", saidChange("Bob thinks")}),
              std::vector<std::string>{"ok=" + id + "|changed|"})
        << service.log();
    EXPECT_TRUE(hears(a, "Bob thinks", mark))
        << stuckAt("alice's qv following the game after the markup") << a.report();
    EXPECT_TRUE(a.quit()) << a.report();
}
