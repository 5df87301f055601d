// Game tables between simulated clients: opening a table, settings replicated
// from the manager to the others, events queued and replayed in order, the
// manager's role handed over, a game started and ended with its pause, and
// every malformed reply or push refused without harm.
#include "support/qt_scratch_dir.h"
#include "table_world.h"

#include "core/funcs_values.h"
#include "scripthost/api/script_services.h"
#include "scripthost/drawing/tick_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace qv {
namespace {

using test::FakeTableService;
using test::RecordingViews;
using test::TableSeat;
using test::waitUntil;

constexpr std::uint32_t AliceId = 1, BobId = 2, CarolId = 3;

// Every table registers one setting of its own, as a game script would.
void registerSpeed(TTableGameInterf& t)
{
    t.Game->onRegisterConfigParams = [](TConfigSection& s) { s.RegisterRemoteParam("speed", cpInt, 1); };
}

std::int32_t speedOf(TTableGameInterf& t)
{
    const TConfigParam* p = t.Game->Config().FindParam("speed");
    return p ? p->AsInt() : -1;
}

std::string config(const std::string& sections)
{
    return "{tgam_chess,[" + sections + "]}.";
}

struct TableWorld : ::testing::Test {
    test::QtScratchDir dir;
    TableSeat alice{"alice", AliceId}, bob{"bob", BobId};
    FakeTableService service;

    void SetUp() override
    {
        test::UseScratchDirs(dir.path().toStdString());
        service.join(alice);
        service.join(bob);
    }
    void TearDown() override { Dirs = TDirs{}; }

