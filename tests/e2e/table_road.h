// Two real qv programs at one table of the local service, followed by keyboard
// under a virtual display: the local service, the display, and the users'
// data folders with their remembered sign-in.
#pragma once

#include "local_service.h"
#include "qv_process.h"
#include "road_steps.h"
#include "virtual_display.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::test {

// One of the program's windows gets a title that starts so.
inline bool windowTitled(VirtualDisplay& display, QvProcess& qv, const std::string& start)
{
    return waitUntil(
        [&] {
            for (const std::string& title : display.windowTitlesOf(qv.pid()))
                if (title.rfind(start, 0) == 0)
                    return true;
            return false;
        },
        StepLimit);
}

// The user closed a table window: qv still runs, its main window (whose title
// starts like `mainTitle` up to the user's presence in brackets) is the one
// window shown and the focus came back to it after the first `focusMark`
// focus changes.
inline ::testing::AssertionResult backAtTheMainWindow(VirtualDisplay& display, QvProcess& qv,
                                                      const std::string& mainTitle, std::size_t focusMark)
{
    const std::string start = mainTitle.substr(0, mainTitle.rfind(" ("));
    const auto isMain = [&start](const std::string& title) { return title.rfind(start, 0) == 0; };
    const bool alone = waitUntil(
        [&] {
            const std::vector<std::string> titles = display.windowTitlesOf(qv.pid());
            return titles.size() == 1 && isMain(titles.front());
        },
        StepLimit);
    const bool focused = waitUntil(
        [&] {
            const std::optional<Focus> now = qv.focusSince(focusMark);
            return now && isMain(now->title);
        },
        StepLimit);
    if (!qv.running())
        return ::testing::AssertionFailure() << "qv ended\n" << qv.report();
    if (!alone) {
        std::string titles;
        for (const std::string& title : display.windowTitlesOf(qv.pid()))
            titles += " \"" + title + "\"";
        return ::testing::AssertionFailure() << "the windows shown are" << titles;
    }
    if (!focused)
        return ::testing::AssertionFailure() << "the main window has no focus: " << describe(qv.focusSince(focusMark));
    return ::testing::AssertionSuccess();
}

class TableRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display.installed())
            GTEST_SKIP() << display.problem();
        ASSERT_EQ(display.problem(), "") << stuckAt("starting a virtual display");
        const std::string problem = service.start();
        ASSERT_TRUE(problem.empty()) << stuckAt("starting the local service") << problem;
    }

    // A qv of its own for the demo user, signed in when it greets the user.
    std::unique_ptr<QvProcess> signIn(const std::string& name, const std::string& welcome)
    {
        rememberSignIn(homes[name].path().toStdString(), name, service.accounts()[name]);
        auto qv = std::make_unique<QvProcess>(
            service, homes[name].path().toStdString(),
            QvOptions{"qv-table-" + name + "-" + service.settings().port, display.name(), {}});
        EXPECT_TRUE(hears(*qv, welcome)) << stuckAt(name + " signing in") << qv->report();
        // Keys pressed before the main interface has taken the focus are
        // answered "Please wait…".
        EXPECT_TRUE(waitUntil([&] { return display.focusWindowOf(qv->pid()); }, StepLimit));
        EXPECT_TRUE(focusReaches(*qv, 0, "Open the demo dialog"))
            << stuckAt(name + "'s main window taking the focus") << qv->report();
        return qv;
    }

    // Bob joins the newest table of `game` with Ctrl+J as a viewer and, in the
    // chat history, asks to play (Shift+Enter); alice picks everybody with
    // Ctrl+A in her player list, which leaves her on the start button.
    void bobJoinsAndAlicePicksBoth(QvProcess& a, QvProcess& b, const std::string& game)
    {
        const std::size_t heard = a.spoken().size();
        ASSERT_TRUE(display.focusWindowOf(b.pid()) && display.keys({"ctrl+j"}));
        ASSERT_TRUE(windowTitled(display, b, game + " — [viewer only]")) << stuckAt("bob joining") << b.report();
        const std::size_t bobFocus = b.focuses().size();
        ASSERT_TRUE(display.focusWindowOf(b.pid()));
        ASSERT_TRUE(focusReaches(b, bobFocus, "Chat history")) << stuckAt("bob finding the chat") << b.report();
        ASSERT_TRUE(display.keys({"shift+Return"}));
        ASSERT_TRUE(hears(a, "Bob is no longer viewer only…", heard))
            << stuckAt("alice hearing bob wants to play") << a.report();
        const std::size_t aliceFocus = a.focuses().size();
        ASSERT_TRUE(display.focusWindowOf(a.pid()));
        ASSERT_TRUE(focusReaches(a, aliceFocus, "Players")) << stuckAt("alice finding the players") << a.report();
        ASSERT_TRUE(display.keys({"ctrl+a"}));
        ASSERT_TRUE(focusReaches(a, aliceFocus, "Start the game (2)"))
            << stuckAt("alice picking the players") << a.report();
    }

    VirtualDisplay display;
    LocalService service;
    std::map<std::string, QTemporaryDir> homes;
};

} // namespace qv::test
