// The real qv against the local service, followed as a user meets it: the
// first start by keyboard (settings form, sign-in form), a friend coming
// online, signing out; a remembered password that signs in by itself, a pushed
// notification; two programs as the two demo users; and the faults a user
// must hear about (the service going away and coming back, a certificate for
// another name). What the user hears is read from the speech log category, the
// sounds from the sound category; a failure names the step the user would be
// stuck at.
#include "demo_user.h"
#include "local_service.h"
#include "qv_process.h"
#include "road_steps.h"
#include "virtual_display.h"

#include "core/packing.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qv;
using namespace qv::test;

namespace {

std::string lineOf(const std::string& text, const std::string& key)
{
    const std::size_t at = text.find(key + "=");
    return at == std::string::npos ? std::string() : text.substr(at, text.find('\r', at) - at);
}

// Each test starts its own local service; a user's data folder is ready.
class QvRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string problem = service.start();
        ASSERT_TRUE(problem.empty()) << stuckAt("starting the local service") << problem;
    }

    std::string dataHome() const { return home.path().toStdString(); }
    // The user chose "don't show again" and remembered the password.
    void remember(const std::string& name) { rememberSignIn(dataHome(), name, service.accounts()[name]); }
    QvOptions options(const std::string& instance, const std::string& display = "")
    {
        return {"qv-e2e-" + instance + "-" + service.settings().port, display, {}};
    }

    LocalService service;
    qv::test::QtScratchDir home;
};

} // namespace

TEST_F(QvRoad, SignsInByItselfRunsTheMainInterfaceSaysANotificationAndQuits)
{
    remember("alice");

    QvProcess qv(service, dataHome(), options("road"));
    const bool decided = waitUntil(
        [&] { return qv.logHas("Authorization by alice") || qv.logHas("\"init\" is missing") || !qv.running(); },
        StepLimit);
    ASSERT_TRUE(decided && qv.logHas("Authorization by alice"))
        << stuckAt("signing in with the remembered password") << qv.output() << qv.log() << service.log();

    const std::string content = dataHome() + "/Nuvik.Vuvav/content/mwnd_qv";
    EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(content + "/.hsh"); }))
        << stuckAt("downloading the main interface's sounds and images") << qv.log();
    EXPECT_TRUE(std::filesystem::exists(content + "/snd/notification.ogg"));

    const bool welcomed = waitUntil([&] { return qv.said("Welcome, Alice") || qv.logHas("InterfaceRun"); }, StepLimit);
    ASSERT_TRUE(welcomed && qv.said("Welcome, Alice"))
        << stuckAt("hearing the main interface's welcome") << qv.output() << qv.log();

    const CommandResult pushed = service.run({"push", "alice", "notify", "Hello from the service"});
    ASSERT_EQ(pushed.exitCode, 0) << stuckAt("sending a notification") << pushed.output;
    EXPECT_TRUE(waitUntil([&] { return qv.said("Notification: Hello from the service"); }))
        << stuckAt("hearing a new notification") << qv.output() << qv.log();

    EXPECT_TRUE(qv.quit()) << stuckAt("quitting qv") << qv.output();
}

