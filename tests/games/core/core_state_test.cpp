// The replicated game state: seats registered from the main state, play order
// walks, the main transitions and a reset that never frees a section a walk holds.
#include "fakes/game_owner_fake.h"
#include "games/state/game.h"
#include "games/state/game_card_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace {

using test::FakeGameOwner;

// "{m__,[...]}" wrapped in the game's frame.
std::string text(const std::string& sections)
{
    // Wraps sections in the game's frame, for example text("{m__,[{started,true}]}") gives
    // "{tgam_chess,[{m__,[{started,true}]}]}.".
    return "{tgam_chess,[" + sections + "]}.";
}

// Sets both counts to the same value; seatsText(3) gives
// "{m__,[{realCountPlayers,3},{countPlayers,3}]}".
std::string seatsText(int count)
{
    const std::string n = std::to_string(count);
    return "{m__,[{realCountPlayers," + n + "},{countPlayers," + n + "}]}";
}

// Each test gets a fresh TGame bound to a FakeGameOwner, which records the sounds, speech, status,
// questions and requests the game produces.
class GameState : public ::testing::Test {
protected:
    FakeGameOwner owner;
    std::unique_ptr<TGame> game = std::make_unique<TGame>(owner, "tgam_chess");

    void seat(int count) { ASSERT_TRUE(game->ApplyText(text(seatsText(count)))); }
    void start(int count)
    {
        seat(count);
        ASSERT_TRUE(game->ApplyText(text("{m__,[{started,true}]}")));
    }
    // i must name a registered seat, because GetPlayer returns null for any other number and this
    // dereferences the result.
    TPlayer& player(int i) { return *game->GetPlayer(i); }
    // Reads the digits after "p__" in the seat's section name, so "p__3" gives 3; null gives 0,
    // which the walk cases use to mean none.
    int number(const TPlayer* seat) { return seat ? std::stoi(seat->Name.substr(3)) : 0; }
};

TEST_F(GameState, FreshGameHasNoSeats)
{
    // A countPlayers of -1 is what an unseated game holds, and the seat count then reads 0.
    EXPECT_EQ(game->MainSection().GetParam("countPlayers"), TConfigValue(std::int32_t{-1}));
    EXPECT_EQ(game->GetCountPlayers(), 0);
    EXPECT_EQ(game->GetPlayer(1), nullptr);
    EXPECT_FALSE(game->SectionExists("p__1"));
}

TEST_F(GameState, SeatCountRegistersNumberedSeats)
{
    seat(3);
    ASSERT_EQ(game->GetCountPlayers(), 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(TGame::SeatInt(&player(i), "startingindex"), i);
        EXPECT_EQ(TGame::SeatInt(&player(i), "index"), i);
        EXPECT_TRUE(TGame::SeatFlag(&player(i), "enabled"));
    }
    EXPECT_EQ(game->GetPlayer(4), nullptr);
    EXPECT_TRUE(game->PlayersRegistered);
}

TEST_F(GameState, SeatCountFromTheServiceIsCapped)
{
    ASSERT_TRUE(game->ApplyText(text("{m__,[{realCountPlayers,2000000000},{countPlayers,2000000000}]}")));
    EXPECT_EQ(game->GetCountPlayers(), MaxSeatCount);
    EXPECT_FALSE(game->SectionExists("p__" + std::to_string(MaxSeatCount + 1)));
    EXPECT_EQ(game->NextPlayer(&player(MaxSeatCount)), &player(1));
}

// One play-order walk: the seats to disable, the active seat, the seat to start from, the step
// count, the direction and the seat expected at the end.
struct WalkCase {
    const char* name;
    int seats;
    std::vector<int> disabled;
    int active;  // seat number of the active player, 0 for none
    int current; // seat passed in, 0 for none
    int skip;
    bool prior;
    int expected; // seat number, 0 for none
};

class PlayOrder : public GameState, public ::testing::WithParamInterface<WalkCase> { };

TEST_P(PlayOrder, WalkEnds)
{
    const WalkCase& c = GetParam();
    // With seats at 0 the game is never seated or started, which covers walking over no seats at
    // all.
    if (c.seats > 0)
        start(c.seats);
    for (int d : c.disabled)
        player(d).SetParam("Enabled", false);
    game->SetActivePlayerIndex(static_cast<std::uint32_t>(c.active));
    TPlayer* current = c.current ? &player(c.current) : nullptr;
    TPlayer* result = c.prior ? game->PriorPlayer(current, c.skip) : game->NextPlayer(current, c.skip);
    EXPECT_EQ(number(result), c.expected) << c.name;
}

