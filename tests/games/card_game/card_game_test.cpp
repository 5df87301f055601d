// The local service's card game "High Card" played to its end by two clients.
// Each client is a real table interface running the package's own script with
// its card table; its requests go to the local service (prosody with our
// modules) through a demo user signed in with the project's XMPP client, and
// the service's replies and pushes come back the same way. The service plays
// the card commands: it shuffles from the table's deal number, deals, and
// shows each player the own cards only. The test writes the seats as the
// manager's player selection does before it starts the game.
#include "local_service_suite.h"

#include "games/cards/table_card_services.h"
#include "games/core/table_world.h"

#include "core/funcs_text.h"
#include "games/board/board_item.h"
#include "games/cards/card_images.h"
#include "games/cards/card_list.h"
#include "games/cards/card_table.h"
#include "games/cards/player_cards.h"
#include "support/qt_scratch_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace qv;
using namespace qv::test;

namespace {

constexpr int Rounds = 3; // the game's default

// One player: the client's table world, its services, and the demo user that
// carries its requests.
struct Player {
    TableCardServices services;
    TableSeat seat;
    std::unique_ptr<DemoUser> user;

    Player(std::uint32_t id, const std::string& account, const std::string& nickname)
        : services(id, account, nickname)
        , seat(account, id)
    {
        seat.host.factory.realEngine = true;
        seat.context.services = &services;
        seat.context.session = &services;
    }

    TTableGameInterf& table() const { return *seat.table(); }
    TCardTable& cards() const { return *dynamic_cast<TCardTable*>(table().Game->CardTable()); }
    bool hasCards() const { return seat.table() && seat.table()->Game && seat.table()->Game->CardTable(); }
    int ownCount() const { return hasCards() && cards().ownCards() ? cards().ownCards()->count() : -1; }
    std::string list(const std::string& section, const std::string& param) const
    {
        const TConfigParam* p = table().Game->Sections(section).FindParam(param);
        return p ? p->AsString() : "(none)";
    }
    std::string state(const std::string& param) const { return list("highcard", param); }
    // The own cards lie in their places, none of them on its way.
    bool cardsAtRest() const
    {
        const TCustomCards* own = cards().ownCards();
        for (int i = 0; own && i < own->count(); ++i) {
            const TBoardItem* item = own->card(i)->item();
            if (!item || item->place().added || item->place().moving)
                return false;
        }
        return own != nullptr;
    }
    std::int64_t points(int seat) const { return TGame::SeatInt(table().Game->GetPlayer(seat), "points"); }
    std::vector<std::string> heard() const
    {
        std::vector<std::string> texts = seat.host.speech.spoken;
        for (const auto& e : services.spokenTo.events())
            texts.push_back(e.text);
        return texts;
    }
};

class CardGame : public LocalServiceSuite {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(serviceStarted());
        cards::AddCardImageResources();
        test::UseScratchFolders(dir.path().toStdString());
        for (Player* p : {&alice, &bob})
            ASSERT_TRUE(p->user = signedIn(p->seat.session.account));
    }
    void TearDown() override { Dirs = TDirs{}; }

    // One round of the clients' steps: requests to the service, its replies
    // and pushes back.
    void carry()
    {
        for (Player* p : {&alice, &bob}) {
            TableSeat& seat = p->seat;
            // Time passes: the cards fly to their places.
            seat.host.factory.clock.advance(50);
            seat.request->SyncStep();
            if (TTableGameInterf* t = seat.table())
                waitUntil([t] { return !t->IsCompiling(); });
            while (seat.served < seat.xmpp.sent.size()) {
                const std::size_t index = seat.served++;
                const ServiceRequest r = ReadRequest(seat.xmpp.sent[index]);
                if (const auto body = p->user->request(r.module, r.action, r.params))
                    seat.reply(index, *body);
            }
        }
        for (Player* p : {&alice, &bob})
            for (const std::string& push : p->user->takePushes())
                p->seat.push(push);
    }

