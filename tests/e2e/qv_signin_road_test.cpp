// Sign-ins that cannot succeed, with the real qv against the local service: a
// name the service would read as another address, an empty name, an empty
// password. Each must end like a wrong password (told once, the form back, no
// retry), never leave the user at "Please wait" for good.
#include "demo_user.h"
#include "local_service.h"
#include "qv_process.h"
#include "road_steps.h"
#include "virtual_display.h"

#include "core/packing.h"

#include "support/qt_scratch_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qv;
using namespace qv::test;

namespace {

constexpr const char* WrongNameOrPassword = "Wrong user name or password";
// The message window's title begins with its countdown.
constexpr const char* MessageTitle = "Nuvik Vuvav [";

std::size_t countOf(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class SignInRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string problem = service.start();
        ASSERT_TRUE(problem.empty()) << stuckAt("starting the local service") << problem;
    }
    QvOptions options(const std::string& instance, const std::string& display = "")
    {
        return {"qv-signin-" + instance + "-" + service.settings().port, display, {}};
    }
    // Settings confirmed for good and an account name, no remembered password.
    static void nameOnly(const std::string& home, const std::string& name)
    {
        const std::string folder = home + "/Nuvik.Vuvav/config";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/app.ini") << "[init]\r\ninit=2\r\nusername=" << name << "\r\nremember_password=1\r\n";
    }

    LocalService service;
};

} // namespace

// A remembered name the host refuses used to lock the user out at every start.
TEST_F(SignInRoad, ARememberedNameTheServiceCannotTakeFailsLikeAWrongPassword)
{
    for (const std::string name : {"al ice", "@", "alice/home"}) {
        SCOPED_TRACE(name);
        qv::test::QtScratchDir home;
        rememberSignIn(home.path().toStdString(), name, service.accounts()["alice"]);
        QvProcess qv(service, home.path().toStdString(), options("remembered"));
        ASSERT_TRUE(hears(qv, WrongNameOrPassword)) << stuckAt("hearing why the sign-in failed") << qv.report();
        EXPECT_TRUE(qv.logHas("Signing in has stopped")) << qv.report();
        EXPECT_FALSE(qv.logHas("Authorization by")) << qv.report();
        EXPECT_TRUE(qv.quit()) << qv.report();
    }
}

