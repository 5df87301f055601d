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
#include <string>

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
        return qv;
    }

    VirtualDisplay display;
    LocalService service;
    std::map<std::string, QTemporaryDir> homes;
};

} // namespace qv::test
