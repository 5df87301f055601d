// The local service's table game "Stones" as two players' clients run it: the
// package's own script on the table-game API, one copy per seat, the table's
// part played by the test (the settings and the state go from one copy to the
// other as configuration texts, the moves as commands to both, as the service
// relays them). Settings, start, fair and unfair moves, the last stone and the
// game's end.
#include "local_service.h"
#include "support/qt_scratch_dir.h"

#include "core/funcs_values.h"
#include "engine/script.h"
#include "fakes/game_owner_fake.h"
#include "games/api/table_game_api.h"
#include "scripthost/api/api_registrar.h"
#include "scripthost/api/config_api.h"
#include "scripthost/api/functions_api.h"

#include <gtest/gtest.h>

#include <deque>

using namespace qv;
using namespace qv::test;
using engine::HostCall;
using engine::Variant;

namespace {

struct NoTableHost : ITableScriptHost {
    std::vector<std::string> commands;
    std::int32_t serverId() const override { return 1; }
    bool online() const override { return true; }
    void nextTab() override { }
    void prevTab() override { }
    void goToGame() override { }
    void goToChat() override { }
    void startOrStopRecordVoiceMessage() override { }
    bool sendCommand(const std::string& recipients, const std::vector<Value>& params) override
    {
        std::string call = recipients;
        for (const Value& p : params)
            call += " " + VarToText(p);
        commands.push_back(call);
        return true;
    }
};

// A control as the script sees it: only what the game page sets.
struct StubControl {
    std::string caption;
    bool visible = true, enabled = true;
    std::int64_t tag = 0;
    engine::ObjectAnchor anchor;
    explicit StubControl(const std::string& cls)
        : anchor(this, cls)
    { }
};

// One player's client: the game, the script and the few interface members the
// game page uses.
struct Seat {
    FakeGameOwner owner;
    qv::test::QtScratchDir dir;
    TGame game{owner, "tgam_stones"};
    NoTableHost table;
    TConfigManager app{"app"};
    ConfigApi config{&app};
    TableGameApi api{game, table, config, TableGameSwitches{false, true, false}};
    engine::TfsScript script;
    std::deque<StubControl> controls;
    std::vector<std::string> reports;
    engine::ObjectAnchor selfAnchor{&table, "TSelf"}, langAnchor{&table, "TLang"}, speechAnchor{&table, "TSpeech"};

    Seat(std::uint32_t ownId, std::uint32_t managerId)
    {
        owner.ownId = ownId;
        owner.manager = managerId;
        game.SetConfigFolder(dir.path().toStdString());
    }

    ApiBindings stubs()
    {
        ApiBindings b;
        const auto create = [this](const char* cls) {
            return [this, cls](HostCall&) { return controls.emplace_back(cls).anchor.value(); };
        };
        for (const char* cls : {"TLabel", "TButton", "TPanel"})
            b.method(cls, "Create", create(cls));
        const auto control = [](HostCall& c) { return static_cast<StubControl*>(c.instance); };
        b.property(
            "TControl", "Caption", [control](HostCall& c) { return Variant(control(c)->caption); },
            [control](HostCall& c) { return control(c)->caption = c.args[0].toString(), Variant(); });
        b.property(
            "TControl", "Visible", [control](HostCall& c) { return Variant(control(c)->visible); },
            [control](HostCall& c) { return control(c)->visible = c.args[0].toBool(), Variant(); });
        b.property(
            "TControl", "Enabled", [control](HostCall& c) { return Variant(control(c)->enabled); },
            [control](HostCall& c) { return control(c)->enabled = c.args[0].toBool(), Variant(); });
        b.property(
            "TControl", "Tag", [control](HostCall& c) { return Variant(control(c)->tag); },
            [control](HostCall& c) { return control(c)->tag = c.args[0].toInt(), Variant(); });
        b.method("TLang", "get", [](HostCall& c) { return Variant(c.args[0].toString()); });
        b.method("TSpeech", "Text",
                 [this](HostCall& c) { return owner.spoken.push_back(c.args[0].toString()), Variant(); });
        b.property(
            "TSelf", "Title", [](HostCall&) { return Variant(std::string()); }, [](HostCall&) { return Variant(); });
        b.method("TSelf", "Init", [](HostCall&) { return Variant(); });
        b.object("self", selfAnchor.value());
        b.object("Lang", langAnchor.value());
        b.object("Speech", speechAnchor.value());
        return b;
    }

