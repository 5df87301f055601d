// The local service's main interface as a user meets it with the real qv:
// pushed notifications stay unread until the read command reads them, the read
// command says when there are none, and a runits change is said once.
#include "local_service.h"
#include "qv_process.h"
#include "road_steps.h"
#include "virtual_display.h"

#include "support/qt_scratch_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qv;
using namespace qv::test;

TEST(MainRoad, APushedNotificationStaysUnreadUntilReadAndRunitsAreSaidOnce)
{
    VirtualDisplay display;
    if (!display.installed())
        GTEST_SKIP() << display.problem();
    ASSERT_EQ(display.problem(), "") << stuckAt("starting a virtual display");
    LocalService service;
    const std::string problem = service.start();
    ASSERT_TRUE(problem.empty()) << stuckAt("starting the local service") << problem;
    qv::test::QtScratchDir home;
    rememberSignIn(home.path().toStdString(), "alice", service.accounts()["alice"]);
    QvProcess qv(service, home.path().toStdString(),
                 QvOptions{"qv-main-road-" + service.settings().port, display.name(), {}});
    ASSERT_TRUE(hears(qv, "Welcome, Alice")) << stuckAt("signing in") << qv.report();
    ASSERT_TRUE(display.focusWindowOf(qv.pid()));
    ASSERT_TRUE(focusReaches(qv, 0, "Open the demo dialog")) << describe(qv.focusSince(0)) << qv.report();

    // Nothing to read yet.
    std::size_t heard = qv.spoken().size();
    ASSERT_TRUE(display.keys({"ctrl+n"}));
    EXPECT_TRUE(hears(qv, "No unread notifications", heard)) << stuckAt("reading with none") << qv.report();

    // A push is said at once and stays unread until the read command.
    heard = qv.spoken().size();
    ASSERT_EQ(service.run({"push", "alice", "notify", "Hello, Alice"}).exitCode, 0);
    ASSERT_TRUE(hears(qv, "Notification: Hello, Alice", heard)) << stuckAt("hearing the push") << qv.report();
    heard = qv.spoken().size();
    ASSERT_TRUE(display.keys({"ctrl+n"}));
    EXPECT_TRUE(hears(qv, "Unread notifications: 1", heard)) << stuckAt("reading the unread one") << qv.report();
    EXPECT_TRUE(hears(qv, "Notification: Hello, Alice", heard)) << qv.report();
    heard = qv.spoken().size();
    ASSERT_TRUE(display.keys({"ctrl+n"}));
    EXPECT_TRUE(hears(qv, "No unread notifications", heard)) << stuckAt("reading again once read") << qv.report();

    // The runits change is the host's to say, once, in one wording.
    heard = qv.spoken().size();
    ASSERT_EQ(service.run({"push", "alice", "runits", "1500"}).exitCode, 0);
    ASSERT_TRUE(hears(qv, "+500 runits! You now have 1500 runits!", heard))
        << stuckAt("hearing the runits change") << qv.report();
    const std::vector<std::string> said = qv.spoken();
    EXPECT_EQ(std::count_if(said.begin() + static_cast<std::ptrdiff_t>(heard), said.end(),
                            [](const std::string& text) { return text.find("1500") != std::string::npos; }),
              1)
        << qv.report();

    // Escape hides qv (Hide is the window's cancel button): it says so, with
    // the key that shows it again, and that key does.
    heard = qv.spoken().size();
    ASSERT_TRUE(display.focusWindowOf(qv.pid()) && display.keys({"Escape"}));
    EXPECT_TRUE(hearsContaining(qv, " is hidden. To show it, press Ctrl+Alt+T.", heard))
        << stuckAt("hiding qv with Escape") << qv.report();
    ASSERT_TRUE(waitUntil([&] { return display.windowTitlesOf(qv.pid()).empty(); }, StepLimit))
        << stuckAt("qv's window going away") << qv.report();
    // The window comes back; the focus with it is a window manager's to give,
    // and the virtual display has none.
    ASSERT_TRUE(display.keys({"ctrl+alt+t"}));
    EXPECT_TRUE(waitUntil([&] { return !display.windowTitlesOf(qv.pid()).empty(); }, StepLimit))
        << stuckAt("showing qv again with Ctrl+Alt+T") << qv.report();
    EXPECT_TRUE(qv.quit()) << qv.report();
}
