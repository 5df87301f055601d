// A table game's scripts against the game: reading and setting the game and
// its seats, its events with their var results, the errors a script gets, and
// the members that the table's "main.ini" switches off.
#include "games/api/table_game_api.h"
#include "support/qt_scratch_dir.h"

#include "core/config_manager.h"
#include "core/funcs_values.h"
#include "engine/script.h"
#include "fakes/game_owner_fake.h"
#include "fakes/interface_world.h"
#include "scripthost/api/api_registrar.h"
#include "scripthost/api/config_api.h"
#include "scripthost/api/functions_api.h"
#include "scripthost/api/interface_api.h"

#include <gtest/gtest.h>


#include <memory>
#include <string>
#include <vector>

namespace qv::test {
namespace {

// Records each call it receives as a line in calls, in order, so a test can compare the whole
// sequence at once.
struct FakeTableHost : ITableScriptHost {
    // The first test sets this false, and the script then reads game.started as false although the
    // main section's started is true.
    bool isOnline = true;
    std::vector<std::string> calls;
    // Read by the script as self.getServerID; it shows up as the last number of "Table 0 42".
    std::int32_t serverId() const override { return 42; }
    bool online() const override { return isOnline; }
    void nextTab() override { calls.emplace_back("next"); }
    void prevTab() override { calls.emplace_back("prev"); }
    void goToGame() override { calls.emplace_back("game"); }
    void goToChat() override { calls.emplace_back("chat"); }
    void startOrStopRecordVoiceMessage() override { calls.emplace_back("record"); }
    // Recipients first, then each parameter as text: sc_to_players with ['move', 3] becomes
    // "command p move 3".
    bool sendCommand(const std::string& recipients, const std::vector<Value>& params) override
    {
        std::string call = "command " + recipients;
        for (const Value& p : params)
            call += " " + VarToText(p);
        calls.push_back(call);
        return true;
    }
};

struct TableGameScript : ::testing::Test {
    test::QtScratchDir dir;
    TUserInfo me{"en"};
    FakeGameOwner owner;
    TGame game{owner, "tgam_chess"};
    FakeTableHost table;
    engine::TfsScript script;
    TConfigManager app{"app"};
    std::unique_ptr<ConfigApi> config;
    std::unique_ptr<TableGameApi> api;
    std::vector<std::string> reports, printed;
    // Exposes the fake host to the script as self, so self.NextTab and self.getServerID reach it.
    engine::ObjectAnchor selfAnchor{&table, "TSelf"};

    void SetUp() override
    {
        game.SetConfigFolder(dir.path().toStdString());
        // Read by scripts as game.Config['bet']: 0 shows in "Table 0 42", and the Check event
        // compares it with 100.
        game.Config().RegisterRemoteParam("bet", cpInt, std::int32_t{0});
        seat(2);
    }

    // Two seats: Bob in seat 1, the own user (id 7) in seat 2.
    void seat(int count)
    {
        // Both counts are set to the same number, so a test changing the seat count keeps them
        // equal.
        game.MainSection().SetParam("realCountPlayers", std::int32_t{count});
        game.MainSection().SetParam("countPlayers", std::int32_t{count});
        const char* names[] = {"Bob", "Anna"};
        // Only the first two seats get a name and an id, so seat(3) leaves seat 3 without either.
        for (int i = 1; i <= count && i <= 2; ++i) {
            TPlayer* p = game.GetPlayer(i);
            p->SetParam("nickName", std::string(names[i - 1]));
            p->SetParam("id", std::uint32_t(i == 2 ? 7 : 3));
        }
    }