    // Builds and runs the package's script; its error, or empty.
    std::string run()
    {
        ApiRegistrar registrar(script, [this](const std::string& place, const std::string& message) {
            reports.push_back(place + ": " + message);
        });
        ApiBindings b = stubs();
        FunctionsApi(FunctionPorts{}).bind(b);
        config.bind(b);
        api.bind(b);
        for (const char* part : {"types", "functions", "userinfo", "config", "controls", "lang", "speech", "self"})
            registrar.registerPart(part, b);
        for (std::string_view part : TableGameApi::Parts)
            registrar.registerPart(part, b);
        script.setOnError([this](engine::TfsScript& s) { reports.push_back("script: " + s.errorMessage()); });
        script.setLines(readTextFile(QV_LOCALSERVICE_DIR "/packages/tgam_stones/main.pas"));
        if (!script.build() || !script.execute())
            return script.errorMessage();
        // What the table does once the script ran: the settings are registered.
        if (game.onRegisterConfigParams)
            game.onRegisterConfigParams(game.Config());
        return {};
    }

    std::int64_t pile()
    {
        const TConfigParam* param = game.Sections("heap").FindParam("pile");
        EXPECT_NE(param, nullptr) << (reports.empty() ? "no report" : reports.front());
        return param ? param->AsInt() : -1;
    }
    std::uint32_t active() { return std::get<std::uint32_t>(game.MainSection().GetParam("ActivePlayerIndex")); }
    bool said(const std::string& text)
    {
        return std::find(owner.spoken.begin(), owner.spoken.end(), text) != owner.spoken.end();
    }
};

class StonesGame : public ::testing::Test {
protected:
    Seat alice{101, 101}, bob{102, 101};

    void SetUp() override
    {
        ASSERT_EQ(alice.run(), "");
        ASSERT_EQ(bob.run(), "");
    }

    // The manager's settings and seats travel to the other client as text.
    void replicate(Seat& from, Seat& to, bool onlyChanged)
    {
        const std::string text = from.game.Serialize(onlyChanged);
        ASSERT_FALSE(text.empty());
        ASSERT_TRUE(to.game.Deserialize(text)) << text;
    }

    // The manager seats both and starts; the other client takes the start text
    // and the service's mark that the game runs.
    void start()
    {
        TConfigSection& main = alice.game.MainSection();
        main.SetParam("realCountPlayers", std::int32_t{2});
        main.SetParam("countPlayers", std::int32_t{2});
        const std::pair<const char*, std::uint32_t> seats[] = {{"alice", 101}, {"bob", 102}};
        for (int i = 1; i <= 2; ++i) {
            TPlayer* seat = alice.game.GetPlayer(i);
            seat->SetParam("username", std::string(seats[i - 1].first));
            seat->SetParam("nickName", std::string(i == 1 ? "Alice" : "Bob"));
            seat->SetParam("id", seats[i - 1].second);
        }
        alice.game.OnStart(alice.game);
        replicate(alice, bob, false);
        for (Seat* seat : {&alice, &bob})
            ASSERT_TRUE(seat->game.Deserialize("{tgam_stones,[{m__,[{started,true},{ready,true}]}]}."));
        bob.game.OnStart(bob.game);
    }

    // A command to everybody reaches both clients, the sender's own too.
    void take(int seat, int count)
    {
        for (Seat* client : {&alice, &bob})
            client->game.OnCommand(*client->game.GetPlayer(seat), {Value("take"), Value(std::int32_t{count})});
    }
};

} // namespace

TEST_F(StonesGame, TheSettingsAreTheManagersAndAreChecked)
{
    alice.game.Config().SetParam("stones", std::int32_t{7});
    replicate(alice, bob, true);
    EXPECT_EQ(bob.game.Config().FindParam("stones")->AsInt(), 7);

    bool canStart = true;
    alice.game.OnCheckConfig(alice.game.Config(), canStart);
    EXPECT_TRUE(canStart);
    for (const auto& [stones, most] : {std::pair{4, 3}, std::pair{51, 3}, std::pair{20, 1}, std::pair{20, 6}}) {
        alice.game.Config().SetParam("stones", std::int32_t{stones});
        alice.game.Config().SetParam("max_take", std::int32_t{most});
        alice.game.OnCheckConfig(alice.game.Config(), canStart);
        EXPECT_FALSE(canStart) << stones << " " << most;
    }
    EXPECT_TRUE(alice.said("stones_bad_settings"));
    EXPECT_TRUE(alice.reports.empty()) << alice.reports.front();
}