TEST_F(QvRoad, FirstStartByKeyboardThenAFriendComesOnlineAndTheUserSignsOut)
{
    VirtualDisplay display;
    if (!display.installed())
        GTEST_SKIP() << display.problem();
    ASSERT_EQ(display.problem(), "") << stuckAt("starting a virtual display");
    const std::string password = service.accounts()["alice"];
    QvProcess qv(service, dataHome(), options("keys", display.name()));

    // The first start shows the settings form, the language first.
    ASSERT_TRUE(waitUntil([&] { return display.focusWindowOf(qv.pid()); }, StepLimit))
        << stuckAt("seeing qv's window") << qv.report();
    ASSERT_TRUE(hears(qv, "Language:, combo box, english")) << stuckAt("the first-run settings form") << qv.report();
    std::size_t mark = qv.spoken().size();
    ASSERT_TRUE(display.keys({"Return"}));
    ASSERT_TRUE(hears(qv, "User name, edit", mark)) << stuckAt("continuing from the settings form") << qv.report();

    // The sign-in form: name, Tab, password, Enter.
    mark = qv.spoken().size();
    ASSERT_TRUE(display.type("alice") && display.keys({"Tab"}));
    ASSERT_TRUE(hears(qv, "Password, password edit", mark)) << stuckAt("moving to the password") << qv.report();
    ASSERT_TRUE(display.type(password) && display.keys({"Return"}));
    ASSERT_TRUE(hears(qv, "Welcome, Alice", mark)) << stuckAt("signing in by keyboard") << qv.report() << service.log();
    EXPECT_TRUE(qv.saidSince(mark, "Connecting") && qv.saidSince(mark, "Log in")) << qv.report();
    EXPECT_EQ(lineOf(settingsText(dataHome()), "username"), "username=alice");
    EXPECT_TRUE(
        waitUntil([&] { return display.windowTitleOf(qv.pid()).find("(Online)") != std::string::npos; }, StepLimit))
        << stuckAt("seeing that qv is online") << display.windowTitleOf(qv.pid());

    // A friend signs in with the project's own client.
    mark = qv.spoken().size();
    DemoUser bob(service.settings(), "bob", service.accounts()["bob"]);
    ASSERT_TRUE(bob.signIn()) << bob.errors();
    EXPECT_TRUE(hears(qv, "Bob Online", mark)) << stuckAt("hearing the friend come online") << qv.report();
    EXPECT_TRUE(qv.played("friend_online.ogg")) << qv.report();

    // Signing out: the main interface's fourth button; the window goes offline
    // and the program stays for the next sign-in.
    mark = qv.spoken().size();
    const std::size_t focused = qv.focuses().size();
    ASSERT_TRUE(display.focusWindowOf(qv.pid()) && display.keys({"Tab", "Tab", "Tab", "space"}));
    EXPECT_TRUE(hears(qv, "Offline", mark)) << stuckAt("signing out") << qv.report();
    EXPECT_TRUE(
        waitUntil([&] { return display.windowTitleOf(qv.pid()).find("(Offline)") != std::string::npos; }, StepLimit))
        << display.windowTitleOf(qv.pid());
    EXPECT_TRUE(qv.running());

    // The form comes back on the remembered password: Enter signs in with it,
    // and it stays remembered.
    ASSERT_TRUE(focusReaches(qv, focused, "Password")) << stuckAt("the form after signing out") << qv.report();
    mark = qv.spoken().size();
    ASSERT_TRUE(display.focusWindowOf(qv.pid()) && display.keys({"Return"}));
    EXPECT_TRUE(hears(qv, "Welcome, Alice", mark)) << stuckAt("signing in again by Enter") << qv.report();
    EXPECT_NE(settingsText(dataHome()).find("userpw=" + EncryptPassword(password)), std::string::npos)
        << settingsText(dataHome());
    EXPECT_TRUE(qv.quit()) << stuckAt("quitting qv") << qv.report();
}

// The main window as alice finds it once signed in.
constexpr const char* AliceOnline = "Nuvik Vuvav - Alice (Online)";

