// Faults a user must hear about, with the real qv against the local service:
// the service frozen or killed under a signed-in user, a content archive the
// program refuses or cannot store, and a settings file it cannot read. Each is
// told in one plain sentence (never in the program's inner names), and qv goes
// on: it signs in again once the service is back.
#include "core/zip_writer.h"
#include "demo_user.h"
#include "local_service.h"
#include "qv_process.h"
#include "road_steps.h"
#include "virtual_display.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

using namespace qv;
using namespace qv::test;

namespace {

namespace fs = std::filesystem;

// A frozen service is noticed when a keep-alive ping goes unanswered until the
// next one (20 s apart), and signing in again backs off after failed attempts.
constexpr std::chrono::seconds LossLimit(150);

class QvFaultRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string problem = service.start();
        ASSERT_TRUE(problem.empty()) << stuckAt("starting the local service") << problem;
    }

    std::string dataHome() const { return home.path().toStdString(); }
    std::string qvData() const { return dataHome() + "/Nuvik.Vuvav"; }
    void remember(const std::string& name) { rememberSignIn(dataHome(), name, service.accounts()[name]); }
    QvOptions options(const std::string& instance)
    {
        return {"qv-e2e-fault-" + instance + "-" + service.settings().port, "", {}};
    }
    // Nothing the user heard named the program's inner parts.
    static std::string developerWordsIn(QvProcess& qv)
    {
        for (const std::string& text : qv.spoken())
            for (const char* inner : {"TConfigManager", "Main Unit", "_app_", "\r"})
                if (text.find(inner) != std::string::npos)
                    return text;
        return {};
    }

    LocalService service;
    qv::test::QtScratchDir home;
};

} // namespace

TEST_F(QvFaultRoad, AFrozenServiceIsToldAndQvSignsInAgainWhenItWakes)
{
    remember("alice");
    QvProcess qv(service, dataHome(), options("frozen"));
    ASSERT_TRUE(hears(qv, "Welcome, Alice")) << stuckAt("signing in") << qv.report();

    std::size_t mark = qv.spoken().size();
    ASSERT_TRUE(service.signal(SIGSTOP)) << stuckAt("freezing the service");
    const bool told = waitUntil([&] { return qv.saidSince(mark, "Offline"); }, LossLimit);
    ASSERT_TRUE(service.signal(SIGCONT)) << stuckAt("waking the service");
    EXPECT_TRUE(told) << stuckAt("hearing that the connection was lost") << qv.report();
    EXPECT_TRUE(qv.played("friend_offline.ogg"));

    mark = qv.spoken().size();
    EXPECT_TRUE(waitUntil([&] { return qv.saidSince(mark, "Welcome, Alice"); }, LossLimit))
        << stuckAt("signing in again by itself") << qv.report() << service.log();
    EXPECT_EQ(developerWordsIn(qv), "");
    EXPECT_TRUE(qv.quit()) << qv.report();
}

