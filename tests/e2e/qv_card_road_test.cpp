// Two real qv programs play a card game to its end by keyboard, each user
// following it by what qv says: alice opens a table of High Card and confirms
// its settings, bob joins as a viewer and makes himself a player from the
// chat, alice starts the game, and whoever is asked plays a card until the
// game is over. A failure names the step a user would be stuck at.
#include "table_road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

using namespace qv;
using namespace qv::test;

namespace {

constexpr int Rounds = 3; // the game's default
const std::string YourTurn = "Your turn: choose a card of yours and press Enter";
const std::string Result = " wins the game, "; // the game's own last line
// A card as a move to it says it, with its place among the own cards when
// the arrows enter them.
const std::regex Card("((Nine|Ten|Jack|Queen|King|Ace) (Clubs|Diamonds|Hearts|Spades))( \\d (out )?of \\d)?");

struct Seat {
    std::string nickname;
    std::unique_ptr<QvProcess> qv;
    std::size_t asked = 0;           // spoken texts before the last ask to play was answered
    bool walked = false;             // has gone through the own cards once
    std::string mainTitle;           // the main window's
    std::vector<std::string> played; // the cards played, in order
    std::size_t playedAt = 0;        // spoken texts before the last Return
};

class CardRoad : public TableRoad {
protected:
    // The seat whose user is asked to play next; none when the game ended
    // (the marks are the spoken texts before the game's start: the result may
    // come with the last move).
    Seat* nextToPlay(std::size_t aliceStart, std::size_t bobStart)
    {
        Seat* found = nullptr;
        waitUntil(
            [&] {
                for (Seat* seat : {&alice, &bob})
                    if (seat->qv->saidSince(seat->asked, YourTurn))
                        found = seat;
                return found
                       || (saysStarting(*alice.qv, Result, aliceStart, true)
                           && saysStarting(*bob.qv, Result, bobStart, true));
            },
            StepLimit);
        return found;
    }

    // The card the user hears after pressing a key, once qv said one; empty
    // when none came.
    std::string cardAfter(Seat& seat, const std::string& key, std::chrono::seconds limit)
    {
        const std::size_t mark = seat.qv->spoken().size();
        if (!display.focusWindowOf(seat.qv->pid()) || !display.keys({key}))
            return {};
        std::string card;
        waitUntil(
            [&] {
                const std::vector<std::string> said = seat.qv->spoken();
                for (std::size_t i = mark; i < said.size(); ++i) {
                    std::smatch found;
                    if (std::regex_match(said[i], found, Card)) {
                        card = found[1];
                        return true;
                    }
                }
                return false;
            },
            limit);
        return card;
    }

    // The user goes through the own cards before the first choice: every
    // Right and Left says the card it lands on, not only the first. The faces
    // come a moment after the cards (a card not yet shown is read "Back"), so
    // Home is pressed until the first face is heard. Back on the first card.
    void walkTheCards(Seat& seat)
    {
        std::vector<std::string> cards;
        const auto deadline = std::chrono::steady_clock::now() + StepLimit;
        while (cards.empty() && std::chrono::steady_clock::now() < deadline)
            if (std::string card = cardAfter(seat, "Home", std::chrono::seconds(3)); !card.empty())
                cards.push_back(card);
        ASSERT_FALSE(cards.empty()) << stuckAt(seat.nickname + " hearing the first card") << seat.qv->report();
        for (const char* key : {"Right", "Right", "Left", "Left"}) {
            const std::string card = cardAfter(seat, key, StepLimit);
            ASSERT_FALSE(card.empty()) << stuckAt(seat.nickname + " hearing the card after " + key + " (move "
                                                  + std::to_string(cards.size() + 1) + ")")
                                       << seat.qv->report();
            cards.push_back(card);
        }
        EXPECT_NE(cards[0], cards[1]);
        EXPECT_NE(cards[1], cards[2]);
        EXPECT_EQ(cards[3], cards[1]);
        EXPECT_EQ(cards[4], cards[0]);
        seat.walked = true;
    }

    // The card the user heard last since `mark` (a move in the own cards, or
    // the card that took the focus when the one there left); empty for none.
    std::string lastCardHeard(Seat& seat, std::size_t mark)
    {
        const std::vector<std::string> said = seat.qv->spoken();
        std::string card;
        for (std::size_t i = mark; i < said.size(); ++i) {
            std::smatch found;
            if (std::regex_match(said[i], found, Card))
                card = found[1];
        }
        return card;
    }

