// The main() of every test program: GoogleTest inside a Qt application, so
// timers and queued calls run, and widgets where the suite has them. Widgets
// draw on the offscreen platform: test discovery runs without the suite's
// environment, and there is no display.
#ifdef QV_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