TEST_F(StonesGame, TwoPlayersTakeTurnsUntilTheLastStoneEndsTheGame)
{
    alice.game.Config().SetParam("stones", std::int32_t{7});
    replicate(alice, bob, true);
    start();
    for (Seat* seat : {&alice, &bob}) {
        EXPECT_EQ(seat->pile(), 7);
        EXPECT_EQ(seat->active(), 1u);
    }
    EXPECT_TRUE(bob.said("stones_starts 7"));

    // A button sends the move to everybody.
    // The second "take" button (after the two labels and the row) sends "take 2" to everybody.
    Variant aliceButton[] = {alice.controls.at(4).anchor.value()};
    alice.script.callProcedure("TakeClicked", aliceButton);
    EXPECT_EQ(alice.table.commands, std::vector<std::string>{"* take 2"}) << "a button of the active player";
    Variant bobButton[] = {bob.controls.at(4).anchor.value()};
    bob.script.callProcedure("TakeClicked", bobButton);
    EXPECT_TRUE(bob.table.commands.empty()) << "a move out of turn was sent";

    take(1, 3);
    for (Seat* seat : {&alice, &bob}) {
        EXPECT_EQ(seat->pile(), 4);
        EXPECT_EQ(seat->active(), 2u);
        EXPECT_EQ(seat->owner.status, "Alice stones_takes 3. stones_pile: 4");
    }
    // The mover's focus reads the pile when her buttons go off: her line leaves it out.
    EXPECT_TRUE(alice.said("Alice stones_takes 3.")) << ::testing::PrintToString(alice.owner.spoken);
    EXPECT_FALSE(alice.said("Alice stones_takes 3. stones_pile: 4"));
    EXPECT_TRUE(bob.said("Alice stones_takes 3. stones_pile: 4")) << ::testing::PrintToString(bob.owner.spoken);
    EXPECT_EQ(alice.owner.sent, std::vector<std::string>{"config"}) << "the mover saves the new state";
    EXPECT_TRUE(bob.owner.sent.empty());

    // Unfair moves change nothing: out of turn, too many, none.
    take(1, 1);
    take(2, 4);
    take(2, 0);
    EXPECT_EQ(alice.pile(), 4);
    EXPECT_EQ(bob.pile(), 4);

    take(2, 3);
    take(1, 1);
    for (Seat* seat : {&alice, &bob}) {
        EXPECT_EQ(seat->pile(), 0);
        EXPECT_EQ(seat->game.Sections("heap").FindParam("winner")->AsString(), "alice");
    }
    EXPECT_EQ(alice.owner.sent.back(), "over") << "the last stone ends the game";

    // The service's mark that the game is over reaches both.
    for (Seat* seat : {&alice, &bob}) {
        ASSERT_TRUE(seat->game.Deserialize("{tgam_stones,[{m__,[{stopped,true}]}]}."));
        EXPECT_TRUE(seat->said("Alice stones_wins")) << "the winner is announced";
        EXPECT_TRUE(seat->reports.empty()) << seat->reports.front();
    }
}

TEST_F(StonesGame, TheFirstPlayerIsToldTheTurnAndOnlyASeatSeenLeavingComesBack)
{
    start();
    const auto count = [](const Seat& seat, const std::string& text) {
        return std::count(seat.owner.spoken.begin(), seat.owner.spoken.end(), text);
    };
    EXPECT_EQ(count(alice, "stones_your_turn"), 1) << ::testing::PrintToString(alice.owner.spoken);
    EXPECT_EQ(count(bob, "stones_your_turn"), 0);

    // The users at the table are listed: nobody came back, so nobody is said to.
    for (Seat* seat : {&alice, &bob}) {
        seat->game.PlayerConnected(101);
        seat->game.PlayerConnected(102);
    }
    EXPECT_EQ(count(alice, "Bob stones_player_back") + count(bob, "Alice stones_player_back"), 0)
        << ::testing::PrintToString(alice.owner.spoken);

    // bob's connection goes and comes back.
    alice.game.PlayerDisconnected(102);
    alice.game.PlayerConnected(102);
    EXPECT_EQ(count(alice, "Bob stones_player_gone"), 1);
    EXPECT_EQ(count(alice, "Bob stones_player_back"), 1);

    // bob gives up: the service says so before he leaves, then ends the game with alice's win.
    ASSERT_TRUE(alice.game.Deserialize("{tgam_stones,[{p__2,[{giveup,true}]}]}."));
    alice.game.PlayerDisconnected(102);
    ASSERT_TRUE(alice.game.Deserialize("{tgam_stones,[{p__1,[{win,1}]}]}."));
    ASSERT_TRUE(alice.game.Deserialize("{tgam_stones,[{m__,[{stopped,true}]}]}."));
    EXPECT_EQ(count(alice, "Bob stones_player_gone"), 1) << "a player who gave up is waited for";
    EXPECT_TRUE(alice.said("Alice stones_wins")) << ::testing::PrintToString(alice.owner.spoken);

    // After the game's end nobody is waited for.
    ASSERT_TRUE(bob.game.Deserialize("{tgam_stones,[{m__,[{stopped,true}]}]}."));
    bob.game.PlayerDisconnected(101);
    EXPECT_EQ(count(bob, "Alice stones_player_gone"), 0) << ::testing::PrintToString(bob.owner.spoken);
    for (Seat* seat : {&alice, &bob})
        EXPECT_TRUE(seat->reports.empty()) << seat->reports.front();
}

