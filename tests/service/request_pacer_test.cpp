#include "service/request/request.h"
#include "service/request/request_pacer.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr std::uint32_t Forever = 3'600'000; // an hour: the test never sees it pass

// Steps run on the main thread, back to back while a step leaves work (pause
// 0), and none runs once the pacer is stopped or gone.
TEST(RequestPacer, StepsRunOnTheMainThreadUntilStopped)
{
    int steps = 0;
    bool onMainThread = true;
    {
        RequestPacer pacer([&] {
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            ++steps;
            return std::uint32_t(steps % 2 ? 5 : 0);
        });
        pacer.start();
        ASSERT_TRUE(test::waitUntil([&] { return steps >= 5; }));
    }
    const int ended = steps;
    QCoreApplication::processEvents();
    EXPECT_EQ(steps, ended);
    EXPECT_TRUE(onMainThread);
}

// The pause a step returns holds until it passes or a new pause replaces it;
// a pause set inside a step is overruled by what the step returns; a step that
// stops the pacer is the last one.
TEST(RequestPacer, PauseRules)
{
    int steps = 0;
    RequestPacer* self = nullptr;
    std::function<std::uint32_t()> behaviour = [] { return Forever; };
    RequestPacer pacer([&] {
        ++steps;
        return behaviour();
    });
    self = &pacer;
    pacer.start();
    ASSERT_TRUE(test::waitUntil([&] { return steps == 1; }));

    // Idle: nothing more happens while the loop runs.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(steps, 1);

    // A new pause from outside restarts the wait.
    behaviour = [&] {
        self->setPause(0); // inside the step: no effect
        return Forever;
    };
    pacer.setPause(0);
    ASSERT_TRUE(test::waitUntil([&] { return steps == 2; }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(steps, 2);

    behaviour = [&] {
        self->stop();
        return std::uint32_t(0);
    };
    pacer.setPause(0);
    ASSERT_TRUE(test::waitUntil([&] { return steps == 3; }));
    EXPECT_FALSE(pacer.running());
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(steps, 3);
    pacer.setPause(0); // stopped: stays stopped
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(steps, 3);
}

// At rest no timer is armed at all; new work wakes the pacer. Work that comes
// during a step that then rests is not lost: one more step follows.
TEST(RequestPacer, RestsUntilWokenAndMissesNoWorkThatCameDuringAStep)
{
    int steps = 0;
    RequestPacer* self = nullptr;
    std::function<std::uint32_t()> behaviour = [] { return UntilWoken; };
    RequestPacer pacer([&] {
        ++steps;
        return behaviour();
    });
    self = &pacer;
    pacer.start();
    ASSERT_TRUE(test::waitUntil([&] { return steps == 1; }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(steps, 1);

    pacer.wake();
    ASSERT_TRUE(test::waitUntil([&] { return steps == 2; }));
    pacer.wake();
    pacer.wake(); // a second wake before the step adds no step
    ASSERT_TRUE(test::waitUntil([&] { return steps == 3; }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(steps, 3);

    behaviour = [&] {
        if (steps == 4)
            self->wake(); // work the step did not see
        return UntilWoken;
    };
    pacer.wake();
    ASSERT_TRUE(test::waitUntil([&] { return steps == 5; }));
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(steps, 5);

    // A pause from outside that has no end stops a running wait.
    behaviour = [] { return Forever; };
    pacer.wake();
    ASSERT_TRUE(test::waitUntil([&] { return steps == 6; }));
    pacer.setPause(UntilWoken);
    pacer.wake();
    ASSERT_TRUE(test::waitUntil([&] { return steps == 7; }));
}

// A step that throws does not end the pacing; the next step follows after the
// idle pause.
TEST(RequestPacer, AThrowingStepKeepsThePace)
{
    int steps = 0;
    RequestPacer pacer([&]() -> std::uint32_t {
        if (++steps == 1)
            throw std::runtime_error("step failed");
        return Forever;
    });
    pacer.start();
    ASSERT_TRUE(test::waitUntil([&] { return steps == 2; }));
    EXPECT_TRUE(pacer.running());
}

} // namespace
} // namespace qv