TEST_F(SignInRoad, AnEmptyPasswordOrANameWithABlankIsToldOnceAndTheFormComesBack)
{
    VirtualDisplay display;
    if (!display.installed())
        GTEST_SKIP() << display.problem();
    ASSERT_EQ(display.problem(), "") << stuckAt("starting a virtual display");
    qv::test::QtScratchDir home;
    nameOnly(home.path().toStdString(), "alice");
    QvProcess qv(service, home.path().toStdString(), options("keys", display.name()));
    ASSERT_TRUE(waitUntil([&] { return display.focusWindowOf(qv.pid()); }, StepLimit))
        << stuckAt("seeing qv's window") << qv.report();
    ASSERT_TRUE(hears(qv, "Password, password edit")) << stuckAt("the sign-in form") << qv.report();

    // The message has the focus; Enter closes it and the focus is back on the password.
    const auto closeTheMessage = [&](std::size_t focusedBefore, const std::string& seeing, const std::string& back) {
        ASSERT_TRUE(focusReaches(qv, focusedBefore, "Close")) << stuckAt(seeing) << qv.report();
        ASSERT_TRUE(display.focusWindowTitled(qv.pid(), MessageTitle));
        const std::size_t closing = qv.focuses().size();
        ASSERT_TRUE(display.keys({"Return"}));
        ASSERT_TRUE(waitUntil([&] { return display.windowTitlesOf(qv.pid()).size() == 1; }, StepLimit))
            << stuckAt("closing the error message") << qv.report();
        ASSERT_TRUE(display.focusWindowOf(qv.pid()));
        ASSERT_TRUE(focusReaches(qv, closing, "Password"))
            << stuckAt(back) << describe(qv.focusSince(closing)) << qv.report();
    };

    // The password left empty: the service refuses it ("malformed-request").
    std::size_t heard = qv.spoken().size();
    std::size_t focused = qv.focuses().size();
    ASSERT_TRUE(display.keys({"Return"}));
    ASSERT_TRUE(hears(qv, WrongNameOrPassword, heard)) << stuckAt("signing in without a password") << qv.report();
    ASSERT_NO_FATAL_FAILURE(
        closeTheMessage(focused, "seeing the error message", "coming back to the form after the empty password"));

    // A blank after the name: refused by qv itself, told the same way.
    focused = qv.focuses().size();
    ASSERT_TRUE(display.keys({"shift+Tab"}));
    ASSERT_TRUE(focusReaches(qv, focused, "User name")) << describe(qv.focusSince(focused));
    heard = qv.spoken().size();
    focused = qv.focuses().size();
    ASSERT_TRUE(display.keys({"End", "space", "Tab"}) && display.type(service.accounts()["alice"])
                && display.keys({"Return"}));
    ASSERT_TRUE(hears(qv, WrongNameOrPassword, heard))
        << stuckAt("signing in with a blank after the name") << qv.report();
    ASSERT_NO_FATAL_FAILURE(
        closeTheMessage(focused, "seeing the second error message", "coming back to the form after the blank"));

    // Two failures, each told once and never tried again; then the right name signs in.
    EXPECT_EQ(countOf(qv.log(), "Connection error"), 2u) << qv.log();
    focused = qv.focuses().size();
    ASSERT_TRUE(display.keys({"shift+Tab"}));
    ASSERT_TRUE(focusReaches(qv, focused, "User name")) << describe(qv.focusSince(focused));
    heard = qv.spoken().size();
    // What is typed is said back, the name replacing the one Shift+Tab selected;
    // nothing of the password.
    ASSERT_TRUE(display.type("alice"));
    const auto typedSince = [&qv](std::size_t since) {
        std::string typed;
        const std::vector<std::string> texts = qv.spoken();
        for (std::size_t i = since; i < texts.size(); ++i)
            typed += texts[i];
        return typed;
    };
    EXPECT_TRUE(waitUntil([&] { return typedSince(heard) == "alice"; }, StepLimit))
        << stuckAt("hearing the name typed") << typedSince(heard) << qv.report();
    focused = qv.focuses().size();
    ASSERT_TRUE(display.keys({"Tab"}));
    ASSERT_TRUE(focusReaches(qv, focused, "Password")) << describe(qv.focusSince(focused));
    const std::string password = service.accounts()["alice"];
    const std::size_t typingPassword = qv.spoken().size();
    ASSERT_TRUE(display.type(password) && display.keys({"Return"}));
    EXPECT_TRUE(hears(qv, "Welcome, Alice", heard)) << stuckAt("signing in after the failures") << qv.report();
    const std::vector<std::string> afterPassword = qv.spoken();
    for (std::size_t i = typingPassword; i < afterPassword.size(); ++i)
        EXPECT_TRUE(afterPassword[i].empty() || password.find(afterPassword[i]) == std::string::npos)
            << "said of the password: " << afterPassword[i];
    EXPECT_EQ(countOf(qv.log(), "Connection error"), 2u) << qv.log();
    EXPECT_TRUE(qv.quit()) << qv.report();
}