TEST_F(QvRoad, TheDemoDialogOpensByItsShortCutSaysWhatWasTypedAndGivesTheFocusBack)
{
    VirtualDisplay display;
    if (!display.installed())
        GTEST_SKIP() << display.problem();
    ASSERT_EQ(display.problem(), "") << stuckAt("starting a virtual display");
    remember("alice");
    QvProcess qv(service, dataHome(), options("dialog", display.name()));
    ASSERT_TRUE(hears(qv, "Welcome, Alice")) << stuckAt("signing in") << qv.report();

    // The window comes to the front (a window manager's part): the main
    // interface's first button has the focus; title and status bar name the user.
    ASSERT_TRUE(display.focusWindowOf(qv.pid()));
    ASSERT_TRUE(focusReaches(qv, 0, "Open the demo dialog"))
        << stuckAt("finding the main interface's first button") << describe(qv.focusSince(0)) << qv.report();
    EXPECT_EQ(qv.focusSince(0)->title, AliceOnline);
    EXPECT_EQ(qv.focusSince(0)->status.substr(0, 8), "Alice | ") << qv.focusSince(0)->status;
    EXPECT_EQ(display.windowTitleOf(qv.pid()), AliceOnline);

    // The menu's short cut works before anybody opened the menu.
    std::size_t heard = qv.spoken().size(), focused = qv.focuses().size();
    ASSERT_TRUE(display.keys({"ctrl+d"}));
    ASSERT_TRUE(waitUntil([&] { return display.windowTitlesOf(qv.pid()).size() == 2; }, StepLimit))
        << stuckAt("opening the demo dialog with Ctrl+D") << qv.report();
    ASSERT_TRUE(display.focusWindowOf(qv.pid()));
    EXPECT_TRUE(hears(qv, "Demo dialog, window. A message, edit", heard))
        << stuckAt("hearing the dialog's edit") << qv.report();
    ASSERT_TRUE(focusReaches(qv, focused, "A message")) << describe(qv.focusSince(focused));
    EXPECT_EQ(qv.focusSince(focused)->title, "Demo dialog");
    EXPECT_EQ(qv.focusSince(focused)->status, "ok") << "the dialog's status bar shows the service's reply";

    // Enter says what was typed and puts it in the status bar; Tab walks to Close.
    heard = qv.spoken().size();
    ASSERT_TRUE(display.type("hello") && display.keys({"Return"}));
    EXPECT_TRUE(hears(qv, "You said: hello", heard)) << stuckAt("saying the typed text") << qv.report();
    focused = qv.focuses().size();
    ASSERT_TRUE(display.keys({"Tab", "Tab"}));
    ASSERT_TRUE(focusReaches(qv, focused, "Close"))
        << stuckAt("reaching the dialog's Close button") << describe(qv.focusSince(focused));
    EXPECT_EQ(qv.focusSince(focused)->status, "hello");

    // Escape closes it; back in the main window the focus is where it was.
    heard = qv.spoken().size();
    ASSERT_TRUE(display.keys({"Escape"}));
    ASSERT_TRUE(waitUntil([&] { return display.windowTitlesOf(qv.pid()).size() == 1; }, StepLimit))
        << stuckAt("closing the demo dialog with Escape") << qv.report();
    focused = qv.focuses().size();
    ASSERT_TRUE(display.focusWindowOf(qv.pid()));
    EXPECT_TRUE(focusReaches(qv, focused, "Open the demo dialog"))
        << stuckAt("coming back to the main interface") << describe(qv.focusSince(focused));
    // What is heard is where the focus went, read by the focus monitor; the
    // dialog's closing says nothing of its own.
    const std::vector<std::string> said = qv.spoken();
    EXPECT_EQ(std::vector<std::string>(said.begin() + static_cast<std::ptrdiff_t>(heard), said.end()),
              std::vector<std::string>{std::string(AliceOnline) + ", window. Open the demo dialog, button"});

    // Signing out with a dialog open closes the dialog too.
    ASSERT_TRUE(display.keys({"Return"}));
    ASSERT_TRUE(waitUntil([&] { return display.windowTitlesOf(qv.pid()).size() == 2; }, StepLimit))
        << stuckAt("opening the demo dialog again with Enter") << qv.report();
    heard = qv.spoken().size();
    ASSERT_TRUE(display.focusFirstWindowOf(qv.pid()));
    ASSERT_TRUE(display.keys({"Tab", "Tab", "Tab", "space"}));
    EXPECT_TRUE(hears(qv, "Offline", heard)) << stuckAt("signing out with the dialog open") << qv.report();
    EXPECT_TRUE(waitUntil([&] {
        return display.windowTitlesOf(qv.pid()) == std::vector<std::string>{"Nuvik Vuvav (Offline)"};
    })) << stuckAt("seeing the dialog close at the sign-out")
        << display.windowTitlesOf(qv.pid()).size();
    EXPECT_TRUE(qv.quit()) << qv.report();
}