// At a table, the table's window in front: the loss is told all the same.
TEST_F(QvFaultRoad, AKilledServiceIsToldAtATableAndQvSignsInAgainWhenItIsBack)
{
    VirtualDisplay display;
    if (!display.installed())
        GTEST_SKIP() << display.problem();
    ASSERT_EQ(display.problem(), "") << stuckAt("starting a virtual display");
    remember("alice");
    QvOptions withDisplay = options("killed");
    withDisplay.display = display.name();
    QvProcess qv(service, dataHome(), withDisplay);
    ASSERT_TRUE(hears(qv, "Welcome, Alice")) << stuckAt("signing in") << qv.report();
    std::size_t mark = qv.spoken().size();
    ASSERT_TRUE(waitUntil([&] { return display.focusWindowOf(qv.pid()); }, StepLimit));
    // The greeting is said while the main interface still builds; a key pressed
    // before it has taken the focus is answered "Please wait…", as a user hears.
    ASSERT_TRUE(focusReaches(qv, 0, "Open the demo dialog"))
        << stuckAt("the main window taking the focus") << qv.report();
    ASSERT_TRUE(display.keys({"ctrl+t"}));
    ASSERT_TRUE(hears(qv, "Preparation", mark)) << stuckAt("opening a table with Ctrl+T") << qv.report();
    // The page is said as the table window is made, before it is shown: the
    // keys wait for the window and its first setting to have the focus.
    const std::size_t focused = qv.focuses().size();
    ASSERT_TRUE(waitUntil([&] { return display.focusWindowTitled(qv.pid(), "Stones"); }, StepLimit));
    ASSERT_TRUE(focusReaches(qv, focused, "Stones in the pile")) << describe(qv.focusSince(focused)) << qv.report();
    ASSERT_TRUE(display.keys({"Return"}));
    ASSERT_TRUE(hears(qv, "Waiting for players", mark)) << stuckAt("confirming the table's settings") << qv.report();

    mark = qv.spoken().size();
    ASSERT_TRUE(service.signal(SIGKILL)) << stuckAt("killing the service");
    EXPECT_TRUE(waitUntil([&] { return qv.saidSince(mark, "Offline"); }, LossLimit))
        << stuckAt("hearing that the connection was lost") << qv.report();
    const std::vector<std::string> heard = qv.spoken();
    EXPECT_EQ(std::count(heard.begin() + static_cast<std::ptrdiff_t>(mark), heard.end(), "Offline"), 1)
        << "the loss is told once, not at every attempt";

    mark = qv.spoken().size();
    ASSERT_EQ(service.start(), "") << stuckAt("starting the local service again");
    EXPECT_TRUE(waitUntil([&] { return qv.saidSince(mark, "Welcome, Alice"); }, LossLimit))
        << stuckAt("signing in again by itself") << qv.report() << service.log();
    EXPECT_TRUE(qv.quit()) << qv.report();
}

TEST_F(QvFaultRoad, ARefusedContentArchiveIsToldInPlainWords)
{
    // The service now sends an archive with an entry that climbs out of its folder.
    std::ofstream(service.folder() + "/content/mwnd_qv.zip", std::ios::binary | std::ios::trunc)
        << makeZip({{"snd/ok.ogg", "x"}, {"../../escape.txt", "out"}});
    remember("alice");
    QvProcess qv(service, dataHome(), options("refused"));
    EXPECT_TRUE(hears(qv, "The service's interface could not be installed: the service sent a damaged or unsafe "
                          "archive of its sounds and images."))
        << stuckAt("hearing why the main interface does not come") << qv.report();
    EXPECT_FALSE(qv.said("Welcome, Alice"));
    EXPECT_FALSE(fs::exists(qvData() + "/escape.txt"));
    EXPECT_FALSE(fs::exists(dataHome() + "/escape.txt"));
    EXPECT_TRUE(qv.running());
    EXPECT_EQ(developerWordsIn(qv), "");
    EXPECT_TRUE(qv.quit()) << qv.report();
}

TEST_F(QvFaultRoad, AContentFolderThatTakesNothingIsToldInPlainWords)
{
    // Where the content folder belongs lies a file: nothing can be stored
    // there, as on a read-only or full disk (and for root as well).
    fs::create_directories(qvData());
    std::ofstream(qvData() + "/content") << "not a folder";
    remember("alice");
    QvProcess qv(service, dataHome(), options("nowrite"));
    const std::string told = "The service's interface could not be installed: the disk is full or qv may not "
                             "write to its data folder, "
                             + qvData() + ".";
    EXPECT_TRUE(hears(qv, told)) << stuckAt("hearing why the main interface does not come") << qv.report();
    EXPECT_TRUE(qv.running());
    EXPECT_EQ(developerWordsIn(qv), "");
    EXPECT_TRUE(qv.quit()) << qv.report();
}

TEST_F(QvFaultRoad, ASettingsFileThatCannotBeReadIsToldInPlainWords)
{
    // In place of the settings file lies a folder: it can be neither read nor replaced.
    fs::create_directories(qvData() + "/config/app.ini");
    QvProcess qv(service, dataHome(), options("settings"));
    EXPECT_TRUE(hears(qv, "Your settings could not be read, so qv uses the default settings."))
        << stuckAt("hearing why the settings are the defaults") << qv.report();
    EXPECT_TRUE(hears(qv, "Language:, combo box, english")) << stuckAt("the first-run settings form") << qv.report();
    EXPECT_TRUE(qv.logHas("Settings file: ")) << qv.log();
    EXPECT_EQ(developerWordsIn(qv), "");
    EXPECT_TRUE(qv.quit()) << qv.report();
}

