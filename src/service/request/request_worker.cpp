#include "service/request/request_worker.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>

namespace qv {

RequestWorker::RequestWorker(QObject* context, std::function<std::uint32_t()> step)
    : m_context(context)
    , m_step(std::move(step))
{
    // The compiler's and the engine's recursion live on other threads; the
    // step itself runs on the main thread, so a modest stack is enough here.
    setStackSize(4u * 1024u * 1024u);
}

RequestWorker::~RequestWorker()
{
    requestInterruption();
    while (!wait(std::chrono::milliseconds(5)))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void RequestWorker::start()
{
    QThread::start(QThread::LowestPriority);
}

// Sleeps 1 ms per unit of the pause; the main thread may change the pause at
// any time, so the decrement never goes below 0. True when it slept.
bool RequestWorker::countDown()
{
    bool slept = false;
    std::uint32_t left = m_pause.load();
    while (left != 0) {
        if (m_pause.compare_exchange_weak(left, left - 1)) {
            QThread::msleep(1);
            slept = true;
            left = m_pause.load();
        }
    }
    return slept;
}

void RequestWorker::run()
{
    while (!isInterruptionRequested()) {
        if (countDown())
            continue;
        std::uint32_t pause = 0;
        const bool ran = QMetaObject::invokeMethod(
            m_context,
            [&] {
                // Handed over just before the end was asked: the owner is
                // going away, so the step must not reach into it.
                if (isInterruptionRequested())
                    return;
                try {
                    pause = m_step();
                } catch (...) {
                    pause = 100; // the step guards its own actions; this is a last resort
                }
            },
            Qt::BlockingQueuedConnection);
        if (!ran)
            break;
        m_pause.store(pause);
    }
}

} // namespace qv