TEST_F(QvRoad, AWrongPasswordIsSaidBringsTheFormBackAndIsNotKept)
{
    VirtualDisplay display;
    if (!display.installed())
        GTEST_SKIP() << display.problem();
    ASSERT_EQ(display.problem(), "") << stuckAt("starting a virtual display");
    remember("alice");
    {
        // The remembered password went stale (changed on the site).
        const std::string folder = dataHome() + "/Nuvik.Vuvav/config";
        std::ofstream(folder + "/app.ini") << "[init]\r\ninit=2\r\nusername=alice\r\nremember_password=1\r\n";
    }
    QvProcess qv(service, dataHome(), options("wrong", display.name()));
    ASSERT_TRUE(waitUntil([&] { return display.focusWindowOf(qv.pid()); }, StepLimit))
        << stuckAt("seeing qv's window") << qv.report();
    ASSERT_TRUE(hears(qv, "Password, password edit")) << stuckAt("the sign-in form") << qv.report();

    std::size_t heard = qv.spoken().size();
    ASSERT_TRUE(display.type("not-the-password") && display.keys({"Return"}));
    EXPECT_TRUE(hears(qv, "Wrong user name or password", heard))
        << stuckAt("hearing why the sign-in failed") << qv.report();
    EXPECT_TRUE(qv.played("error.ogg"));
    EXPECT_FALSE(qv.logHas("Authorization by alice"));
    // The message has the focus; Enter closes it.
    ASSERT_TRUE(waitUntil([&] { return display.windowTitlesOf(qv.pid()).size() == 2; }, StepLimit))
        << stuckAt("seeing the error message") << qv.report();
    ASSERT_TRUE(display.focusWindowOf(qv.pid()));
    std::size_t focused = qv.focuses().size();
    ASSERT_TRUE(display.keys({"Return"}));
    ASSERT_TRUE(waitUntil([&] { return display.windowTitlesOf(qv.pid()).size() == 1; }, StepLimit))
        << stuckAt("closing the error message") << qv.report();

    // Back at the form: the password edit, empty, has the focus again.
    ASSERT_TRUE(display.focusWindowOf(qv.pid()));
    EXPECT_TRUE(focusReaches(qv, focused, "Password"))
        << stuckAt("typing the password again") << describe(qv.focusSince(focused)) << qv.report();
    EXPECT_EQ(display.windowTitleOf(qv.pid()), "Nuvik Vuvav (Offline)");
    const std::string settings = settingsText(dataHome());
    EXPECT_EQ(lineOf(settings, "username"), "username=alice");
    EXPECT_EQ(lineOf(settings, "userpw"), "") << settings;

    // The right one signs in from there.
    heard = qv.spoken().size();
    ASSERT_TRUE(display.type(service.accounts()["alice"]) && display.keys({"Return"}));
    EXPECT_TRUE(hears(qv, "Welcome, Alice", heard)) << stuckAt("signing in after a wrong password") << qv.report();
    EXPECT_TRUE(qv.quit()) << qv.report();
}

TEST_F(QvRoad, TwoProgramsSignedInAsTheTwoDemoUsersSeeEachOtherComeAndGo)
{
    qv::test::QtScratchDir bobHome;
    remember("alice");
    rememberSignIn(bobHome.path().toStdString(), "bob", service.accounts()["bob"]);

    QvProcess alice(service, dataHome(), options("alice"));
    ASSERT_TRUE(hears(alice, "Welcome, Alice")) << stuckAt("alice signing in") << alice.report();
    std::size_t mark = alice.spoken().size();
    auto bob = std::make_unique<QvProcess>(service, bobHome.path().toStdString(), options("bob"));
    ASSERT_TRUE(hears(*bob, "Welcome, Bob")) << stuckAt("bob signing in beside alice") << bob->report();
    EXPECT_TRUE(hears(alice, "Bob Online", mark)) << stuckAt("alice hearing bob come online") << alice.report();

    mark = alice.spoken().size();
    EXPECT_TRUE(bob->quit()) << bob->report();
    bob.reset();
    EXPECT_TRUE(hears(alice, "Bob Offline", mark)) << stuckAt("alice hearing bob go") << alice.report();
    EXPECT_TRUE(alice.quit()) << alice.report();
}

TEST_F(QvRoad, AServiceThatGoesAwayIsAnnouncedAndQvSignsInAgainWhenItReturns)
{
    remember("alice");
    QvProcess qv(service, dataHome(), options("fault"));
    ASSERT_TRUE(hears(qv, "Welcome, Alice")) << stuckAt("signing in") << qv.report();
    const std::string settings = settingsText(dataHome());

    std::size_t mark = qv.spoken().size();
    ASSERT_EQ(service.stop().exitCode, 0);
    EXPECT_TRUE(hears(qv, "Offline", mark)) << stuckAt("hearing that the service went away") << qv.report();
    EXPECT_TRUE(hears(qv, "Connecting", mark)) << stuckAt("hearing qv try again") << qv.report();
    EXPECT_TRUE(qv.running());

    mark = qv.spoken().size();
    ASSERT_EQ(service.start(), "") << stuckAt("starting the local service again");
    EXPECT_TRUE(hears(qv, "Welcome, Alice", mark)) << stuckAt("signing in again by itself") << qv.report();
    // Nothing of the user's settings was lost on the way.
    for (const std::string key : {"username", "userpw", "remember_password", "init"})
        EXPECT_EQ(lineOf(settingsText(dataHome()), key), lineOf(settings, key)) << key;
    EXPECT_TRUE(qv.quit()) << qv.report();
}

