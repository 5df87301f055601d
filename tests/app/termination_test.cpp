// A termination request reaches a program whose main thread is held (a long
// layout, a stuck call): it ends without the orderly close, with the status the
// signal itself would have given.
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int WaitMs = 90000; // generous: a sanitizer build on a busy machine

TEST(Termination, HeldMainThreadEndsAfterTheWatchdog)
{
    QProcess held;
    held.start(QStringLiteral(HELD_MAIN_THREAD), {});
    ASSERT_TRUE(held.waitForStarted(WaitMs));
    while (!held.canReadLine() && held.state() == QProcess::Running)
        held.waitForReadyRead(1000);
    ASSERT_EQ(held.readLine().trimmed(), "held");
    ASSERT_EQ(::kill(static_cast<pid_t>(held.processId()), SIGTERM), 0);
    ASSERT_TRUE(held.waitForFinished(WaitMs)) << "the held program did not end";
    EXPECT_EQ(held.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(held.exitCode(), 128 + SIGTERM);
}

} // namespace