// Three seats: bob gives up on his turn, and the game goes on with carol's.
TEST_F(StonesGame, AGameGivenUpByOneOfThreeGoesOnWithTheNextSeat)
{
    Seat carol{103, 101};
    ASSERT_EQ(carol.run(), "");
    Seat* clients[] = {&alice, &bob, &carol};
    for (Seat* client : clients)
        client->game.MinCountPlayers = 2;
    TConfigSection& main = alice.game.MainSection();
    main.SetParam("realCountPlayers", std::int32_t{3});
    main.SetParam("countPlayers", std::int32_t{3});
    const std::tuple<const char*, const char*, std::uint32_t> seats[] = {
        {"alice", "Alice", 101}, {"bob", "Bob", 102}, {"carol", "Carol", 103}};
    for (int i = 1; i <= 3; ++i) {
        TPlayer* seat = alice.game.GetPlayer(i);
        seat->SetParam("username", std::string(std::get<0>(seats[i - 1])));
        seat->SetParam("nickName", std::string(std::get<1>(seats[i - 1])));
        seat->SetParam("id", std::get<2>(seats[i - 1]));
    }
    alice.game.OnStart(alice.game);
    replicate(alice, bob, false);
    replicate(alice, carol, false);
    for (Seat* client : clients)
        ASSERT_TRUE(client->game.Deserialize("{tgam_stones,[{m__,[{started,true},{ready,true}]}]}."));
    bob.game.OnStart(bob.game);
    carol.game.OnStart(carol.game);
    for (Seat* client : clients)
        client->game.OnCommand(*client->game.GetPlayer(1), {Value("take"), Value(std::int32_t{2})});
    ASSERT_EQ(carol.active(), 2u);

    // The service's word that bob gave up: carol's client takes the turn and saves it.
    for (Seat* client : clients)
        ASSERT_TRUE(client->game.Deserialize("{tgam_stones,[{p__2,[{giveup,true},{Enabled,false}]}]}."));
    EXPECT_EQ(carol.active(), 3u);
    EXPECT_EQ(carol.owner.sent, std::vector<std::string>{"config"});
    EXPECT_TRUE(carol.said("stones_your_turn"));
    EXPECT_TRUE(alice.owner.sent.size() <= 1u && bob.owner.sent.empty()) << "another client passed the turn";

    // The last stone still wins, whoever gave up before.
    for (Seat* client : {&alice, &bob})
        ASSERT_TRUE(client->game.Deserialize("{tgam_stones,[{m__,[{ActivePlayerIndex,3}]}]}."));
    for (Seat* client : clients)
        ASSERT_TRUE(client->game.Deserialize("{tgam_stones,[{heap,[{pile,1}]}]}."));
    for (Seat* client : clients)
        client->game.OnCommand(*client->game.GetPlayer(3), {Value("take"), Value(std::int32_t{1})});
    for (Seat* client : clients) {
        ASSERT_TRUE(client->game.Deserialize("{tgam_stones,[{m__,[{stopped,true}]}]}."));
        EXPECT_TRUE(client->said("Carol stones_wins")) << ::testing::PrintToString(client->owner.spoken);
        EXPECT_FALSE(client->said("Alice stones_wins"));
        EXPECT_TRUE(client->reports.empty()) << client->reports.front();
    }
}