    std::string run(const std::string& source, TableGameSwitches switches = {})
    {
        // Errors of host members arrive here as place and message, seen as lines such as
        // "TGame.PRIVATE: Insufficient rights".
        ApiRegistrar registrar(script, [this](const std::string& place, const std::string& message) {
            reports.push_back(place + ": " + message);
        });
        // The old API was built on *config, which the next line replaces, so it is dropped first.
        api.reset();
        config = std::make_unique<ConfigApi>(&app);
        api = std::make_unique<TableGameApi>(game, table, *config, switches);
        // Errors raised inside an event handler that the host calls land here with a "script: "
        // prefix, as the division by zero in BeforeStart does.
        script.setOnError([this](engine::TfsScript& s) { reports.push_back("script: " + s.errorMessage()); });
        ApiBindings b;
        b.object("self", selfAnchor.value());
        FunctionsApi(FunctionPorts{}).bind(b);
        config->bind(b);
        api->bind(b);
        // The base parts go in before the table's parts, the same order TableGameInInterface
        // checks with a real interface.
        for (const char* part : {"types", "functions", "userinfo", "config", "self"})
            registrar.registerPart(part, b);
        for (std::string_view part : TableGameApi::Parts)
            registrar.registerPart(part, b);
        script.addFunction("procedure Print(const s: string);", [this](engine::HostCall& c) {
            printed.push_back(c.args[0].toString());
            return engine::Variant();
        });
        script.setLines(source);
        // An empty result means the script built and its main block ran; tests compare with "" for
        // that.
        if (!script.build() || !script.execute())
            return script.errorMessage();
        return {};
    }
};

TEST_F(TableGameScript, ReadsAndSetsTheGameAndItsSeats)
{
    table.isOnline = false;
    game.MainSection().SetParam("started", true);
    me.name = "anna";
    owner.tableUser = &me;
    // The script sets game state, prints what it reads, and sends five commands whose recipients
    // are checked below.
    ASSERT_EQ(run(R"(
var p: TPlayer;
begin
  Print(IntToStr(game.CountPlayers) + ' ' + game.Players[1].Nickname + ' ' + game.MyPlayer.Nickname);
  if game.Players[3] = nil then Print('no seat 3');
  if game.MyPlayer.my and not game.Players[1].my then Print('mine');
  if not game.started then Print('offline');
  game.ActivePlayer := game.Players[2];
  Print(IntToStr(game.ActivePlayerIndex) + ' ' + game.NextPlayer(nil, 1).Nickname);
  if game.Players[2].active then Print('active');
  game.Status := 5;
  game.StatusBar := 'Your move';
  Print(game.Title + ' ' + IntToStr(game.Config['bet']) + ' ' + IntToStr(self.getServerID));
  p := game.Players[1];
  p.RegisterRemoteParam('score', cpInt, 0);
  p['score'] := 12;
  Print(IntToStr(p['score']) + ' ' + game.Private.Name);
  self.NextTab;
  game.SendCommand(sc_to_players, ['move', 3]);
  game.SendCommand([sc_exclude, game.Players[2]], [1]);
  game.SendCommand([sc_to_players], [2]);
  game.SendCommand(game.Players[1], [3]);
  game.SendCommand(game.myUser, [4]);
end.)"), "");
    EXPECT_TRUE(reports.empty()) << reports.front();
    // "2 Bob Anna" is the seat count, seat 1's nickname and the own seat's; after seat 2 is made
    // active, the next player from nil is Bob.
    EXPECT_EQ(printed, (std::vector<std::string>{"2 Bob Anna", "no seat 3", "mine", "offline", "2 Bob", "active",
                                                 "Table 0 42", "12 r__"}));
    EXPECT_EQ(game.Status(), 5u);
    // StatusBar set in the script lands in the owner, while Status stays in the game.
    EXPECT_EQ(owner.status, "Your move");
    EXPECT_EQ(game.GetPlayer(1)->FindParam("score")->AsInt(), 12);
    // Recipient forms as shown: [sc_exclude, seat 2] gives "-,p__2", a seat gives "p__1", and
    // myUser gives the own user's name "anna".
    EXPECT_EQ(table.calls, (std::vector<std::string>{"next", "command p move 3", "command -,p__2 1", "command * 2",
                                                     "command p__1 3", "command anna 4"}));
}

TEST_F(TableGameScript, EventsReachTheScriptAndTheirVarResultsComeBack)
{
    ASSERT_EQ(run(R"(
procedure Command(Sender: TObject; Params: array of Variant);
begin
  Print(TPlayer(Sender).Nickname + ' ' + VarToStr(Params[0]) + ' ' + IntToStr(Length(Params)));
end;
procedure Check(Sender: TObject; var canStart: Boolean);
begin
  canStart := TConfigSection(Sender)['bet'] < 100;
end;
procedure Config(Sender: TObject; var Config: Cardinal);
begin
  Config := Config + 10;
end;
procedure BeforeStart(Sender: TObject; countPlayers: Integer; var canStart: Boolean);
begin
  canStart := countPlayers div 0 = 1;
end;
procedure Out(Senders: array of Variant);
begin
  Print('out ' + TPlayer(Senders[1]).Nickname);
end;
procedure Status(Sender: TObject);
begin
  Print('status ' + IntToStr(TGame(Sender).Status));
end;
begin
  game.onCommand := @Command;
  game.onCheckConfig := @Check;
  game.onConfig := @Config;
  game.onBeforeStart := @BeforeStart;
  game.onPlayersOut := @Out;
  game.onStatus := @Status;
end.)"), "");
    // Command prints the sender's nickname, Params[0] and the count of parameters: "Bob move 2".
    game.OnCommand(*game.GetPlayer(1), {Value("move"), Value(std::int32_t{4})});
    bool canStart = true;
    // Bet 0 is below 100, so the handler allows the start; at 500 it refuses.
    game.OnCheckConfig(game.Config(), canStart);
    EXPECT_TRUE(canStart);
    game.Config().SetParam("bet", std::int32_t{500});
    game.OnCheckConfig(game.Config(), canStart);
    EXPECT_FALSE(canStart);
    std::uint32_t number = 5;
    // The var result comes back through the reference: 5 + 10 gives 15.
    game.OnConfig(game.Config(), number);
    EXPECT_EQ(number, 15u);
    canStart = true;
    // The handler divides by zero, so it never assigns; canStart still ends false and one error is
    // reported.
    game.onBeforeStart(game.Config(), 2, canStart);
    EXPECT_FALSE(canStart) << "a failing veto refuses";
    ASSERT_EQ(reports.size(), 1u);
    // Cleared so the final check shows that the remaining events raise no error.
    reports.clear();
    // Out prints Senders[1], the second entry, so it is Anna, not Bob.
    game.onPlayersOut({game.GetPlayer(1), game.GetPlayer(2)});
    // Setting the status fires onStatus, which reads it back as 3.
    game.SetStatus(3);
    EXPECT_EQ(printed, (std::vector<std::string>{"Bob move 2", "out Anna", "status 3"}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(TableGameScript, ScriptErrorsNameTheMember)
{
    // A third seat with no name or id, seat 1 marked as a bot, and a manager number for the script
    // to try to change.
    seat(3);
    game.GetPlayer(1)->SetParam("virtual", true);
    owner.manager = 3;
    ASSERT_EQ(run(R"(
begin
  game.SendCommand(sc_to_all, []);
  game.SendCommand(sc_to_all, ['__setplayer']);
  game.SendCommand(sc_to_all, ['s:__setplayer']);
  game.SendCommand(sc_to_all, ['_']);
  Print(game.Players[1].Private.Name);
  Print(game.Players[2].Private.Name);
  game.Players[3].Private;
  game.Manager := nil;
  game.PlayersOut([game.Players[1]], [1]);
end.)"), "");
    // A bot's Private reads as "v__" and the own seat's as "r__"; seat 3's is refused.
    EXPECT_EQ(printed, (std::vector<std::string>{"v__", "r__"})) << "a bot's part and the own part";
    // run returned "", so each refused member is reported and the main block still goes on to its
    // next statement; only "_", which is not "__", passes and is sent.
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "TGame.SENDCOMMAND: TGame.SendCommand: no parameters!",
                           "TGame.SENDCOMMAND: TGame.sendCommand: '__' - invalid beginning of name for parameter 1!",
                           "TGame.SENDCOMMAND: TGame.sendCommand: '__' - invalid beginning of name for parameter 1!",
                           "TGame.PRIVATE: Insufficient rights",
                           "TGame.set.MANAGER: Property is readonly: TPlayer.manager",
                           "TGame.PLAYERSOUT: TPlayer.out: not enough rights!",
                       }));
    EXPECT_EQ(table.calls, (std::vector<std::string>{"command * _"}));
}

TEST_F(TableGameScript, SwitchedOffMembersDoNotCompile)
{
    // Each use must fail to compile with its switch off and compile and run with all three on.
    struct {
        const char* use;
        TableGameSwitches switches;
    } cases[] = {
        {"game.Players[1].Out(1);", {.playersOut = false}},
        {"game.PlayersOut([game.Players[1]], [1]);", {.playersOut = false}},
        {"game.Over;", {.gameOver = false}},
        {"game.cardTable := nil;", {.cardTable = false}},
        {"game.Players[1].Cards;", {.cardTable = false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use);
        const std::string source = std::string("begin ") + c.use + " end.";
        // The same script object is reused, so it is cleared before each run.
        script.clear();
        EXPECT_NE(run(source, c.switches), "");
        TableGameSwitches on{.playersOut = true, .gameOver = true, .cardTable = true};
        script.clear();
        EXPECT_EQ(run(source, on), "");
    }
}

TEST_F(TableGameScript, HandlesOfAFreedSeatOrGameReadAsFreed)
{
    ASSERT_EQ(run(R"(
var p: TPlayer;
procedure Later(Sender: TObject);
begin
  Print(p.Nickname);
end;
procedure Title(Sender: TObject);
begin
  Print(game.Title);
end;
begin
  p := game.Players[2];
  game.onOver := @Later;
  game.onStart := @Title;
end.)"), "");
    // Resetting the game frees its seats, so the script's p now points at a freed seat.
    game.Reset();
    // Later reads p.Nickname and reports the freed seat instead of printing.
    game.OnOver(game);
    // Releasing detaches the game's events from the script.
    api->release();
    EXPECT_FALSE(game.OnStart) << "the game's events no longer reach the script";
    engine::Variant sender = engine::Variant::nil();
    // Calling the handler straight into the script still reaches game, which now reads as freed
    // too.
    EXPECT_FALSE(script.callProcedure("Title", std::span<engine::Variant>(&sender, 1)));
    reports.push_back(script.errorMessage());
    EXPECT_TRUE(printed.empty());
    ASSERT_EQ(reports.size(), 2u);
    for (const std::string& report : reports)
        EXPECT_NE(report.find("freed"), std::string::npos) << report;
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// The table's parts go in after the base API of an interface and live as long
// as that API: once it is gone, the game's events reach no script.
struct TableGameInInterface : ::testing::Test, InterfaceWorld {
    FakeGameOwner owner;
    TGame game{owner, "tgam_chess"};
    FakeTableHost table;
    engine::TfsScript script;

    void SetUp() override { setUpWorld(nullptr); }
    void TearDown() override { tearDownWorld(); }
};

TEST_F(TableGameInInterface, RegisteredAfterTheBaseAndReleasedWithIt)
{
    // The base API is registered part by part, self last, before the table's parts go in.
    auto api = std::make_unique<InterfaceApi>(*main, script, nullptr, nullptr, nullptr, nullptr);
    api->registerTypes();
    api->registerServices();
    api->registerControls();
    api->registerMenusAndRoster();
    const engine::ObjectAnchor panel(&table, "TSelf");
    api->bindings().object("self", panel.value());
    api->registerSelf();
    TableGameApi::registerInto(*api, game, table, {});
    script.setLines(R"(
procedure Command(Sender: TObject; Params: array of Variant);
begin
  game.SendCommand(sc_to_viewers, Params);
end;
begin
  game.onCommand := @Command;
  self.GoToChat;
end.)");
    ASSERT_TRUE(script.build() && script.execute()) << script.errorMessage();
    // One seat, so GetPlayer(1) exists for the command below.
    game.MainSection().SetParam("realCountPlayers", std::int32_t{1});
    game.MainSection().SetParam("countPlayers", std::int32_t{1});
    game.OnCommand(*game.GetPlayer(1), {Value("hello")});
    // "chat" comes from the main block, then the command from seat 1 is passed on to the viewers
    // as "v".
    EXPECT_EQ(table.calls, (std::vector<std::string>{"chat", "command v hello"}));
    // Destroying the base API alone is enough to detach the game's events.
    api.reset();
    EXPECT_FALSE(game.OnCommand);
}

} // namespace
} // namespace qv::test
