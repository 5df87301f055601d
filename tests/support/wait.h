// Bounded waiting for a condition while the Qt event loop runs, so tests
// never sleep for a fixed time.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

#include <chrono>
#include <thread>

namespace qv::test {

template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Objects freed with deleteLater() go too, as they would in the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::yield();
    }
    return true;
}

} // namespace qv::test