    // The user plays the card last heard, and Return must play exactly it. On
    // the first turn, after walking the cards (back on the first), Right goes
    // to the middle one. Later the focus is where the played card was: the
    // card now at its place (or the last one) was said as it took the focus.
    void playTheHeardCard(Seat& seat)
    {
        seat.asked = seat.qv->spoken().size();
        std::string card;
        if (!seat.walked) {
            ASSERT_NO_FATAL_FAILURE(walkTheCards(seat));
            card = cardAfter(seat, "Right", StepLimit);
            ASSERT_FALSE(card.empty()) << stuckAt(seat.nickname + " moving to the middle card") << seat.qv->report();
        } else {
            // Back at the own window (the focus coming to the cards says
            // where it is, when the move came while the user was away).
            ASSERT_TRUE(display.focusWindowOf(seat.qv->pid()));
            waitUntil([&] { return !lastCardHeard(seat, seat.playedAt).empty(); }, StepLimit);
            card = lastCardHeard(seat, seat.playedAt);
            ASSERT_FALSE(card.empty()) << stuckAt(seat.nickname + " hearing which card has the focus after playing "
                                                  + seat.played.back())
                                       << seat.qv->report();
            EXPECT_EQ(std::count(seat.played.begin(), seat.played.end(), card), 0)
                << seat.nickname << " hears " << card << ", a card already played" << seat.qv->report();
        }
        // One Return, also while the hand is still closing up after the
        // last play: the card heard is the card played. A bare Ctrl right
        // after it (the user stopping speech) chooses nothing and loses nothing.
        const std::string played = seat.nickname + " plays ";
        seat.playedAt = seat.qv->spoken().size();
        ASSERT_TRUE(display.focusWindowOf(seat.qv->pid()) && display.keys({"Return", "ctrl"}));
        ASSERT_TRUE(waitUntil([&] { return saysStarting(*seat.qv, played, seat.asked); }, StepLimit))
            << stuckAt(seat.nickname + " playing a card") << seat.qv->report();
        EXPECT_TRUE(saysStarting(*seat.qv, played + card, seat.asked))
            << seat.nickname << " heard " << card << " and played another card" << seat.qv->report();
        seat.played.push_back(card);
    }

    // Both sign in; alice opens a table of High Card, bob joins and becomes a
    // player, alice starts the game. The marks are the spoken texts before the
    // start.
    void startTheGame(std::size_t& aliceMark, std::size_t& bobMark)
    {
        alice.qv = signIn("alice", "Welcome, Alice");
        bob.qv = signIn("bob", "Welcome, Bob");
        ASSERT_FALSE(HasFatalFailure());
        QvProcess& a = *alice.qv;
        QvProcess& b = *bob.qv;
        alice.mainTitle = display.windowTitleOf(a.pid());
        bob.mainTitle = display.windowTitleOf(b.pid());

        // Alice: Ctrl+H opens a table of High Card on its settings; Enter confirms
        // them and the table waits for players.
        aliceMark = a.spoken().size();
        ASSERT_TRUE(display.focusWindowOf(a.pid()) && display.keys({"ctrl+h"}));
        ASSERT_TRUE(windowTitled(display, a, "High Card"))
            << stuckAt("alice opening a table with Ctrl+H") << a.report();
        ASSERT_TRUE(display.focusWindowOf(a.pid()));
        ASSERT_TRUE(focusReaches(a, 0, "Rounds")) << stuckAt("alice finding the first setting") << a.report();
        ASSERT_TRUE(display.keys({"Return"}));
        EXPECT_TRUE(hears(a, "Waiting for players", aliceMark))
            << stuckAt("alice confirming the table's settings") << a.report();

        // Bob: Ctrl+J joins the newest table as a viewer. He lands on the chat's
        // newest line and hears how to become a player.
        aliceMark = a.spoken().size();
        bobMark = b.spoken().size();
        ASSERT_TRUE(display.focusWindowOf(b.pid()) && display.keys({"ctrl+j"}));
        ASSERT_TRUE(windowTitled(display, b, "High Card — [viewer only]"))
            << stuckAt("bob joining the newest table with Ctrl+J") << b.report();
        EXPECT_TRUE(hears(a, "Bob [en] joined the table (viewer only)…", aliceMark))
            << stuckAt("alice hearing bob arrive") << a.report();
        std::size_t bobFocus = b.focuses().size();
        ASSERT_TRUE(display.focusWindowOf(b.pid()));
        ASSERT_TRUE(focusReaches(b, bobFocus, "Chat history")) << stuckAt("bob finding the chat") << b.report();
        EXPECT_TRUE(hears(b, "Alice [en] joined the table", bobMark))
            << stuckAt("bob hearing the chat's newest line") << b.report();
        EXPECT_TRUE(hears(b, "You are viewer only. Viewer only on or off: Shift+Return", bobMark))
            << stuckAt("bob learning how to play") << b.report();

        // Shift+Enter in the chat history makes him a player-to-be.
        aliceMark = a.spoken().size();
        bobMark = b.spoken().size();
        ASSERT_TRUE(display.keys({"shift+Return"}));
        EXPECT_TRUE(hears(b, "You are no longer viewer only…", bobMark))
            << stuckAt("bob leaving the viewers") << b.report();
        EXPECT_TRUE(hears(a, "Bob is no longer viewer only…", aliceMark))
            << stuckAt("alice hearing bob wants to play") << a.report();

        // Alice: Ctrl+A in the player list picks everybody and moves to Start;
        // Enter starts the game. Bob hears he was picked.
        std::size_t aliceFocus = a.focuses().size();
        ASSERT_TRUE(display.focusWindowOf(a.pid()));
        ASSERT_TRUE(focusReaches(a, aliceFocus, "Players")) << stuckAt("alice finding the players") << a.report();
        ASSERT_TRUE(display.keys({"ctrl+a"}));
        ASSERT_TRUE(focusReaches(a, aliceFocus, "Start the game (2)"))
            << stuckAt("alice picking the players") << a.report();
        EXPECT_TRUE(hears(b, "Players: You, Selected", bobMark)) << stuckAt("bob learning he plays") << b.report();
        aliceMark = a.spoken().size();
        bobMark = b.spoken().size();
        ASSERT_TRUE(display.keys({"Return"}));
        const std::string dealt = "Each player gets " + std::to_string(Rounds) + " cards";
        EXPECT_TRUE(hears(a, dealt, aliceMark)) << stuckAt("alice starting the game") << a.report();
        EXPECT_TRUE(hears(b, dealt, bobMark)) << stuckAt("bob waiting for his cards") << b.report();
        // On her way to the game page the player list, remade for the game, is
        // not read again.
        const std::vector<std::string> started = a.spoken();
        EXPECT_LE(std::count_if(started.begin() + static_cast<std::ptrdiff_t>(aliceMark), started.end(),
                                [](const std::string& text) { return text.rfind("Players", 0) == 0; }),
                  1)
            << a.report();
    }