    // Alice opens a new table and confirms her settings; Bob joins it.
    TTableGameInterf& aliceCreates(RecordingViews** views = nullptr)
    {
        RecordingViews* made = nullptr;
        TTableGameInterf& t = alice.open("chess", {"new"}, test::RecordViews(views ? *views : made));
        registerSpeed(t);
        service.settle();
        EXPECT_TRUE(t.initialized());
        t.Game->Config().SetParam("speed", 3);
        t.ConfigOkClick(false);
        service.settle();
        return t;
    }
    TTableGameInterf& bobJoins()
    {
        TTableGameInterf& t = bob.open("chess", {"open", "42"});
        registerSpeed(t);
        service.settle();
        return t;
    }
};

TEST_F(TableWorld, ANewTableMakesItsCreatorManagerAndWaits)
{
    RecordingViews* views = nullptr;
    TTableGameInterf& t = aliceCreates(&views);
    EXPECT_EQ(t.ServerID, FakeTableService::ServerId);
    EXPECT_TRUE(t.IsManager);
    EXPECT_EQ(t.ManagerID, AliceId);
    EXPECT_EQ(t.title(), "Chess");
    ASSERT_NE(views, nullptr);
    EXPECT_EQ(views->settingsPages, 1);
    EXPECT_TRUE(t.SettingsConfirmed);
    EXPECT_EQ(t.ServerMode, gsmWaiting);
    EXPECT_EQ(service.actionsOf("alice"), (std::vector<std::string>{"get", "saveconf", "tgsm"}));
    // The creator sits at the table as a player; the request said so.
    ASSERT_NE(t.myTableUser(), nullptr);
    EXPECT_FALSE(t.myTableUser()->ViewerOnly());
    TUserInfo sent("en");
    ASSERT_TRUE(sent.LoadFromString(service.log.front().second.params.front()));
    EXPECT_FALSE(sent.ViewerOnly());
}

TEST_F(TableWorld, SettingsReachTheSeatThatJoinsAndLaterChanges)
{
    TTableGameInterf& a = aliceCreates();
    TTableGameInterf& b = bobJoins();
    ASSERT_TRUE(b.initialized());
    EXPECT_EQ(speedOf(b), 3);
    EXPECT_FALSE(b.IsManager);
    EXPECT_EQ(b.ManagerID, AliceId);
    EXPECT_NE(a.FindUser(BobId), nullptr); // Alice saw Bob come
    EXPECT_TRUE(a.FindUser(BobId)->ViewerOnly());

    a.Game->Config().SetParam("speed", 5);
    a.Game->Save();
    service.settle();
    EXPECT_EQ(speedOf(b), 5);
}

TEST_F(TableWorld, OpenRepliesThatFailTheirChecksCloseTheTable)
{
    struct Case {
        const char* reply;
        bool errorBox;
    };
    for (const Case& c : {Case{"0|The table is full", true}, Case{"42|server-removed|x", true}, Case{"42", false},
                          Case{"   ", false}}) {
        service.answers["get"] = c.reply;
        TTableGameInterf& t = alice.open("chess", {"new"});
        alice.request->SyncStep();
        service.serve();
        EXPECT_EQ(alice.host.windows.messages.size(), c.errorBox ? 1u : 0u) << c.reply;
        if (c.errorBox) {
            EXPECT_EQ(t.ServerID, 0) << c.reply;
            alice.host.windows.messages.front().result(0);
        }
        service.settle(5);
        EXPECT_EQ(alice.table(), nullptr) << c.reply;
        alice.host.windows.messages.clear();
    }
    // A table that never had a server says nothing to the server when it goes.
    for (const auto& [who, r] : service.log)
        EXPECT_NE(r.action, "goout");
}

TEST_F(TableWorld, CommandRepliesThatFailTheirChecksCloseTheTable)
{
    struct Case {
        const char* reply;
        bool closes;
    };
    for (const Case& c :
         {Case{"ok=42", false}, Case{"ok=7", true}, Case{"ok", true}, Case{"no=42", true}, Case{"xx=42", true}}) {
        TTableGameInterf& t = alice.open("chess", {"new"});
        registerSpeed(t);
        service.settle();
        ASSERT_TRUE(t.initialized()) << c.reply;
        service.answers["changeuser"] = c.reply;
        t.myTableUser()->SetAway(true); // the own record changed: "changeuser"
        service.settle(5);
        EXPECT_EQ(alice.table() == nullptr, c.closes) << c.reply;
        if (alice.table())
            alice.list.free(alice.table());
    }
}

TEST_F(TableWorld, ARefusedSettingKeepsItsBarsAndIsApplied)
{
    TTableGameInterf& a = aliceCreates();
    int errors = 0;
    a.Game->OnError = [&](TGame&) { ++errors; };
    a.Game->Config().RegisterRemoteParam("name", cpStr, std::string());
    service.answers["saveconf"] = "no=42|refused|" + config("{i__,[{name,\"a|b\"}]}");
    a.Game->Save();
    service.settle(5);
    EXPECT_EQ(a.Game->Config().GetParam("name"), TConfigValue(std::string("a|b")));
    EXPECT_EQ(errors, 1);
    EXPECT_NE(alice.table(), nullptr);
}

TEST_F(TableWorld, AFailingSettingsCheckRefusesTheSettings)
{
    TTableGameInterf& t = alice.open("chess", {"new"});
    registerSpeed(t);
    service.settle();
    ASSERT_TRUE(t.initialized());
    t.Game->OnCheckConfig = [](TConfigSection&, bool&) { throw std::runtime_error("script error"); };
    t.ConfigOkClick(false);
    service.settle(3);
    EXPECT_FALSE(t.SettingsConfirmed);
    EXPECT_EQ(service.actionsOf("alice"), std::vector<std::string>{"get"});
}

TEST_F(TableWorld, LineBreaksInATextNeverShiftTheRequestFields)
{
    TTableGameInterf& a = aliceCreates();
    ASSERT_TRUE(a.SendCommand("*", {std::string("move"), std::string("a\r\nb\nc")}));
    service.settle(3);
    const auto& r = service.log.back().second;
    ASSERT_EQ(r.action, "sendcmd");
    EXPECT_EQ(r.params, (std::vector<std::string>{"42", "*", "s:move", "s:a  b c"}));
}

TEST_F(TableWorld, EventsWaitWhileTheTableOpensAndReplayInOrderOnePerCycle)
{
    aliceCreates();
    TTableGameInterf& b = bob.open("chess", {"open", "42"});
    registerSpeed(b);
    std::vector<std::vector<Value>> commands;
    b.Game->OnCommand = [&](TPlayer&, const std::vector<Value>& v) { commands.push_back(v); };
    bob.request->SyncStep();
    service.serve(); // the open reply is in: the table knows its server, but has not run yet
    ASSERT_EQ(b.ServerID, FakeTableService::ServerId);
    ASSERT_FALSE(b.initialized());
    bob.push("tgam_changeconf=42\r\n" + config("{i__,[{speed,7}]}"));
    bob.push("msgtxt=42/alice/\r\nhello | there");
    bob.push("tgam_changeconf=42\r\n" + config("{i__,[{speed,8}]}"));
    ASSERT_EQ(b.EventQueue.size(), 3u);
    EXPECT_EQ(b.EventQueue.events()[1].body, "hello | there"); // kept whole, not split at "|"

    std::vector<std::size_t> sizes;
    for (int n = 0; n < 40 && (!b.initialized() || !b.EventQueue.empty()); ++n) {
        bob.request->SyncStep();
        waitUntil([&] { return !b.IsCompiling(); });
        service.serve();
        if (b.initialized())
            sizes.push_back(b.EventQueue.size());
    }
    EXPECT_EQ(speedOf(b), 8);
    ASSERT_FALSE(sizes.empty());
    for (std::size_t i = 1; i < sizes.size(); ++i)
        EXPECT_LE(sizes[i - 1] - sizes[i], 1u); // never more than one per cycle
    EXPECT_TRUE(b.EventQueue.empty());
    EXPECT_FALSE(b.Replaying);
}

TEST_F(TableWorld, SettingsEventsWhileOfflineAreDroppedForTheRefresh)
{
    aliceCreates();
    TTableGameInterf& b = bobJoins();
    b.GoOffline();
    bob.push("tgam_changeconf=42\r\n" + config("{i__,[{speed,9}]}"));
    bob.push("tgsm=42/1");
    EXPECT_EQ(b.EventQueue.size(), 1u); // the mode waits, the settings do not
    b.GoOnline();
    service.settle();
    EXPECT_EQ(speedOf(b), 3); // from the refresh
    EXPECT_EQ(b.ServerMode, gsmHidden);
    EXPECT_EQ(service.actionsOf("bob").back(), "changeuser");
}

TEST_F(TableWorld, TheManagerHandsTheTableOverToAPlayer)
{
    TTableGameInterf& a = aliceCreates();
    TTableGameInterf& b = bobJoins();
    // Nobody to take over: Alice stays manager and player.
    a.myTableUser()->SetViewerOnly(true);
    EXPECT_FALSE(a.myTableUser()->ViewerOnly());
    ASSERT_EQ(alice.host.windows.messages.size(), 1u);
    EXPECT_EQ(alice.host.windows.messages.back().text, "<_app_error_change_viewer_only_status_nobody>");

    b.myTableUser()->SetViewerOnly(false); // Bob sits down; Alice learns it
    service.settle();
    ASSERT_FALSE(a.FindUser(BobId)->ViewerOnly());
    a.myTableUser()->SetViewerOnly(true);
    service.settle();
    EXPECT_FALSE(a.IsManager);
    EXPECT_EQ(a.ManagerID, BobId);
    EXPECT_TRUE(a.myTableUser()->ViewerOnly());
    EXPECT_TRUE(b.IsManager);
    EXPECT_EQ(b.ManagerID, BobId);
}

const std::string TwoSeats = "{tgam_chess,[{m__,[{realCountPlayers,2},{countPlayers,2}]},"
                             "{p__1,[{id,1},{username,\"alice\"}]},{p__2,[{id,2},{username,\"bob\"}]}]}.";

TEST_F(TableWorld, ACommandReachesEverySeatFromTheSendersSeat)
{
    TTableGameInterf& a = aliceCreates();
    TTableGameInterf& b = bobJoins();
    std::vector<std::string> received;
    for (TTableGameInterf* t : {&a, &b})
        t->Game->OnCommand = [&received, t](TPlayer& seat, const std::vector<Value>& v) {
            received.push_back(t->name() + ":" + seat.Name + ":" + VarToText(v.at(0)) + ":" + VarToText(v.at(1)));
        };
    for (TableSeat* s : {&alice, &bob})
        s->push("tgam_changeconf=42\r\n" + TwoSeats);
    service.settle(3);
    ASSERT_TRUE(a.SendCommand("*", {std::string("move"), std::int32_t{5}}));
    service.settle(3);
    std::sort(received.begin(), received.end());
    // The sender hears its own command back from the service.
    EXPECT_EQ(received, (std::vector<std::string>{"tgam_chess:p__1:move:5", "tgam_chess:p__1:move:5"}));
}

TEST_F(TableWorld, TheManagerMovesForABotWithTheBotsPrivatePart)
{
    TTableGameInterf& a = aliceCreates();
    a.Game->onRegisterPrivateParams = [](TConfigSection& s) { s.RegisterRemoteParam("cards", cpStr, std::string()); };
    std::vector<std::string> moves;
    a.Game->OnVirtualPlayer = [&](TPlayer* seat) {
        moves.push_back(seat->Name + ":" + std::to_string(a.MyIndex) + ":"
                        + a.Game->Sections("v__").FindParam("cards")->AsString());
    };
    alice.push("tgam_changeconf=42\r\n" + TwoSeats);
    alice.push("tgambot=42/2\r\n{tgam_chess,[{r__,[{cards,\"AS KS\"}]}]}.");
    alice.push("tgambot=42/2\r\n{tgam_chess,[{i__,[{speed,9}]}]}.");      // not a private part: ignored
    alice.push("tgambot=42/3\r\n{tgam_chess,[{r__,[{cards,\"2C\"}]}]}."); // no such seat
    EXPECT_EQ(moves, std::vector<std::string>{"p__2:2:AS KS"});
    EXPECT_EQ(a.MyIndex, 1);
    EXPECT_EQ(a.Game->Private().FindParam("cards")->AsString(), "");
    EXPECT_EQ(speedOf(a), 3);
}

TEST_F(TableWorld, HostCommandsCountOnlyFromTheManager)
{
    TTableGameInterf& a = aliceCreates();
    TTableGameInterf& b = bobJoins();
    // Bob, no manager, tells Alice she plays: nothing happens.
    b.SendCommand("*", {std::string("__setplayer")});
    service.settle(5);
    EXPECT_FALSE(a.SelectedAsPlayer);
    // Alice, the manager, tells Bob.
    a.SendCommand("*", {std::string("__setplayer")});
    service.settle(5);
    EXPECT_TRUE(b.SelectedAsPlayer);
    EXPECT_EQ(bob.host.speech.spoken.back(), "<_app_player_list>: <_app_you>, <_app_selected>");
    a.SendCommand("*", {std::string("__unsetplayer")});
    service.settle(5);
    EXPECT_FALSE(b.SelectedAsPlayer);
    EXPECT_EQ(bob.host.speech.spoken.back(), b.myTableUser()->ViewerOnly()
                                                 ? "<_app_you> <_app_set_viewer_only>"
                                                 : "<_app_player_list>: <_app_you>, <_app_unselected>");
}

TEST_F(TableWorld, AGameStartsOnceAndEndsWithAPauseBeforeThePreparePage)
{
    RecordingViews* views = nullptr;
    TTableGameInterf& a = aliceCreates(&views);
    TTableGameInterf& b = bobJoins();
    int aliceStarts = 0, bobStarts = 0, overs = 0;
    a.Game->OnStart = [&](TGame&) { ++aliceStarts; };
    b.Game->OnStart = [&](TGame&) { ++bobStarts; };
    b.Game->OnOver = [&](TGame&) { ++overs; };
    for (TableSeat* s : {&alice, &bob})
        s->push("tgam_changeconf=42\r\n" + TwoSeats);
    for (int twice = 0; twice < 2; ++twice)
        for (TableSeat* s : {&alice, &bob})
            s->push("starttgame=42");
    service.settle(5);
    EXPECT_EQ(aliceStarts, 2);
    EXPECT_EQ(bobStarts, 2);
    const auto aliceActions = service.actionsOf("alice");
    const auto bobActions = service.actionsOf("bob");
    EXPECT_EQ(std::count(aliceActions.begin(), aliceActions.end(), "starttgame"), 1); // never twice
    EXPECT_EQ(std::count(bobActions.begin(), bobActions.end(), "starttgame"), 0);

    for (TableSeat* s : {&alice, &bob})
        s->push("tgam_changeconf=42\r\n" + config("{m__,[{started,true},{ready,true}]}"));
    service.settle(3);
    for (TableSeat* s : {&alice, &bob})
        s->push("tgam_changeconf=42\r\n" + config("{m__,[{stopped,true}]}"));
    service.settle(5);
    EXPECT_EQ(overs, 1);
    const std::size_t told = views->selection.managers.size();
    alice.host.factory.clock.advance(2999);
    EXPECT_EQ(views->selection.managers.size(), told);
    alice.host.factory.clock.advance(1);
    EXPECT_EQ(views->selection.managers.size(), told + 1); // back to preparing
    EXPECT_EQ(alice.host.factory.clock.runningCount(), 0);
    alice.host.factory.clock.advance(10000);
    EXPECT_EQ(views->selection.managers.size(), told + 1);
}

// Between games a bet above the user's runits makes the user a viewer there:
// when the main interface re-checks (the runits changed) and when a game ends.
TEST_F(TableWorld, APlayerWhoseRunitsNoLongerCoverTheBetWatchesBetweenGames)
{
    aliceCreates();
    TTableGameInterf& b = bobJoins();
    const auto viewer = [&] { return b.myTableUser()->ViewerOnly(); };
    b.myTableUser()->SetViewerOnly(false);
    ASSERT_FALSE(viewer());
    b.Game->Config().SetParam("bet", 100);
    bob.main->CheckBets(100);
    EXPECT_FALSE(viewer()) << "the runits still cover the bet";

    bob.push("tgam_changeconf=42\r\n" + config("{m__,[{started,true},{ready,true}]}"));
    service.settle(3);
    bob.main->CheckBets(50);
    EXPECT_FALSE(viewer()) << "a game in progress is left alone";

    // The game ends with bob's runits (none in this world) below the bet.
    bob.push("tgam_changeconf=42\r\n" + config("{m__,[{stopped,true}]}"));
    service.settle(3);
    EXPECT_TRUE(viewer());
}

// The manager cannot just watch: when a game ends with the manager's runits
// below the bet, the table proposes itself to another player, and the
// manager watches once the server has handed it over.
TEST_F(TableWorld, AManagerWhoseRunitsNoLongerCoverTheBetHandsTheTableOverAtTheEnd)
{
    TTableGameInterf& a = aliceCreates();
    TTableGameInterf& b = bobJoins();
    b.myTableUser()->SetViewerOnly(false);
    service.settle();
    a.Game->Config().SetParam("bet", 100);
    alice.push("tgam_changeconf=42\r\n" + config("{m__,[{started,true},{ready,true}]}"));
    service.settle(3);

    // The game ends with alice's runits (none in this world) below the bet.
    alice.push("tgam_changeconf=42\r\n" + config("{m__,[{stopped,true}]}"));
    service.settle(3);
    const auto actions = service.actionsOf("alice");
    EXPECT_NE(std::find(actions.begin(), actions.end(), "updtmngr"), actions.end())
        << ::testing::PrintToString(actions);
    EXPECT_EQ(a.ManagerID, BobId);
    EXPECT_TRUE(a.myTableUser()->ViewerOnly());
    EXPECT_TRUE(b.IsManager);
}

// A user who comes back (qv restarted) to a running game in which he has a
// seat opens the table as a viewer: once the table is ready he plays, and the
// others learn it, so that the next game offers him again.
TEST_F(TableWorld, ASeatedUserReopenedIntoARunningGamePlays)
{
    TTableGameInterf& a = aliceCreates();
    service.config = config("{m__,[{started,true},{ready,true},{realCountPlayers,2},{countPlayers,2}]},"
                            "{p__1,[{id,1},{username,\"alice\"}]},{p__2,[{id,2},{username,\"bob\"}]}");
    TTableGameInterf& b = bobJoins();
    ASSERT_TRUE(b.initialized());
    ASSERT_TRUE(b.Game->GetStarted());
    ASSERT_NE(b.myTableUser(), nullptr);
    EXPECT_FALSE(b.myTableUser()->ViewerOnly());
    ASSERT_NE(a.FindUser(BobId), nullptr);
    EXPECT_FALSE(a.FindUser(BobId)->ViewerOnly());
}

TEST_F(TableWorld, ADrawIsOfferedAgainOnlyAfterFiveMinutes)
{
    TTableGameInterf& a = aliceCreates();
    bobJoins();
    for (TableSeat* s : {&alice, &bob}) {
        s->push("tgam_changeconf=42\r\n" + TwoSeats);
        s->push("tgam_changeconf=42\r\n" + config("{m__,[{started,true},{ready,true}]}"));
    }
    service.settle(3);
    auto& boxes = alice.host.windows.messages;
    boxes.clear();
    a.OfferDraw();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.back().text, "<_app_offer_draw_my>");
    boxes.back().result(0); // agreed
    service.settle(3);
    EXPECT_EQ(service.log.back().second.params, (std::vector<std::string>{"42", "1"}));
    EXPECT_EQ(a.DrawBoxID, 0u);
    alice.host.factory.clock.advance(299 * 1000);
    a.OfferDraw();
    EXPECT_EQ(boxes.back().text, "<_app_error_draw_too_often>");
    alice.host.factory.clock.advance(1000);
    a.OfferDraw();
    EXPECT_EQ(boxes.back().text, "<_app_offer_draw_my>");
}

