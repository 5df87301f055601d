// A running game at a table of the local service, for tests of what a
// cheating client can and cannot do there: alice opens the table and manages
// it, bob joins, and alice starts the game with both seated. Each of them
// talks to the service with a client of its own that sends whatever the test
// likes.
#pragma once

#include "local_service_suite.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

class RunningGameSuite : public LocalServiceSuite {
protected:
    explicit RunningGameSuite(std::string game)
        : m_game(std::move(game))
    { }

    // A state text of this game's configuration manager ("{tgam_stones,[...]}.").
    std::string text(const std::string& sections) const
    {
        std::string manager = m_game;
        std::replace(manager.begin(), manager.end(), '/', '_');
        return "{" + manager + ",[" + sections + "]}.";
    }

    // Both sign in; alice opens a table for two and bob joins it. The table's
    // id, or "0" when it was not opened.
    std::string openTable()
    {
        if (!(alice = signedIn("alice")) || !(bob = signedIn("bob")))
            return id = "0";
        const std::vector<std::string> opened = replyLines(*alice, m_game, "get", {aliceRecord, "new"});
        id = opened.empty() ? "0" : opened[0].substr(0, opened[0].find('|'));
        ask(*alice, "tgsm", {"2", "0", "0"});
        replyLines(*bob, m_game, "get", {bobRecord, "join", id});
        return id;
    }

    // alice starts the game with the state `start`, alice in seat 1 and bob in seat 2.
    ::testing::AssertionResult startGame(const std::string& start)
    {
        const std::vector<std::string> reply = ask(*alice, "starttgame", {start, "101#alice", "102#bob"});
        if (reply == std::vector<std::string>{"ok=" + id})
            return ::testing::AssertionSuccess();
        std::string said;
        for (const std::string& line : reply)
            said += line + "\n";
        return ::testing::AssertionFailure() << stuckAt("alice starting the game") << said;
    }

    std::vector<std::string> ask(DemoUser& user, const std::string& action, std::vector<std::string> params)
    {
        params.insert(params.begin(), id);
        return replyLines(user, m_game, action, params);
    }

    // The pushes the user gets until a marker the other user sends after them.
    std::vector<std::string> pushesUntilMarker(DemoUser& user)
    {
        const std::string marker = "s:marker" + std::to_string(++m_markers);
        const bool toAlice = &user == alice.get();
        ask(toAlice ? *bob : *alice, "sendcmd", {toAlice ? "alice" : "bob", marker});
        std::vector<std::string> lines;
        for (;;) {
            const std::vector<std::string> next = pushLines(user, "waiting for " + marker);
            if (next.empty() || std::find(next.begin(), next.end(), marker) != next.end())
                return lines;
            lines.insert(lines.end(), next.begin(), next.end());
        }
    }

    // alice's own view of the table, as a return to it gives it.
    std::vector<std::string> aliceReopens() { return replyLines(*alice, m_game, "get", {aliceRecord, "open", id}); }

    const std::string aliceRecord = demoRecord(101, "alice", "Alice", false);
    const std::string bobRecord = demoRecord(102, "bob", "Bob", false);
    std::unique_ptr<DemoUser> alice, bob;
    std::string id = "0";

private:
    std::string m_game;
    int m_markers = 0;
};

} // namespace qv::test
