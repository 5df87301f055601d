// The yardstick for qv's start: the smallest Qt Widgets program that shows a
// window, reporting its first loop pass with the window shown as qv does.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(640, 480);
    window.setWindowTitle("minimal");
    window.show();
    QTimer::singleShot(0, [] {
        std::fputs("first window shown\n", stderr);
        std::fflush(stderr);
    });
    return app.exec();
}