TEST_F(TableWorld, ASecondTableOfAOneWindowGameTakesTheFirstTablesWindow)
{
    service.package = "[INTERF_BEGIN]\r\nmain.pas=1\r\nbegin end.\r\nmain.ini=2\r\n[init]\r\nonly_one_window=1\r\n";
    TTableGameInterf& first = alice.open("chess", {"new"});
    service.settle();
    TTableGameForm* window = first.windowController().window();
    ASSERT_NE(window, nullptr);
    TTableGameInterf& second = alice.open("chess", {"open", "7"});
    service.settle();
    EXPECT_EQ(second.windowController().window(), window);
    ASSERT_EQ(alice.table(), &second); // the first table was freed
    EXPECT_EQ(alice.list.size(), 2u);
}

TEST_F(TableWorld, ClosingWhileTheTableCompilesWaitsAndTellsTheServer)
{
    aliceCreates();
    service.settle();
    alice.list.free(alice.table());
    std::atomic<bool> release{false};
    alice.host.factory.programs.clear();
    TTableGameInterf& t = alice.open("chess", {"new"});
    ASSERT_FALSE(alice.host.factory.programs.empty());
    alice.host.factory.programs.back()->onCompile = [&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    for (int n = 0; n < 20 && !t.IsCompiling(); ++n) {
        alice.request->SyncStep();
        service.serve();
    }
    ASSERT_TRUE(t.IsCompiling());
    t.CloseInterface();
    alice.request->SyncStep(); // a table still compiling is passed over, not freed
    EXPECT_EQ(alice.table(), &t);
    release = true;
    waitUntil([&] { return !t.IsCompiling(); });
    service.settle(5);
    EXPECT_EQ(alice.table(), nullptr);
    const auto actions = service.actionsOf("alice");
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back(), "goout");
    EXPECT_EQ(service.log.back().second.params, std::vector<std::string>{"42"});
}

