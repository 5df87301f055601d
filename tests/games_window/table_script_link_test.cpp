// A game's script at a real table between two simulated seats: it reads and
// sets the game, receives a command from a seat, and hears who joins and whose
// turn it is (the table itself says no turn); the package's "main.ini" decides which members it may use.
#include "games/core/table_world.h"
#include "support/qt_scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qv {
namespace {

using test::FakeTableService;
using test::TableSeat;

// A package of one script file and a settings file, as the service sends it.
std::string Package(const std::string& script, const std::string& ini)
{
    const auto lines = [](const std::string& text) {
        return std::to_string(std::count(text.begin(), text.end(), '\n'));
    };
    return "[INTERF_BEGIN]\r\nmain.pas=" + lines(script) + "\r\n" + script + "main.ini=" + lines(ini) + "\r\n" + ini;
}

const std::string GameScript = R"(procedure Command(Sender: TObject; Params: array of Variant);
begin
  game.StatusBar := TPlayer(Sender).Username + ' ' + VarToStr(Params[0]) + ' at ' + IntToStr(self.getServerID);
end;
procedure Turn(Sender: TObject);
begin
  game.StatusBar := 'turn of ' + TPlayer(Sender).Nickname;
end;
begin
  game.onCommand := @Command;
  game.onActivePlayerChanged := @Turn;
end.
)";

const std::string TwoSeats = "{tgam_chess,[{m__,[{realCountPlayers,2},{countPlayers,2}]},"
                             "{p__1,[{id,1},{username,\"alice\"},{nickName,\"Alice\"}]},"
                             "{p__2,[{id,2},{username,\"bob\"},{nickName,\"Bob\"}]}]}.";

struct ScriptAtTable : ::testing::Test {
    test::QtScratchDir dir;
    TableSeat alice{"alice", 1}, bob{"bob", 2};
    FakeTableService service;

    void SetUp() override
    {
        const std::string root = dir.path().toStdString();
        Dirs.Data = root + "/data";
        Dirs.Temp = root + "/temp";
        Dirs.Cache = root + "/data/cache";
        Dirs.Developer = root + "/data/developer";
        std::filesystem::create_directories(Dirs.Temp);
        for (TableSeat* s : {&alice, &bob}) {
            s->host.factory.realEngine = true;
            service.join(*s);
        }
    }
    void TearDown() override { Dirs = TDirs{}; }

    TTableGameInterf& open(TableSeat& seat, std::vector<std::string> params)
    {
        TTableGameInterf& t = seat.open("chess", std::move(params));
        service.settle();
        return t;
    }
};

// The table closes, but the user still gets the error: it is the main
// interface's message now, so it is not freed with the table.
TEST_F(ScriptAtTable, AMainBlockThatFailsIsShownAndTheTableCloses)
{
    service.package = Package("begin\n  raise Exception.Create('broken');\nend.\n", "[init]\r\n");
    alice.open("chess", {"new"});
    service.settle();
    EXPECT_EQ(alice.table(), nullptr) << "freed by the pump";
    const auto& messages = alice.host.windows.messages;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.starts_with("InterfaceRun: Main Unit\rbroken\r")) << messages[0].text;
    EXPECT_EQ(messages[0].owner, alice.main);
    EXPECT_EQ(messages[0].type, TMessageType::mtError);
}

TEST_F(ScriptAtTable, TheScriptSetsTheGameFromACommandAndThePlayerHearsTheTable)
{
    service.package = Package(GameScript, "[init]\r\n");
    TTableGameInterf& a = open(alice, {"new"});
    ASSERT_TRUE(a.initialized());
    a.ConfigOkClick(false);
    service.settle();
    TTableGameInterf& b = open(bob, {"open", "42"});
    ASSERT_TRUE(b.initialized());
    const auto& aliceSpoken = alice.host.speech.spoken;
    EXPECT_NE(std::find(aliceSpoken.begin(), aliceSpoken.end(), "bob <_app_user_joins>"), aliceSpoken.end())
        << "Alice hears Bob sit down: " << ::testing::PrintToString(aliceSpoken);

    for (TableSeat* s : {&alice, &bob})
        s->push("tgam_changeconf=42\r\n" + TwoSeats);
    service.settle(3);
    ASSERT_TRUE(a.SendCommand("*", {std::string("e2e4")}));
    service.settle(3);
    EXPECT_EQ(b.statusBar(), "alice e2e4 at 42");
    EXPECT_EQ(a.statusBar(), "alice e2e4 at 42") << "the sender hears its own command back";

    const std::size_t aliceHeard = alice.host.speech.spoken.size(), bobHeard = bob.host.speech.spoken.size();
    for (TableSeat* s : {&alice, &bob})
        s->push("tgam_changeconf=42\r\n{tgam_chess,[{m__,[{started,true},{ActivePlayerIndex,2}]}]}.");
    service.settle(3);
    const auto heard = [](const TableSeat& seat, std::size_t from) {
        return std::vector<std::string>(seat.host.speech.spoken.begin() + static_cast<std::ptrdiff_t>(from),
                                        seat.host.speech.spoken.end());
    };
    // The turn and the start are the game's to announce: the table says only its page.
    EXPECT_EQ(heard(bob, bobHeard), std::vector<std::string>{"<_app_game>"});
    EXPECT_EQ(heard(alice, aliceHeard), std::vector<std::string>{"<_app_game>"});
    EXPECT_EQ(a.statusBar(), "turn of Bob") << "the script hears the turn";
    EXPECT_TRUE(alice.host.windows.messages.empty());
}

TEST_F(ScriptAtTable, MembersTheSettingsFileSwitchesOffDoNotCompile)
{
    service.package = Package("begin\r\n  game.Players[1].Out(1);\r\nend.\r\n", "[init]\r\nplayers_out_allow=0\r\n");
    open(alice, {"new"});
    ASSERT_FALSE(alice.host.windows.messages.empty());
    EXPECT_NE(alice.host.windows.messages.front().text.find("Out"), std::string::npos)
        << alice.host.windows.messages.front().text;
}

} // namespace
} // namespace qv