    // Carries until the condition holds. The service's pushes arrive when
    // prosody gets round to them, so the limit is a generous time, not a count
    // of rounds that a busy machine runs through before the first push comes.
    template <typename Condition>
    bool carryUntil(Condition condition, std::chrono::seconds limit = std::chrono::seconds(120))
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            carry();
        }
        return true;
    }

    void carryRounds(int rounds)
    {
        for (int n = 0; n < rounds; ++n)
            carry();
    }

    std::string errors(const Player& p) const
    {
        std::string text = p.seat.session.account + ":";
        for (const auto& m : p.seat.host.windows.messages)
            text += " [" + m.text + "]";
        return text;
    }

    // What the manager's player selection writes before it starts: the two seats.
    void seatBothAndStart()
    {
        TGame& game = *alice.table().Game;
        TConfigSection& main = game.MainSection();
        main.SetParam("stopped", false);
        main.SetParam("realCountPlayers", std::int32_t{2});
        main.SetParam("countPlayers", std::int32_t{2});
        Player* players[] = {&alice, &bob};
        for (std::int32_t i = 1; i <= 2; ++i) {
            TPlayer* seat = game.GetPlayer(i);
            const TUserInfo& user = players[i - 1]->services.world().user;
            seat->SetParam("username", user.name);
            seat->SetParam("nickName", user.NickName);
            seat->SetParam("id", user.ID);
            seat->SetParam("connected", true);
            seat->SetParam("index", static_cast<std::uint32_t>(i));
            seat->SetParam("startingindex", static_cast<std::uint32_t>(i));
        }
        alice.table().StartGame();
    }

    // Where the game stands, for failure messages.
    std::string situation() const
    {
        std::string text;
        for (const Player* p : {&alice, &bob})
            text += p->seat.session.account + ": own " + std::to_string(p->ownCount()) + ", table \""
                    + p->list("c__", "datatabledefault__") + "\", queue \"" + p->list("c__", "o__") + "\", said \""
                    + p->state("said") + "\", active " + std::to_string(p->table().Game->ActivePlayerIndex())
                    + (p->cards().canMove() ? "" : ", waiting") + "\n";
        return text;
    }

    // Alice opens a table with a deal number, Bob joins, both are seated and
    // the game starts; the service deals.
    void openAndDeal(std::int32_t dealNumber = 5, int rounds = Rounds)
    {
        TTableGameInterf& a = alice.seat.open("highcard", {"new"});
        ASSERT_TRUE(carryUntil([&] { return a.initialized(); })) << stuckAt("opening a table") << errors(alice);
        ASSERT_TRUE(alice.hasCards()) << "the script's card table is the game's";
        a.Game->Config().SetParam("shuffle_seed", dealNumber);
        a.Game->Config().SetParam("rounds", std::int32_t{rounds});
        a.ConfigOkClick(false);
        carryRounds(5);
        TTableGameInterf& b = bob.seat.open("highcard", {"join", std::to_string(a.ServerID)});
        ASSERT_TRUE(carryUntil([&] { return b.initialized(); })) << stuckAt("joining the table") << errors(bob);
        // The players' windows show the card tables.
        for (const Player* p : {&alice, &bob}) {
            QWidget* window = p->cards().native()->window();
            window->resize(720, 480);
            window->show();
        }
        seatBothAndStart();
        ASSERT_TRUE(carryUntil([&] { return alice.ownCount() == rounds && bob.ownCount() == rounds; }))
            << stuckAt("waiting for the cards") << errors(alice) << errors(bob) << "\n"
            << situation();
    }

    Player* activePlayer()
    {
        const TPlayer* seat = alice.table().Game->ActivePlayer();
        if (!seat)
            return nullptr;
        return TGame::SeatText(seat, "username") == "alice" ? &alice : &bob;
    }

    qv::test::QtScratchDir dir;
    Player alice{101, "alice", "Alice"}, bob{102, "bob", "Bob"};
};

bool allBelow(const std::string& list, std::uint32_t limit)
{
    for (const std::uint32_t n : cards::CardListNumbers(list))
        if (n >= limit)
            return false;
    return true;
}

// A deal number deals alike every time, and so ends alike. With 5 Alice
// leads every round and Bob's card completes each trick; with 1 Bob leads the
// last round, so the manager's own card completes it and takes it at once.
// A game of even rounds may end in a draw.
struct Deal {
    std::int32_t number;
    std::string said;
    std::int64_t alicePoints, bobPoints;
    int rounds = Rounds;
    std::string winner = "alice";
};

void PrintTo(const Deal& deal, std::ostream* out)
{
    *out << "deal number " << deal.number;
}

class CardGameDeals : public CardGame, public ::testing::WithParamInterface<Deal> { };