// The service cannot be reached at the start with a remembered password: the
// error is told once, and Cancel (Escape) gives the form back instead of
// leaving the user at "Please wait" while qv retries for good, and keeps the
// remembered password for the next start.
TEST_F(SignInRoad, CancelGivesTheFormBackWhenTheServiceCannotBeReached)
{
    VirtualDisplay display;
    if (!display.installed())
        GTEST_SKIP() << display.problem();
    ASSERT_EQ(display.problem(), "") << stuckAt("starting a virtual display");
    ASSERT_EQ(service.stop().exitCode, 0) << stuckAt("stopping the local service");
    qv::test::QtScratchDir home;
    rememberSignIn(home.path().toStdString(), "alice", service.accounts()["alice"]);
    QvProcess qv(service, home.path().toStdString(), options("cancel", display.name()));
    ASSERT_TRUE(hears(qv, "Connection error")) << stuckAt("hearing that the service cannot be reached") << qv.report();
    ASSERT_TRUE(focusReaches(qv, 0, "Close")) << stuckAt("the error message") << qv.report();
    ASSERT_TRUE(display.focusWindowTitled(qv.pid(), MessageTitle));
    ASSERT_TRUE(display.keys({"Return"}));
    ASSERT_TRUE(waitUntil([&] { return display.windowTitlesOf(qv.pid()).size() == 1; }, StepLimit))
        << stuckAt("closing the error message") << qv.report();

    const std::size_t heard = qv.spoken().size();
    const std::size_t focused = qv.focuses().size();
    ASSERT_TRUE(display.focusWindowOf(qv.pid()) && display.keys({"Escape"}));
    ASSERT_TRUE(hears(qv, "Signing in was cancelled.", heard)) << stuckAt("cancelling the sign-in") << qv.report();
    ASSERT_TRUE(focusReaches(qv, focused, "Password"))
        << stuckAt("coming back to the form") << describe(qv.focusSince(focused)) << qv.report();
    EXPECT_FALSE(saysStarting(qv, "cancel", heard)) << "the line says what happened, not the key's name";
    // A cancel is the user's choice, not a refused password: it stays remembered.
    const std::string folder = home.path().toStdString();
    EXPECT_NE(settingsText(folder).find("userpw=" + EncryptPassword(service.accounts()["alice"])), std::string::npos)
        << settingsText(folder);

    // No attempt follows the cancel: the service back, the user signs in by
    // Enter on the remembered password the form holds.
    const std::size_t errors = countOf(qv.log(), "Connection error");
    ASSERT_EQ(service.start(), "") << stuckAt("starting the local service again");
    ASSERT_TRUE(display.keys({"Return"}));
    EXPECT_TRUE(hears(qv, "Welcome, Alice", heard)) << stuckAt("signing in after the cancel") << qv.report();
    EXPECT_EQ(countOf(qv.log(), "Connection error"), errors) << qv.log();
    EXPECT_TRUE(qv.quit()) << qv.report();
}