// A player who leaves a running game gives it up: the table goes at once,
// before the service tells the others, so the player hears it on leaving.
TEST_F(TableWorld, APlayerWhoGivesUpHearsItOnLeaving)
{
    TTableGameInterf& a = aliceCreates();
    bobJoins();
    for (TableSeat* s : {&alice, &bob})
        s->push("tgam_changeconf=42\r\n" + TwoSeats);
    service.settle(3);
    for (TableSeat* s : {&alice, &bob})
        s->push("tgam_changeconf=42\r\n" + config("{m__,[{started,true},{ready,true}]}"));
    service.settle(3);
    ASSERT_TRUE(a.mustAskBeforeLeaving());
    const auto gaveUp = [](const TableSeat& seat) {
        const auto& spoken = seat.host.speech.spoken;
        return std::count(spoken.begin(), spoken.end(), "<_app_giveup_my>");
    };

    // Cancel: she stays and hears nothing of it.
    a.askToLeaveGame();
    ASSERT_FALSE(alice.host.windows.messages.empty());
    alice.host.windows.messages.back().result(1);
    service.settle(3);
    EXPECT_EQ(alice.table(), &a);
    EXPECT_EQ(gaveUp(alice), 0);

    a.askToLeaveGame();
    alice.host.windows.messages.back().result(0);
    EXPECT_EQ(gaveUp(alice), 1);
    service.settle(5);
    EXPECT_EQ(alice.table(), nullptr);
    EXPECT_EQ(service.actionsOf("alice").back(), "goout");
    EXPECT_EQ(gaveUp(bob), 0);
}