TEST_P(CardGameDeals, TwoPlayersPlayHighCardToTheEnd)
{
    const Deal& deal = GetParam();
    ASSERT_NO_FATAL_FAILURE(openAndDeal(deal.number, deal.rounds));
    const int rounds = deal.rounds;
    TTableGameInterf& a = alice.table();
    TTableGameInterf& b = bob.table();
    // Each sees the own cards' faces and only the backs of the other's.
    EXPECT_FALSE(allBelow(alice.list("r__", "datadefault__"), cards::MaxCards));
    EXPECT_TRUE(allBelow(alice.list("c__", "datap__2default__"), cards::MaxCards))
        << alice.list("c__", "datap__2default__");
    EXPECT_TRUE(allBelow(bob.list("c__", "datap__1default__"), cards::MaxCards));
    EXPECT_EQ(bob.list("c__", "datadeckdefault__"), alice.list("c__", "datadeckdefault__"));

    for (int turn = 1; turn <= 2 * rounds; ++turn) {
        Player* mover = activePlayer();
        ASSERT_NE(mover, nullptr) << "turn " << turn;
        Player* other = mover == &alice ? &bob : &alice;
        // The player waits until the own cards lie still.
        ASSERT_TRUE(carryUntil([&] { return mover->cardsAtRest() && other->cardsAtRest(); }))
            << stuckAt("cards that never land") << situation();
        // A card of the player whose turn it is not is refused.
        if (other->ownCount() > 0)
            other->cards().ownCards()->card(0)->Click();
        mover->cards().ownCards()->card(0)->Click();
        const int left = 2 * rounds - turn;
        ASSERT_TRUE(carryUntil([&] {
            return alice.ownCount() + bob.ownCount() == left && alice.cards().canMove() && bob.cards().canMove()
                   && alice.state("said") == bob.state("said")
                   && (turn % 2 == 1 || alice.list("c__", "datatabledefault__").empty());
        })) << stuckAt("turn " + std::to_string(turn))
            << errors(alice) << errors(bob) << "\n"
            << situation();
        // Each move is told to both: a card played, or the round taken.
        const std::string said = alice.state("said");
        const std::string nickname = mover == &alice ? "Alice" : "Bob";
        if (turn % 2 == 1)
            EXPECT_EQ(said.rfind(nickname + " plays ", 0), 0u) << said;
        else
            EXPECT_NE(said.find(" wins round " + std::to_string(turn / 2) + "."), std::string::npos) << said;
    }
    ASSERT_TRUE(carryUntil([&] { return a.Game->GetStopped() && b.Game->GetStopped(); }))
        << stuckAt("the end of the game") << errors(alice) << errors(bob);

    for (const Player* p : {&alice, &bob}) {
        EXPECT_EQ(p->state("said"), deal.said);
        EXPECT_EQ(p->points(1), deal.alicePoints);
        EXPECT_EQ(p->points(2), deal.bobPoints);
        EXPECT_EQ(p->table().statusBar(), p->state("said"));
        // Asked once for each card, never while a trick waits to be taken.
        const auto heard = p->heard();
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "Your turn: choose a card of yours and press Enter"), rounds)
            << ::testing::PrintToString(heard);
        EXPECT_NE(std::find(heard.begin(), heard.end(), "Not your turn"), heard.end());
    }
    EXPECT_EQ(alice.state("winner"), deal.winner);
    EXPECT_EQ(bob.state("winner"), deal.winner);
    EXPECT_EQ(alice.list("c__", "datadeckdefault__").size(), bob.list("c__", "datadeckdefault__").size());
}

INSTANTIATE_TEST_SUITE_P(
    , CardGameDeals,
    ::testing::Values(Deal{5, "Bob wins round 3. Alice wins the game, 2 to 1.", 2, 1},
                      Deal{1,
                           "Alice plays _app_card_value_king _app_card_suit_spade. Alice wins round 3. Alice wins the "
                           "game, 2 to 1.",
                           2, 1},
                      // One round each is a draw, though Bob took the last one.
                      Deal{2, "Bob wins round 2. The game is a draw, 1 to 1.", 1, 1, 2, ""}),
    [](const ::testing::TestParamInfo<Deal>& info) {
        return "Deal" + std::to_string(info.param.number)
               + (info.param.rounds == Rounds ? "" : "Of" + std::to_string(info.param.rounds) + "Rounds");
    });

} // namespace

TEST_F(CardGame, APlayerTakesNoCardsButTheOwnAndMakesNoDeck)
{
    ASSERT_NO_FATAL_FAILURE(openAndDeal());
    const std::string aliceHand = alice.list("r__", "datadefault__"), deck = alice.list("c__", "datadeckdefault__");
    const std::string aliceCard =
        std::to_string(cards::CardListNumbers(alice.list("c__", "datap__1default__")).front());
    // Bob's client, rewritten: it takes Alice's card, makes a deck of aces,
    // shuffles, and sends a command that names no table of its own.
    const std::string queue = "move#default#p__1#" + aliceCard
                              + "#default#table#-1/create#default#deck#9216|9217/"
                                "shuffle#default#deck/move#other#deck#1#default#p__2#0/data#default#p__1#"
                              + aliceCard + "#7";
    const auto reply = bob.user->request(
        "tgam/highcard", "changeconf",
        {std::to_string(alice.table().ServerID), "2", "{tgam_highcard,[{c__,[{o__,\"" + queue + "\"}]}]}."});
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->rfind("ok=", 0), 0u) << *reply;
    carryRounds(10);
    EXPECT_EQ(alice.list("r__", "datadefault__"), aliceHand);
    EXPECT_EQ(alice.list("c__", "datadeckdefault__"), deck);
    EXPECT_EQ(bob.list("c__", "datatabledefault__"), "");
    EXPECT_EQ(bob.list("c__", "o__"), "") << "the queue was played, each command refused";
}
