// The program's half of the AT-SPI checks' key protocol (qv_atspi.py): once its
// window is up it prints READY; then for each input line that names a key
// ("down", "up", "right", "left") it presses that key on the target and prints
// DONE. It quits when its input closes.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>

namespace qv::test {

inline void pressKey(QWidget* widget, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
}

// Runs the application's loop, pressing on `target` the keys the input names.
inline int runKeyLines(QWidget* target)
{
    const std::map<std::string, Qt::Key> keys{
        {"down", Qt::Key_Down}, {"up", Qt::Key_Up}, {"right", Qt::Key_Right}, {"left", Qt::Key_Left}};
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            QApplication::quit();
            return;
        }
        if (auto it = keys.find(line); it != keys.end())
            pressKey(target, it->second);
        std::printf("DONE %s\n", line.c_str());
        std::fflush(stdout);
    });
    std::printf("READY\n");
    std::fflush(stdout);
    return QApplication::exec();
}

} // namespace qv::test