// The table's state that a push could change.
std::string snapshot(TTableGameInterf& t)
{
    std::string s = std::to_string(t.ServerMode) + "/" + std::to_string(t.ManagerID) + "/"
                    + std::to_string(t.tableUsers().size()) + "/" + std::to_string(t.EventQueue.size()) + "/"
                    + std::to_string(t.SelectedAsPlayer) + "/" + t.statusBar();
    for (int i = 0; i < t.Game->count(); ++i)
        s += t.Game->Section(i).TextForm(false);
    for (const auto& u : t.tableUsers())
        s += u->SaveToString();
    return s;
}

TEST_F(TableWorld, HostilePushLinesAreDroppedWithoutEffect)
{
    aliceCreates();
    TTableGameInterf& b = bobJoins();
    int commands = 0;
    b.Game->OnCommand = [&](TPlayer&, const std::vector<Value>&) { ++commands; };
    TableSeat carol{"carol", CarolId};
    TTableGameInterf& c = carol.open("chess", {"open", "42"}); // no reply yet: server id 0
    const std::string cBefore = snapshot(c);
    const char* lines[] = {
        "tgsm=42/abc",
        "tgsm=42/99",
        "tgsm=42/-1",
        "tgsm=x/2",
        "tgsm=0/2",
        "tgsm=99/2",
        "tgsm=99999999999999999999/2",
        "tgsm",
        "=42",
        "changeuser=42|abc|x",
        "changeuser=42|2",
        "changeuser=42|2|not a record",
        "changeuser=42|99999999999|x",
        "tgam_userconnect=42|!!!",
        "tgam_userconnect=42|AAAA",
        "tgam_userconnect=42",
        "tgam_user_offline=42/abc/x",
        "tgam_user_offline=42",
        "tgambot=42/x\r\n{tgam_chess,[{r__,[]}]}.",
        "tgambot=42/1\r\n{tgam_chess,[{r__,[]}]}.",
        "sendcmd=42|bob\r\ni:notanumber",
        "sendcmd=42|bob\r\ns:__setplayer",
        "sendcmd=42|alice",
        "tgam_changeconf=42",
        "tgam_changeconf=42\r\n{tgam_chess,[{nosuchsection,[{x,1}]}]}.",
        "tgam_changeconf=42\r\n{tgam_chess,[{i__,[{speed,notanumber}]}]}.",
        "tgam_changeconf=42\r\n{othergame,[{i__,[{speed,4}]}]}.",
        "updtmngr=42/",
        "updtmngr=42/x",
        "tgamwait=42/nobody/60",
        "tgamwait=42/a#nobody#x/abc",
        "noagreedraw=42/nobody",
        "msgtxt=42",
    };
    for (const char* line : lines) {
        const std::string before = snapshot(b);
        EXPECT_NO_THROW(bob.push(line)) << line;
        service.settle(2);
        EXPECT_EQ(snapshot(b), before) << line;
        EXPECT_EQ(commands, 0) << line;
    }
    // The lines of an event no table takes are no pushes of their own.
    int runits = 0;
    bob.main->pushHandlers().runits = [&](std::int32_t, std::int32_t) { ++runits; };
    bob.push("sendcmd=99|alice\r\nrunits=5/1");
    bob.push("tgam_changeconf=0\r\nrunits=5/1");
    EXPECT_EQ(runits, 0);
    bob.push("runits=5/1");
    EXPECT_EQ(runits, 1);
    for (const char* line : {"tgsm=0/2", "tgam_changeconf=0\r\n{tgam_chess,[{i__,[{bet,5}]}]}."}) {
        carol.push(line);
        EXPECT_EQ(snapshot(c), cBefore) << line;
    }
    EXPECT_NE(bob.table(), nullptr);
}