TEST_F(QvFaultRoad, ASettingsFileOfJunkIsToldOnceAndSavingKeepsIt)
{
    // A crash left the settings file full of zeros.
    fs::create_directories(qvData() + "/config");
    std::ofstream(qvData() + "/config/app.ini", std::ios::binary) << std::string(512, '\0');
    QvProcess qv(service, dataHome(), options("junk"));
    EXPECT_TRUE(hears(qv, "Your settings could not be read, so qv uses the default settings."))
        << stuckAt("hearing why the settings are the defaults") << qv.report();
    EXPECT_TRUE(hears(qv, "Language:, combo box, english")) << stuckAt("the first-run settings form") << qv.report();
    EXPECT_TRUE(qv.quit()) << qv.report();
    const auto spoken = qv.spoken();
    EXPECT_EQ(
        std::count(spoken.begin(), spoken.end(), "Your settings could not be read, so qv uses the default settings."),
        1);
    // Nothing of what lay there is gone.
    EXPECT_TRUE(settingsText(dataHome()).starts_with(std::string(512, '\0'))) << settingsText(dataHome()).size();
}

TEST_F(QvFaultRoad, AnOpenDataFolderIsClosedToOthersAndToldOnce)
{
    // A remembered password in a folder and a file everyone could read.
    remember("alice");
    fs::permissions(dataHome(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(qvData(), fs::perms::all);
    fs::permissions(qvData() + "/config", fs::perms::all);
    fs::permissions(qvData() + "/config/app.ini", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read
                                                      | fs::perms::group_write | fs::perms::others_read
                                                      | fs::perms::others_write);
    bool passable = true;
    for (fs::path above = fs::path(dataHome()).parent_path(); above != above.parent_path(); above = above.parent_path())
        passable = passable && (fs::status(above).permissions() & fs::perms::others_exec) != fs::perms::none;
    if (!passable)
        GTEST_SKIP() << "the test's home lies in a folder others cannot pass";
    QvProcess qv(service, dataHome(), options("open"));
    const std::string told = "Other users of this computer could open your qv folder " + qvData()
                             + ", where your remembered password is kept; qv has now closed it to them.";
    EXPECT_TRUE(hears(qv, told)) << stuckAt("hearing that the folder was open") << qv.report();
    // The remembered password still signs in.
    EXPECT_TRUE(hears(qv, "Welcome, Alice")) << stuckAt("signing in") << qv.report();
    EXPECT_EQ(fs::status(qvData()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(qvData() + "/config/app.ini").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(developerWordsIn(qv), "");
    EXPECT_TRUE(qv.quit()) << qv.report();
    const auto spoken = qv.spoken();
    EXPECT_EQ(std::count(spoken.begin(), spoken.end(), told), 1);
}

TEST_F(QvFaultRoad, AFriendsSecondConnectionEndingLeavesTheFriendOnline)
{
    remember("alice");
    QvProcess qv(service, dataHome(), options("presence"));
    ASSERT_TRUE(hears(qv, "Welcome, Alice")) << stuckAt("signing in") << qv.report();

    std::size_t mark = qv.spoken().size();
    DemoUser bob(service.settings(), "bob", service.accounts()["bob"]);
    ASSERT_TRUE(bob.signIn()) << bob.errors();
    ASSERT_TRUE(hears(qv, "Bob Online", mark)) << stuckAt("hearing the friend come online") << qv.report();

    // Bob also connects from elsewhere, and that connection ends; his qv stays.
    DemoUser bobElsewhere(service.settings(), "bob", service.accounts()["bob"]);
    bobElsewhere.xmpp().setResource("web");
    ASSERT_TRUE(bobElsewhere.signIn()) << bobElsewhere.errors();
    mark = qv.spoken().size();
    bobElsewhere.signOut();
    // The service hands the presences on in order: once Bob's qv has gone
    // too, the other connection's end has long been seen.
    bob.signOut();
    ASSERT_TRUE(hears(qv, "Bob Offline", mark)) << stuckAt("hearing the friend go") << qv.report();
    const std::vector<std::string> heard = qv.spoken();
    EXPECT_EQ(std::count(heard.begin() + static_cast<std::ptrdiff_t>(mark), heard.end(), "Bob Offline"), 1)
        << "only Bob's qv leaving is Bob going offline";
    EXPECT_TRUE(qv.quit()) << qv.report();
}