// Cases are named by their index because gtest names allow no spaces. In the first case, with no
// current seat the walk starts from active seat 2 and steps forward once; seat 3 is disabled, so
// it lands on 4.
INSTANTIATE_TEST_SUITE_P(
    Seats, PlayOrder,
    ::testing::Values(WalkCase{"skips a disabled seat", 4, {3}, 2, 0, 1, false, 4},
                      WalkCase{"wraps past the last seat", 4, {3}, 2, 0, 3, false, 1},
                      WalkCase{"every seat disabled walks once around", 4, {1, 2, 3, 4}, 2, 0, 1, false, 2},
                      WalkCase{"every seat disabled, no active player", 3, {1, 2, 3}, 0, 0, 1, false, 1},
                      WalkCase{"prior without current or active", 3, {}, 0, 0, 1, true, 1},
                      WalkCase{"prior wraps below the first", 3, {}, 1, 0, 1, true, 3},
                      WalkCase{"prior skips disabled seats down", 4, {2, 1}, 3, 0, 1, true, 4},
                      WalkCase{"prior, every seat disabled", 3, {1, 2, 3}, 2, 0, 1, true, 2},
                      WalkCase{"a huge skip", 3, {}, 1, 0, 2000000000, false, 3},
                      WalkCase{"skip 0 gives the seat passed in", 3, {}, 1, 2, 0, false, 2},
                      WalkCase{"no seats at all", 0, {}, 0, 0, 1, false, 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(GameState, WalkFromAnIndexOutOfRangeEnds)
{
    start(3);
    // An index far past the seat count: the backward walk ends on the seat itself, and the forward
    // walk still yields some seat.
    player(2).SetParam("index", std::uint32_t{4000000000U});
    EXPECT_EQ(game->PriorPlayer(&player(2)), &player(2));
    EXPECT_NE(game->NextPlayer(&player(2)), nullptr);
}

TEST_F(GameState, IndexMaps)
{
    seat(3);
    player(1).SetParam("startingindex", std::uint32_t{3});
    player(3).SetParam("startingindex", std::uint32_t{1});
    // Looks for the seat whose startingindex matches, so 3 maps to seat 1 and 1 to seat 3; a start
    // index that no seat holds, or 0, gives 0.
    EXPECT_EQ(game->StartIndexToRealIndex(3), 1);
    EXPECT_EQ(game->StartIndexToRealIndex(1), 3);
    player(2).SetParam("startingindex", std::uint32_t{9});
    EXPECT_EQ(game->StartIndexToRealIndex(2), 0); // no seat holds it
    EXPECT_EQ(game->StartIndexToRealIndex(0), 0);
    EXPECT_EQ(game->RealIndexToStartIndex(2), 9);
    // Seat 4 does not exist, so its start index reads 0.
    EXPECT_EQ(game->RealIndexToStartIndex(4), 0);
}

TEST_F(GameState, MyPlayerAndManagerFollowTheIds)
{
    seat(3);
    player(2).SetParam("id", std::uint32_t{7});
    player(2).SetParam("virtual", true);
    // The expectations rely on the fake owner's own id being 7, and a seat marked virtual is
    // passed over even when its id matches.
    EXPECT_EQ(game->GetMyPlayer(), nullptr); // a bot seat with the own id is not the own seat
    player(3).SetParam("id", std::uint32_t{7});
    EXPECT_EQ(game->GetMyPlayer(), &player(3));
    owner.manager = 9;
    player(1).SetParam("id", std::uint32_t{9});
    EXPECT_EQ(game->GetManager(), &player(1));
    player(1).SetParam("username", std::string("alice"));
    // The stored username is "alice", yet the lookup with "Alice" finds the seat.
    EXPECT_EQ(game->FindPlayerByUsername("Alice"), &player(1));
}

TEST_F(GameState, StoppedBackToFalseResetsEverythingButSettings)
{
    // Both registrations come before the start, so the seat sections and settings carry the extra
    // params when the reset runs.
    game->onRegisterPrivateParams = [](TConfigSection& s) { s.RegisterRemoteParam("cards", cpStr, std::string()); };
    game->Config().RegisterRemoteParam("bet", cpInt, std::int32_t{0});
    start(2);
    std::vector<std::string> freed;
    game->OnSectionFreeing = [&](const TConfigSection& s) { freed.push_back(s.Name); };
    ASSERT_TRUE(game->ApplyText(text("{m__,[{stopped,true}]}")));
    EXPECT_EQ(owner.sounds.back(), "game_over.ogg");
    ASSERT_TRUE(game->ApplyText(text("{m__,[{stopped,false}]}")));
    for (const char* gone : {"p__1", "p__2", "r__", "v__"})
        EXPECT_FALSE(game->SectionExists(gone)) << gone;
    EXPECT_TRUE(game->SectionExists("i__"));
    EXPECT_EQ(game->MainSection().GetParam("countPlayers"), TConfigValue(std::int32_t{-1}));
    EXPECT_FALSE(game->GetStarted());
    // Only the set of freed sections is checked, not their order, so both lists are sorted before
    // comparing.
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (std::vector<std::string>{"p__1", "p__2", "r__", "v__"}));
}

TEST_F(GameState, ResetInsideOneTextLetsTheTextSeatTheNextGame)
{
    start(2);
    ASSERT_TRUE(game->ApplyText(text("{m__,[{stopped,true}]}")));
    // One text first resets the game through stopped false and then seats three players, so p__3
    // must exist by the time its nickname is applied.
    const std::string next = "{m__,[{stopped,false},{realCountPlayers,3},{countPlayers,3}]},"
                             "{p__3,[{nickName,\"Bob\"}]}";
    ASSERT_TRUE(game->ApplyText(text(next)));
    ASSERT_EQ(game->GetCountPlayers(), 3);
    EXPECT_EQ(TGame::SeatText(&player(3), "nickname"), "Bob");
}

// The table's state holds whatever any client at the table wrote: what this
// game does not have is passed over, wherever it stands, and the rest applies.
TEST_F(GameState, AStateWithWhatTheGameDoesNotHaveIsAppliedWhole)
{
    ASSERT_TRUE(game->ApplyText(text("{m__,[{realCountPlayers,2},{zzz,1},{countPlayers,2}]},{c__,[{zzz,1}]},"
                                     "{p__9,[{id,5}]},{p__1,[{zzz,\"x\"},{nickName,\"Alice\"},{win,x}]},"
                                     "{p__2,[{gender,7},{nickName,\"Bob\"}]},{m__,[{started,true}]}")));
    ASSERT_EQ(game->GetCountPlayers(), 2);
    EXPECT_EQ(TGame::SeatText(&player(1), "nickname"), "Alice");
    EXPECT_EQ(TGame::SeatText(&player(2), "nickname"), "Bob");
    // The out-of-range gender 7 is not applied, and the seat keeps 0.
    EXPECT_EQ(TGame::SeatInt(&player(2), "gender"), 0);
    EXPECT_TRUE(game->GetStarted());
    EXPECT_FALSE(game->SectionExists("p__9"));
    // Each passed-over item counts as a skip, and the text still applies in full around them.
    EXPECT_EQ(game->SkippedCount, 6u);
}

// A script handler that ends the game while the store delivers held-back seat
// events: the seat being walked must stay alive until the walk is over.
TEST_F(GameState, ResetFromAHeldBackSeatEventFreesNothingBeingWalked)
{
    start(2);
    ASSERT_TRUE(game->ApplyText(text("{m__,[{stopped,true}]}")));
    int gaveUp = 0;
    // The handler resets the game from inside the delivery of seat events by setting stopped back
    // to false.
    game->OnGiveUp = [&](TPlayer*) {
        ++gaveUp;
        game->MainSection().SetParam("stopped", false);
    };
    ASSERT_TRUE(game->ApplyText(text("{p__1,[{giveup,true},{win,2}]},{p__2,[{giveup,true}]}")));
    // The reset removed p__2 before its giveup event was delivered, so the handler ran once; p__1
    // is removed only after its own events finish.
    EXPECT_EQ(gaveUp, 1); // the second seat was gone before its event was due
    EXPECT_FALSE(game->SectionExists("p__1"));
}

// Records each hook the game calls, in order; detachSections also notes whether seat p__1 still
// existed when it ran.
struct RecordingCardTable : TGameCardTable {
    TGame* game = nullptr;
    std::vector<std::string> calls;
    bool hasPrepareEvent() const override { return true; }
    void queueChanged(TConfigParam&) override { calls.emplace_back("queue"); }
    void setSequenceParam(TConfigParam* s) override { calls.emplace_back(s ? "sequence" : "nosequence"); }
    void prepare() override { calls.emplace_back("prepare"); }
    void registerParams(TGame&) override { calls.emplace_back("register"); }
    void afterSave() override { calls.emplace_back("aftersave"); }
    void detachSections() override
    {
        // Called while the seats are still there to be let go of.
        calls.emplace_back(game->SectionExists("p__1") ? "detach" : "detach-too-late");
    }
};

TEST_F(GameState, CardTableLetsGoOfSeatsBeforeAReset)
{
    RecordingCardTable table;
    table.game = game.get();
    game->SetCardTable(&table);
    start(2);
    EXPECT_TRUE(game->SectionExists("c__"));
    game->Reset();
    // The start triggers sequence, prepare and register, and the reset then detaches while the
    // seats still exist.
    EXPECT_EQ(table.calls, (std::vector<std::string>{"sequence", "prepare", "register", "detach"}));
    EXPECT_FALSE(game->SectionExists("c__"));
}

TEST_F(GameState, TransitionsReachTheTable)
{
    int ready = 0, statuses = 0;
    std::vector<int> active;
    game->OnReady = [&](TGame&) { ++ready; };
    game->OnStatus = [&](TGame&) { ++statuses; };
    game->onActivePlayerChanged = [&](TPlayer* p) { active.push_back(number(p)); };
    seat(2);
    player(2).SetParam("id", std::uint32_t{7});
    // The game has not started yet, so changing the active seat raises no callback here.
    game->SetActivePlayerIndex(1); // before the start: no event
    ASSERT_TRUE(game->ApplyText(text("{m__,[{started,true},{ready,true},{ActivePlayerIndex,2},{status,5}]}")));
    EXPECT_EQ(owner.sounds, std::vector<std::string>{"start_game.ogg"});
    EXPECT_EQ(ready, 1);
    // Seat 2 holds id 7, the owner's own id, so the owner learns its index is 2.
    EXPECT_EQ(owner.myIndex, 2);
    EXPECT_TRUE(game->Config().IsReadOnly);
    EXPECT_EQ(statuses, 1);
    EXPECT_EQ(active, std::vector<int>{2});
    // No seat 9 exists, so the callback receives null, which number() turns into 0.
    game->SetActivePlayerIndex(9);
    EXPECT_EQ(active, (std::vector<int>{2, 0}));
    ASSERT_TRUE(game->ApplyText(text("{m__,[{started,false}]}")));
    EXPECT_FALSE(game->Config().IsReadOnly);
}

TEST_F(GameState, GiveUpAndConnectionOfSeats)
{
    start(2);
    player(1).SetParam("id", std::uint32_t{7});
    player(2).SetParam("id", std::uint32_t{8});
    player(2).SetParam("nickName", std::string("Bob"));
    player(2).SetParam("gender", std::int32_t{1});
    std::vector<int> connected;
    game->onPlayerConnect = [&](TPlayer* p) { connected.push_back(number(p)); };
    game->PlayerConnected(8);
    // Id 99 matches no seat, so no connect callback runs.
    game->PlayerConnected(99);
    EXPECT_EQ(connected, std::vector<int>{2});
    owner.status = "Old";
    player(2).SetParam("giveup", true);
    EXPECT_EQ(owner.sounds.back(), "giveup.ogg");
    // The giveup text key carries Bob's gender 1 after '#', then his nickname, then the previous
    // status.
    EXPECT_EQ(owner.status, "_app_giveup_of#1 Bob. Old");
    player(1).SetParam("giveup", true);
    EXPECT_EQ(owner.spoken.back(), "_app_giveup_my");
}

TEST_F(GameState, DrawOffersAskOnceAndAgreementsAreAnnounced)
{
    start(3);
    player(1).SetParam("id", std::uint32_t{7});
    player(2).SetParam("nickName", std::string("Bob"));
    player(2).SetParam("draw", true);
    // While the first offer's question is still open, a second offer adds no new question.
    player(3).SetParam("draw", true); // a second offer while the box is open asks nothing
    EXPECT_EQ(owner.questions, std::vector<std::string>{"_app_offer_draw_of Bob"});
    player(1).SetParam("draw", true);
    EXPECT_EQ(owner.status, "_app_agreed_draw_my");
    EXPECT_EQ(owner.sounds.back(), "draw.ogg");
    player(2).SetParam("draw", false);
    EXPECT_EQ(owner.calls.back(), "closedraw");
}

TEST_F(GameState, PlayersOutNeedsTheRightsAndMatchingArrays)
{
    start(3);
    EXPECT_TRUE(game->PlayersOut({&player(2), &player(3)}, {1, 0}));
    // Each seat number is joined to its value by '|', and the pairs are separated by CR.
    EXPECT_EQ(owner.sent.back(), "out:2|1\r3|0");
    // A seat list and a value list of different sizes, or two empty lists, are refused with false.
    EXPECT_FALSE(game->PlayersOut({&player(2)}, {1, 0}));
    EXPECT_FALSE(game->PlayersOut({}, {}));
    owner.manager = 3;
    // With the fake owner's manager set to 3, the call throws instead of returning false.
    EXPECT_THROW(game->PlayersOut({&player(2)}, {1}), std::runtime_error);
}

} // namespace
} // namespace qv