// Pushes whose numbers are out of bounds, or which do not match the table's
// state, change nothing; the same pushes in bounds, or in their state, do.
TEST_F(TableWorld, PushesOutOfBoundsOrOutOfStateAreIgnored)
{
    aliceCreates();
    TTableGameInterf& b = bobJoins();
    for (TableSeat* s : {&alice, &bob}) {
        s->push("tgam_changeconf=42\r\n" + TwoSeats);
        s->push("tgam_changeconf=42\r\n" + config("{m__,[{started,true},{ready,true}]}"));
    }
    service.settle(5);
    const char* ignored[] = {
        "tgamwait=42/x#alice/99999999999", // 1,666,666,667 minutes
        "tgamwait=42/x#alice/-5",
        "tgamwait=42/x#alice/86401",
        "tgamwait=42/x#alice/1e3",
        "noagreedraw=42/alice",       // nobody offered a draw
        "tgam_user_offline=42/2/bob", // the own user leaves by closing
    };
    for (const char* line : ignored) {
        const std::string before = snapshot(b);
        const std::size_t spoken = bob.host.speech.spoken.size();
        bob.push(line);
        service.settle(2);
        EXPECT_EQ(snapshot(b), before) << line;
        EXPECT_EQ(bob.host.speech.spoken.size(), spoken) << line;
    }
    ASSERT_NE(b.myTableUser(), nullptr);

    const auto changes = [&](const std::string& line) {
        const std::string before = b.statusBar();
        bob.push(line);
        service.settle(2);
        return b.statusBar() != before;
    };
    EXPECT_TRUE(changes("tgamwait=42/x#alice/86400"));
    bob.push("tgam_changeconf=42\r\n" + config("{p__1,[{draw,true}]}"));
    bob.push("tgam_changeconf=42\r\n" + config("{p__1,[{draw,false}]}"));
    service.settle(2);
    EXPECT_TRUE(changes("noagreedraw=42/alice")) << "alice had offered a draw";
    bob.push("tgamwait=42/x#alice/60");
    service.settle(2);
    EXPECT_FALSE(changes("noagreedraw=42/alice")) << "one refusal per offer";
}

