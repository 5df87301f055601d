#include "service/request/request.h"
#include "service/request/request_pacer.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr std::uint32_t Forever = 3'600'000; // an hour: the test never sees it pass

// A started pacer whose steps do what behaviour says, counted.
struct RequestPacerTest : ::testing::Test {
    int steps = 0;
    std::function<std::uint32_t()> behaviour = [] { return Forever; };
    RequestPacer pacer{[this] {
        ++steps;
        return behaviour();
    }};

    void SetUp() override
    {
        pacer.start();
        ASSERT_TRUE(test::waitUntil([&] { return steps == 1; }));
    }
    // The loop runs a while: a step that should not come would.
    static void spin()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
};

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
TEST_F(RequestPacerTest, PauseRules)
{
    RequestPacer* self = &pacer;
    // Idle: nothing more happens while the loop runs.
    spin();
    EXPECT_EQ(steps, 1);

    // A new pause from outside restarts the wait.
    behaviour = [&] {
        self->setPause(0); // inside the step: no effect
        return Forever;
    };
    pacer.setPause(0);
    ASSERT_TRUE(test::waitUntil([&] { return steps == 2; }));
    spin();
    EXPECT_EQ(steps, 2);

    behaviour = [&] {
        self->stop();
        return std::uint32_t(0);
    };
    pacer.setPause(0);
    ASSERT_TRUE(test::waitUntil([&] { return steps == 3; }));
    EXPECT_FALSE(pacer.running());
    spin();
    EXPECT_EQ(steps, 3);
    pacer.setPause(0); // stopped: stays stopped
    spin();
    EXPECT_EQ(steps, 3);
}

// At rest no timer is armed at all; new work wakes the pacer. Work that comes
// during a step that then rests or waits for a deadline is not left waiting:
// one more step follows.
TEST_F(RequestPacerTest, RestsUntilWokenAndMissesNoWorkThatCameDuringAStep)
{
    RequestPacer* self = &pacer;
    behaviour = [] { return UntilWoken; };
    pacer.setPause(UntilWoken);
    spin();
    EXPECT_EQ(steps, 1);

    pacer.wake();
    ASSERT_TRUE(test::waitUntil([&] { return steps == 2; }));
    pacer.wake();
    pacer.wake(); // a second wake before the step adds no step
    ASSERT_TRUE(test::waitUntil([&] { return steps == 3; }));
    spin();
    EXPECT_EQ(steps, 3);

    behaviour = [&] {
        if (steps == 4 || steps == 6)
            self->wake(); // work the step did not see
        return steps < 6 ? UntilWoken : Forever;
    };
    pacer.wake();
    ASSERT_TRUE(test::waitUntil([&] { return steps == 5; }));
    spin();
    EXPECT_EQ(steps, 5);
    pacer.wake();
    ASSERT_TRUE(test::waitUntil([&] { return steps == 7; })) << "a deadline does not hold it back either";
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