    Seat alice{"Alice", {}, 0, false, {}, {}, 0}, bob{"Bob", {}, 0, false, {}, {}, 0};
};

} // namespace

TEST_F(CardRoad, AliceAndBobPlayHighCardToTheEndHearingEachMove)
{
    std::size_t aliceMark = 0, bobMark = 0;
    ASSERT_NO_FATAL_FAILURE(startTheGame(aliceMark, bobMark));
    QvProcess& a = *alice.qv;
    QvProcess& b = *bob.qv;
    ASSERT_FALSE(HasFatalFailure());

    // Whoever is asked plays the card heard last; both hear each card played.
    alice.asked = aliceMark;
    bob.asked = bobMark;
    const std::size_t aliceStart = aliceMark, bobStart = bobMark;
    int moves = 0;
    while (Seat* mover = nextToPlay(aliceStart, bobStart)) {
        ASSERT_LT(moves, 2 * Rounds) << stuckAt("a game that does not end") << a.report();
        ASSERT_NO_FATAL_FAILURE(playTheHeardCard(*mover));
        ++moves;
        // The other hears the move; the one asked next hears it before being asked.
        Seat& other = mover == &alice ? bob : alice;
        const std::size_t otherMark = &other == &alice ? aliceMark : bobMark;
        EXPECT_TRUE(hearsStarting(*other.qv, mover->nickname + " plays ", otherMark));
        aliceMark = a.spoken().size();
        bobMark = b.spoken().size();
    }
    EXPECT_EQ(moves, 2 * Rounds) << stuckAt("the game's last card") << a.report() << b.report();

    // The end: both hear who won, from the game, and the game-over sound.
    // From the first card on, nothing was cut short: what interrupts (the own
    // cards' name) came before. Turns and the end are the game's to say: the
    // table adds no "Game over", no bare nickname and no turn sound.
    for (Seat* seat : {&alice, &bob}) {
        EXPECT_TRUE(hearsContaining(*seat->qv, Result, 0)) << seat->qv->report();
        const std::vector<Spoken> heard = seat->qv->speech();
        const auto played = std::find_if(heard.begin(), heard.end(),
                                         [](const Spoken& s) { return s.text.find(" plays ") != std::string::npos; });
        const auto over =
            std::find_if(played, heard.end(), [](const Spoken& s) { return s.text.find(Result) != std::string::npos; });
        // Only the own moves among the cards, and the own cards' name as the
        // window comes back, interrupt; the line they follow is not cut short.
        const auto ownCards = [](const std::string& text) {
            return std::regex_match(text, Card) || text.rfind("My", 0) == 0;
        };
        for (auto it = played; it != over; ++it)
            EXPECT_FALSE(it->interrupts && !ownCards(it->text))
                << seat->nickname << " had this cut short by \"" << it->text << "\"";
        EXPECT_FALSE(saysStarting(*seat->qv, "Game over", 0)) << seat->qv->report();
        EXPECT_FALSE(saysStarting(*seat->qv, "Game in progress", 0)) << seat->qv->report();
        EXPECT_TRUE(waitUntil([&] { return seat->qv->played("game_over.ogg"); }, StepLimit));
        EXPECT_FALSE(seat->qv->played("active_player_changed.ogg"));
    }

    // After the game the tables close without a question, and each user is
    // back at the main window.
    for (Seat* seat : {&bob, &alice}) {
        const std::size_t focused = seat->qv->focuses().size();
        ASSERT_TRUE(display.closeWindowOf(seat->qv->pid(), "High Card"));
        EXPECT_TRUE(backAtTheMainWindow(display, *seat->qv, seat->mainTitle, focused))
            << stuckAt(seat->nickname + " closing the table after the game");
        EXPECT_FALSE(saysStarting(*seat->qv, "The game is not over yet", 0));
    }
    // Leaving after the game's end is no departure the game waits out.
    EXPECT_FALSE(saysStarting(a, "Bob has left the game", 0, true)) << a.report();

    EXPECT_TRUE(b.quit()) << b.report();
    EXPECT_TRUE(a.quit()) << a.report();
}