// Hiding the table (Shift+Esc in the chat) leaves the user on the page where
// the same key undoes it; the step after the settings moves on.
TEST_F(TableWorld, OnlyTheModeAfterTheSettingsChangesThePage)
{
    TTableGameInterf& a = aliceCreates();
    EXPECT_EQ(a.windowController().GetTab(), TablePage::Prepare);
    a.SetTab(TablePage::Chat);
    service.settle(3);
    ASSERT_EQ(a.windowController().GetTab(), TablePage::Chat);
    a.hideTable();
    service.settle(3);
    EXPECT_EQ(a.ServerMode, gsmHidden);
    EXPECT_EQ(a.windowController().GetTab(), TablePage::Chat);
    // A mode the table does not know keeps the one it has.
    service.answers["tgsm"] = "ok=9|1|Chess|Waiting";
    a.showTable();
    service.settle(3);
    EXPECT_EQ(a.ServerMode, gsmHidden);
}

// A page applied while a message box shows leaves the focus in the box.
TEST_F(TableWorld, APageAppliedUnderAMessageBoxLeavesItTheFocus)
{
    RecordingViews* views = nullptr;
    TTableGameInterf& a = aliceCreates(&views);
    for (const bool boxShows : {true, false}) {
        alice.host.windows.showing = boxShows;
        a.SetTab(TablePage::Chat);
        service.settle(3);
        const int before = views->selection.focused;
        a.SetTab(TablePage::Prepare);
        service.settle(3);
        EXPECT_EQ(views->selection.focused, boxShows ? before : before + 1) << boxShows;
    }
}

