#include "service/request/request_worker.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The worker hands steps to the main thread and honours the pause a step
// returns; ending it while a step waits does not dead-lock.
TEST(RequestWorker, StepsRunOnTheMainThreadUntilEnded)
{
    QObject context;
    int steps = 0;
    bool onMainThread = true;
    {
        RequestWorker worker(&context, [&] {
            onMainThread = onMainThread && QThread::currentThread() == context.thread();
            ++steps;
            return std::uint32_t(steps % 2 ? 5 : 0);
        });
        worker.start();
        ASSERT_TRUE(test::waitUntil([&] { return steps >= 5; }));
    }
    const int ended = steps;
    QCoreApplication::processEvents();
    EXPECT_EQ(steps, ended);
    EXPECT_TRUE(onMainThread);
}

// Once ending is asked, a step already handed over is not run: the worker's
// owner is going away, and what the step reaches may be gone with it.
TEST(RequestWorker, NoStepRunsWhileItEnds)
{
    QObject context;
    int steps = 0;
    bool ending = false;
    int stepsWhileEnding = 0;
    {
        RequestWorker worker(&context, [&] {
            ++steps;
            stepsWhileEnding += ending ? 1 : 0;
            return std::uint32_t(0); // the next step is handed over at once
        });
        worker.start();
        ASSERT_TRUE(test::waitUntil([&] { return steps >= 3; }));
        ending = true;
    }
    EXPECT_EQ(stepsWhileEnding, 0);
}

} // namespace
} // namespace qv