// A player who closes the table window during the game is asked first; giving
// up leaves the table and brings the main window back, qv still running.
TEST_F(CardRoad, APlayerWhoClosesTheTableDuringTheGameIsAskedAndIsBackAtTheMainWindow)
{
    std::size_t aliceMark = 0, bobMark = 0;
    ASSERT_NO_FATAL_FAILURE(startTheGame(aliceMark, bobMark));
    QvProcess& b = *bob.qv;

    // Bob switches his chat off in its history (F11) and lands on the game;
    // the page keys skip a chat switched off and say how to bring it back,
    // and F11 there does.
    std::size_t bobFocus = b.focuses().size();
    ASSERT_TRUE(display.focusWindowOf(b.pid()) && display.keys({"ctrl+Tab"}));
    ASSERT_TRUE(focusReaches(b, bobFocus, "Chat history")) << stuckAt("bob going to the chat") << b.report();
    bobMark = b.spoken().size();
    ASSERT_TRUE(display.keys({"F11"}));
    EXPECT_TRUE(hears(b, "You turned your chat off…", bobMark)) << stuckAt("bob switching his chat off") << b.report();
    EXPECT_TRUE(hears(b, "Game", bobMark)) << stuckAt("bob back on the game page") << b.report();
    bobMark = b.spoken().size();
    ASSERT_TRUE(display.keys({"ctrl+Tab"}));
    EXPECT_TRUE(hears(b, "Game. Turn the chat on or off: F11", bobMark))
        << stuckAt("bob looking for the chat switched off") << b.report();
    bobFocus = b.focuses().size();
    bobMark = b.spoken().size();
    ASSERT_TRUE(display.keys({"F11"}));
    EXPECT_TRUE(hears(b, "You turned your chat on…", bobMark)) << stuckAt("bob switching his chat on") << b.report();
    EXPECT_TRUE(focusReaches(b, bobFocus, "Chat history")) << stuckAt("bob back in the chat") << b.report();

    bobMark = b.spoken().size();
    ASSERT_TRUE(display.closeWindowOf(b.pid(), "High Card"));
    ASSERT_TRUE(hearsContaining(b, "The game is not over yet", bobMark))
        << stuckAt("bob hearing the question to give up") << b.report();
    const std::size_t focused = b.focuses().size();
    ASSERT_TRUE(display.focusWindowOf(b.pid()) && display.keys({"Return"}));
    EXPECT_TRUE(backAtTheMainWindow(display, b, bob.mainTitle, focused)) << stuckAt("bob giving up the game");

    // The game ends for alice: bob gave up, and she won; nobody waits for bob.
    QvProcess& a = *alice.qv;
    EXPECT_TRUE(hearsContaining(a, "Bob gave up", aliceMark)) << stuckAt("alice hearing bob give up") << a.report();
    EXPECT_TRUE(hearsContaining(a, "Alice wins the game", aliceMark))
        << stuckAt("alice hearing the game's result") << a.report();
    EXPECT_TRUE(waitUntil([&] { return a.played("game_over.ogg"); }, StepLimit)) << a.report();
    EXPECT_FALSE(saysStarting(a, "Bob has left the game", aliceMark, true)) << a.report();

    EXPECT_TRUE(b.quit()) << b.report();
    EXPECT_TRUE(alice.qv->quit()) << alice.qv->report();
}
