// A card game's script at a real table: the table it makes on its game page
// becomes the game's card table, the game's parameters build its groups, and
// each seat reaches its hand; the package's "main.ini" decides whether the
// card members exist at all.
#include "games/cards/table_card_services.h"
#include "support/qt_scratch_dir.h"
#include "games/core/table_world.h"
#include "hostapi/script_world.h"

#include "games/cards/card_images.h"
#include "games/cards/card_table.h"
#include "games/cards/player_cards.h"

#include <gtest/gtest.h>


#include <algorithm>

namespace qv {
namespace {

using test::FakeTableService;
using test::TableCardServices;
using test::TableSeat;

// Builds an interface package from a script and its settings file.
std::string Package(const std::string& script, const std::string& ini)
{
    return test::interfacePackage({{"main.pas", script}, {"main.ini", ini}});
}

// Prepare builds the table's groups once the game's parameters arrive. Report gathers the seats'
// group names and the second seat's nickname, checks that detaching the table clears the players'
// cards and that attaching it again works, and writes the result to the status bar.
const std::string CardScript = R"(var T: TCardTable;
procedure Prepare(Sender: TObject);
begin
  T.addDeck([1, 13], 1, 'deck');
  T.addAllPlayers;
  T.addMyCards;
end;
procedure Report(Sender: TObject; Params: array of Variant);
var S: String;
begin
  S := game.Players[1].Cards.Name + ' ' + game.Players[2].Cards.Name + ' of '
    + TPlayer(game.Players[2].Cards.Player).Nickname;
  if game.cardTable = T then S := S + ', attached';
  game.cardTable := nil;
  if game.Players[1].Cards = nil then S := S + ', let go';
  game.cardTable := T;
  game.StatusBar := S;
end;
begin
  T := TCardTable.Create(self, 'default');
  T.OnPrepare := @Prepare;
  game.cardTable := T;
  game.onCommand := @Report;
end.
)";

// Configuration text of a table game with two players: ids 1 and 2, nicknames Alice and Bob.
const std::string TwoSeats = "{tgam_cards,[{m__,[{realCountPlayers,2},{countPlayers,2}]},"
                             "{p__1,[{id,1},{username,\"alice\"},{nickName,\"Alice\"},{index,1},{startingindex,1}]},"
                             "{p__2,[{id,2},{username,\"bob\"},{nickName,\"Bob\"},{index,2},{startingindex,2}]}]}.";

// Two seats, each with its own card services, joined to one fake table service.
struct CardsAtTable : ::testing::Test {
    qv::test::QtScratchDir dir;
    TableCardServices aliceServices{1, "alice", "Alice"}, bobServices{2, "bob", "Bob"};
    TableSeat alice{"alice", 1}, bob{"bob", 2};
    FakeTableService service;

    void SetUp() override
    {
        cards::AddCardImageResources();
        test::UseScratchFolders(dir.path().toStdString());
        // Each seat runs the real script engine, with its services object serving as both services
        // and session, and joins the service before any test opens it.
        for (auto [s, services] : {std::pair{&alice, &aliceServices}, std::pair{&bob, &bobServices}}) {
            s->host.factory.realEngine = true;
            s->context.services = services;
            s->context.session = services;
            service.join(*s);
        }
    }
    // Restores the folder settings that SetUp pointed at the scratch directory.
    void TearDown() override { Dirs = TDirs{}; }

    // Settles the service after opening, so that queued messages are delivered before the test
    // checks anything.
    TTableGameInterf& open(TableSeat& seat, std::vector<std::string> params)
    {
        TTableGameInterf& t = seat.open("cards", std::move(params));
        service.settle();
        return t;
    }

    // Joins every window message, for the failure output of assertions.
    std::string errors(const TableSeat& seat) const
    {
        std::string text;
        for (const auto& m : seat.host.windows.messages)
            text += m.text + "\n";
        return text;
    }
};

TEST_F(CardsAtTable, TheScriptsTableIsTheGamesAndEachSeatReachesItsHand)
{
    // class_cardtable=1 in the settings turns the card members on for the script.
    service.package = Package(CardScript, "[init]\r\nclass_cardtable=1\r\n");
    TTableGameInterf& a = open(alice, {"new"});
    ASSERT_TRUE(a.initialized()) << errors(alice);
    auto* table = dynamic_cast<TCardTable*>(a.Game->CardTable());
    ASSERT_NE(table, nullptr) << "the script attached its table";
    EXPECT_EQ(table->tableName(), "default");

    // Delivering the change of configuration runs the table's OnPrepare. The script's deck, all
    // players and own cards come to four groups for two seats.
    alice.push("tgam_changeconf=42\r\n" + TwoSeats);
    service.settle(3);
    ASSERT_EQ(table->groups().size(), 4u) << "the game's parameters built the groups";
    EXPECT_NE(a.Game->Sections("c__").FindParam("datap__2default__"), nullptr);
    EXPECT_NE(a.Game->Sections("r__").FindParam("datadefault__"), nullptr);
    // Seat 1 is the opening user, so its hand is the own one.
    EXPECT_TRUE(table->FindPlayerCards(1)->ownHand());

    // The command reaches the script's onCommand handler, Report, which writes the status bar that
    // the next check reads.
    ASSERT_TRUE(a.SendCommand("*", {std::string("report")}));
    service.settle(3);
    EXPECT_EQ(a.statusBar(), "p__1 p__2 of Bob, attached, let go") << errors(alice);
    // Report attached its table again after letting it go.
    EXPECT_EQ(a.Game->CardTable(), table);
}

// With the switch at 0, game.cardTable is unknown to the compiler, and the first message names it.
TEST_F(CardsAtTable, WithoutTheCardSwitchTheCardMembersDoNotCompile)
{
    service.package = Package("begin\r\n  game.cardTable := nil;\r\nend.\r\n", "[init]\r\nclass_cardtable=0\r\n");
    open(alice, {"new"});
    ASSERT_FALSE(alice.host.windows.messages.empty());
    EXPECT_NE(alice.host.windows.messages.front().text.find("cardTable"), std::string::npos) << errors(alice);
}

} // namespace
} // namespace qv