// A table the service removed says so in its title, not that a game runs.
TEST_F(TableWorld, ATableTheServiceRemovedIsNoLongerTitledAsPlaying)
{
    aliceCreates();
    TTableGameInterf& b = bobJoins();
    bob.push("tgam_changeconf=42\r\n" + TwoSeats);
    bob.push("tgam_changeconf=42\r\n" + config("{m__,[{started,true},{ready,true}]}"));
    bob.push("tgsm=42/4");
    service.settle(3);
    const auto caption = [&] { return b.windowController().window()->windowTitle().toStdString(); };
    ASSERT_NE(caption().find("<_app_server_status_playing>"), std::string::npos) << caption();
    b.GetRequestResult(TReqStatus::rsReply, "tgam/chess/updtgamconn", "42|server-removed");
    EXPECT_EQ(caption().find("<_app_server_status_playing>"), std::string::npos) << caption();
    EXPECT_NE(caption().find("<_app_server_status_closed>"), std::string::npos) << caption();
}

// The signed-in user's record of a client, wearing the cap or not; the rest of
// the application is not there.
struct CapServices : IScriptServices {
    TUserInfo record{"en"};
    CapServices(std::uint32_t id, const std::string& name)
    {
        record.ID = id;
        record.name = name;
        record.NickName = name;
    }
    TNotifications* notifications() override { return nullptr; }
    TConfigManager* appConfig() override { return nullptr; }
    TSpeech* speech() override { return nullptr; }
    TLang* language() override { return nullptr; }
    TUserInfo* user() override { return &record; }
    AudioOutput* audioOutput() override { return nullptr; }
    TAudioRecorder* recorder() override { return nullptr; }
    TPainter* painter() override { return nullptr; }
    void refreshTexts() override { }
    void beep() override { }
    std::string webHost() const override { return {}; }
    bool openUrl(TCustomInterf&, const std::string&) override { return false; }
};

// Where the own user puts the cap on, each open table asks it of its own
// table user; the table refuses it for the manager and for a player of a
// running game, and the others learn of it (the user leaves their view).
struct CapCase {
    const char* state;
    const char* game; // the game's state pushed to both before the cap goes on
    bool manager;     // alice, the manager, puts it on; else bob
    bool allowed;
};

// The services outlive the tables that use them.
struct CapHolder {
    CapServices aliceServices{AliceId, "alice"}, bobServices{BobId, "bob"};
};

struct TableCap : CapHolder, TableWorld, ::testing::WithParamInterface<CapCase> { };

TEST_P(TableCap, TheOwnTableUserFollowsTheCapUnlessTheTableRefusesIt)
{
    const CapCase c = GetParam();
    alice.context.services = &aliceServices;
    bob.context.services = &bobServices;
    TTableGameInterf& a = aliceCreates();
    TTableGameInterf& b = bobJoins();
    for (const std::string& text : Explode("|", c.game))
        for (TableSeat* seat : {&alice, &bob})
            if (!text.empty())
                seat->push("tgam_changeconf=42\r\n" + text);
    service.settle(5);
    TTableGameInterf& own = c.manager ? a : b;
    TTableGameInterf& other = c.manager ? b : a;
    CapServices& services = c.manager ? aliceServices : bobServices;
    const std::uint32_t ownId = c.manager ? AliceId : BobId;
    const std::size_t requests = service.log.size();

    services.record.SetInvisibleSilent(true);
    own.followInvisibilityCap(true);
    service.settle(5);
    EXPECT_EQ(own.myTableUser()->Invisible(), c.allowed) << c.state;
    std::vector<std::string> sent;
    for (std::size_t i = requests; i < service.log.size(); ++i)
        sent.push_back(service.log[i].second.action);
    EXPECT_EQ(sent, c.allowed ? std::vector<std::string>{"changeuser"} : std::vector<std::string>{}) << c.state;
    ASSERT_NE(other.FindUser(ownId), nullptr);
    EXPECT_EQ(other.FindUser(ownId)->Invisible(), c.allowed) << c.state;
}

const std::string Started = TwoSeats + "|" + config("{m__,[{started,true},{ready,true}]}");
const std::string AfterTheGame = Started + "|" + config("{m__,[{stopped,true}]}");

INSTANTIATE_TEST_SUITE_P(States, TableCap,
                         ::testing::Values(CapCase{"a viewer", "", false, true},
                                           CapCase{"the manager", "", true, false},
                                           CapCase{"a player of a running game", Started.c_str(), false, false},
                                           CapCase{"a player after the game", AfterTheGame.c_str(), false, true}));

} // namespace
} // namespace qv
