// The worker thread of the request channel: it sleeps through the pause the
// last step asked for, then hands the next step to the main thread and waits
// for it. It touches nothing else, so the request lists stay main-thread data.
#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>

namespace qv {

class RequestWorker : public QThread {
public:
    // step runs on the thread of context (the main thread) and returns the
    // next pause in milliseconds.
    RequestWorker(QObject* context, std::function<std::uint32_t()> step);
    // Asks the loop to end and waits, serving the main thread's events so the
    // worker's hand-over returns; a step handed over by then is not run.
    ~RequestWorker() override;

    void start();
    // Any thread: a new pause (used when an error wants a slower retry).
    void setPause(std::uint32_t ms) { m_pause.store(ms); }

protected:
    void run() override;

private:
    bool countDown();

    QObject* m_context;
    std::function<std::uint32_t()> m_step;
    std::atomic<std::uint32_t> m_pause{0};
};

} // namespace qv