TEST_F(QvRoad, ACertificateForAnotherNameIsRefusedAndNeverSignsIn)
{
    ASSERT_EQ(service.stop().exitCode, 0);
    ASSERT_EQ(service.certifyAnotherName("other.example"), "");
    ASSERT_EQ(service.start(), "") << stuckAt("starting the local service with another certificate");
    remember("alice");
    QvProcess qv(service, dataHome(), options("cert"));
    EXPECT_TRUE(hears(qv, "The secure connection to the server failed"))
        << stuckAt("hearing why qv cannot connect") << qv.report();
    EXPECT_TRUE(waitUntil([&] { return qv.logHas("Signing in has stopped"); }, StepLimit)) << qv.report();
    EXPECT_FALSE(qv.logHas("Authorization by")) << qv.report();
    EXPECT_FALSE(qv.said("Welcome, Alice"));
    EXPECT_TRUE(qv.quit()) << qv.report();
}

TEST_F(QvRoad, ThreeInARowOpensFromTheMainMenuByItsShortCut)
{
    VirtualDisplay display;
    if (!display.installed())
        GTEST_SKIP() << display.problem();
    ASSERT_EQ(display.problem(), "") << stuckAt("starting a virtual display");
    remember("alice");
    QvProcess qv(service, dataHome(), options("rows", display.name()));
    ASSERT_TRUE(hears(qv, "Welcome, Alice")) << stuckAt("signing in") << qv.report();
    ASSERT_TRUE(display.focusWindowOf(qv.pid()));
    ASSERT_TRUE(focusReaches(qv, 0, "Open the demo dialog")) << describe(qv.focusSince(0)) << qv.report();
    const std::size_t heard = qv.spoken().size();
    ASSERT_TRUE(display.keys({"ctrl+r"}));
    EXPECT_TRUE(hearsStarting(qv, "New game. You play crosses", heard))
        << stuckAt("opening Three in a row with Ctrl+R") << qv.report();
    EXPECT_TRUE(waitUntil([&] { return display.windowTitlesOf(qv.pid()).size() == 2; }, StepLimit)) << qv.report();

    // The board has the focus, told by its name and role; every arrow says
    // the cell it lands on, not only the first, and a new row says its name.
    // Up and Down keep the column.
    const std::size_t focused = qv.focuses().size();
    ASSERT_TRUE(display.focusWindowTitled(qv.pid(), "Three in a row"));
    ASSERT_TRUE(focusReaches(qv, focused, "Three in a row board")) << describe(qv.focusSince(focused)) << qv.report();
    EXPECT_TRUE(hearsContaining(qv, "Three in a row board, canvas", heard)) << qv.report();
    const std::vector<std::pair<std::string, std::vector<std::string>>> steps{
        {"Right", {"Row 2", "A2 empty"}},
        {"Right", {"B2 empty"}},
        {"Right", {"C2 empty"}},
        {"Left", {"B2 empty"}},
        {"Down", {"Row 3", "B3 empty 2 of 3"}},
        {"Left", {"A3 empty"}},
        {"Up", {"Row 2", "A2 empty 1 of 3"}},
    };
    for (const auto& [key, texts] : steps) {
        const std::size_t mark = qv.spoken().size();
        ASSERT_TRUE(display.keys({key}));
        for (const std::string& text : texts)
            EXPECT_TRUE(hears(qv, text, mark)) << stuckAt("hearing " + text + " after " + key) << qv.report();
    }

    // Escape on the board closes the dialog; qv goes on.
    ASSERT_TRUE(display.keys({"Escape"}));
    EXPECT_TRUE(waitUntil([&] { return display.windowTitlesOf(qv.pid()).size() == 1; }, StepLimit))
        << stuckAt("closing Three in a row with Escape") << qv.report();
    EXPECT_TRUE(qv.running());
}
