// The pace of the request channel. Every step of the request thread runs on
// the main thread, and each step says how long to wait before the next one: 0
// while there is work (requests to send, interfaces to pump), the idle pause
// (100 ms) while something waits that no event announces, a deadline (a
// request's time-out, a reconnection's back-off), or no end at all at rest
// (UntilWoken). New work cuts any pause short. A single-shot timer of the main
// loop waits that long, so an idle program sleeps in its event loop and is
// not woken at all at rest; a pause of 0 runs the next step once the loop has
// served what else is waiting.
#pragma once

#include <QTimer>

#include <cstdint>
#include <functional>

namespace qv {

class RequestPacer {
public:
    // step runs on the thread that makes the pacer (the main thread) and
    // returns the pause before the next step, in milliseconds.
    explicit RequestPacer(std::function<std::uint32_t()> step);
    ~RequestPacer();
    RequestPacer(const RequestPacer&) = delete;
    RequestPacer& operator=(const RequestPacer&) = delete;

    // The first step runs on the loop's next pass.
    void start();
    // No step runs after this, not even one already due.
    void stop();
    bool running() const { return m_running; }
    // A new pause from now on (an error wants a slower retry). Inside a step
    // it changes nothing: the pause the step returns decides.
    void setPause(std::uint32_t ms);
    // New work: a pause that is still running ends now. Inside a step the
    // pause the step returns decides, unless it is longer than the idle pause
    // (a deadline, or UntilWoken): work that came meanwhile may be work the
    // step did not see, so one more step follows at once.
    void wake();

private:
    void runStep();

    std::function<std::uint32_t()> m_step;
    QTimer m_timer;
    bool m_running = false;
    bool m_inStep = false;
    bool m_wokenInStep = false;
};

} // namespace qv