// From the first-run settings to the friends list in qv's own voice: Continue
// and Log in hide a form with the focus in it, and the focus goes on to the
// next form or the wait text without the empty friends list being heard on
// the way. In the list, the friend under the cursor and the count are said,
// also by an arrow key that cannot move, and also after the friend has gone
// offline and come back.
TEST_F(SignInRoad, TheFormsHideWithoutTheEmptyFriendsListAndTheListSaysTheFriend)
{
    VirtualDisplay display;
    if (!display.installed())
        GTEST_SKIP() << display.problem();
    ASSERT_EQ(display.problem(), "") << stuckAt("starting a virtual display");
    qv::test::QtScratchDir home;
    QvProcess qv(service, home.path().toStdString(), options("friends", display.name()));
    ASSERT_TRUE(waitUntil([&] { return display.focusWindowOf(qv.pid()); }, StepLimit))
        << stuckAt("seeing qv's window") << qv.report();
    ASSERT_TRUE(hearsStarting(qv, "Language:")) << stuckAt("the first-run settings") << qv.report();
    const auto friendsSince = [&](std::size_t heard, std::size_t focused) {
        for (std::size_t i = focused; i < qv.focuses().size(); ++i)
            if (qv.focuses()[i].name == "Friends")
                return true;
        return saysStarting(qv, "Friends", heard, true);
    };
    for (int tabs = 0; tabs < 12 && !(qv.focusSince(0) && qv.focusSince(0)->name == "Continue"); ++tabs) {
        const std::size_t focused = qv.focuses().size();
        ASSERT_TRUE(display.keys({"Tab"}));
        ASSERT_TRUE(waitUntil([&] { return qv.focuses().size() > focused; }, StepLimit)) << qv.report();
    }
    ASSERT_EQ(qv.focusSince(0)->name, "Continue") << stuckAt("Tab to Continue") << qv.report();

    std::size_t heard = qv.spoken().size();
    std::size_t focused = qv.focuses().size();
    ASSERT_TRUE(display.keys({"Return"}));
    ASSERT_TRUE(focusReaches(qv, focused, "User name")) << stuckAt("Continue to the sign-in form") << qv.report();
    EXPECT_FALSE(friendsSince(heard, focused)) << "Continue passed the friends list" << qv.report();

    heard = qv.spoken().size();
    focused = qv.focuses().size();
    ASSERT_TRUE(display.type("alice") && display.keys({"Tab"}) && display.type(service.accounts()["alice"])
                && display.keys({"Return"}));
    ASSERT_TRUE(hears(qv, "Welcome, Alice", heard)) << stuckAt("signing in") << qv.report();
    EXPECT_FALSE(friendsSince(heard, focused)) << "Log in passed the friends list" << qv.report();

    heard = qv.spoken().size();
    DemoUser bob(service.settings(), "bob", service.accounts()["bob"]);
    ASSERT_TRUE(bob.signIn()) << bob.errors();
    ASSERT_TRUE(hears(qv, "Bob Online", heard)) << stuckAt("hearing the friend come online") << qv.report();
    // The download window of the interface's sounds has gone; the main window takes the keys.
    ASSERT_TRUE(waitUntil([&] { return display.windowTitlesOf(qv.pid()).size() == 1; }, StepLimit)) << qv.report();
    ASSERT_TRUE(display.focusWindowOf(qv.pid()));
    ASSERT_TRUE(focusReaches(qv, 0, "Open the demo dialog")) << stuckAt("the main interface") << qv.report();
    for (int tabs = 0; tabs < 12 && qv.focusSince(0)->name != "Friends"; ++tabs) {
        focused = qv.focuses().size();
        ASSERT_TRUE(display.focusWindowOf(qv.pid()) && display.keys({"Tab"}));
        ASSERT_TRUE(waitUntil([&] { return qv.focuses().size() > focused; }, StepLimit)) << qv.report();
    }
    ASSERT_EQ(qv.focusSince(0)->name, "Friends") << stuckAt("Tab to the friends list") << qv.report();
    ASSERT_TRUE(hears(qv, "Bob Online, 1 of 1", heard)) << stuckAt("hearing who is in the list") << qv.report();
    heard = qv.spoken().size();
    ASSERT_TRUE(display.keys({"Down"}));
    EXPECT_TRUE(hears(qv, "Bob Online, 1 of 1", heard)) << stuckAt("Down on the only friend") << qv.report();

    // Bob goes and comes back: the cursor the list lost with its only friend
    // is on him again, and the list says him as it takes the focus.
    heard = qv.spoken().size();
    bob.signOut();
    ASSERT_TRUE(hears(qv, "Bob Offline", heard)) << stuckAt("hearing the friend go") << qv.report();
    heard = qv.spoken().size();
    DemoUser bobAgain(service.settings(), "bob", service.accounts()["bob"]);
    ASSERT_TRUE(bobAgain.signIn()) << bobAgain.errors();
    ASSERT_TRUE(hears(qv, "Bob Online", heard)) << stuckAt("hearing the friend come back") << qv.report();
    focused = qv.focuses().size();
    ASSERT_TRUE(display.focusWindowOf(qv.pid()) && display.keys({"Tab"}));
    ASSERT_TRUE(waitUntil([&] { return qv.focuses().size() > focused; }, StepLimit)) << qv.report();
    heard = qv.spoken().size();
    focused = qv.focuses().size();
    ASSERT_TRUE(display.keys({"shift+Tab"}));
    ASSERT_TRUE(focusReaches(qv, focused, "Friends")) << stuckAt("Shift+Tab back to the list") << qv.report();
    EXPECT_TRUE(hears(qv, "Bob Online, 1 of 1", heard))
        << stuckAt("hearing the friend back in the list") << qv.report();
    EXPECT_FALSE(saysStarting(qv, "Nothing selected", heard)) << qv.report();
    bobAgain.signOut();
    EXPECT_TRUE(qv.quit()) << qv.report();
}
