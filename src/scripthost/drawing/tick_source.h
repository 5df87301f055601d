// Periodic ticks on the main thread, following the program's clock, so that
// timers, animations and the image purge run against a stepped clock in tests.
#pragma once

#include "core/clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace qv {

class TickSource {
public:
    virtual ~TickSource() = default;
    // The clock the ticks follow.
    virtual const SteadyClock& clock() const = 0;
    // Milliseconds on that clock.
    std::int64_t nowMs() const { return clock().nowMs(); }
    // Starts a periodic tick every `intervalMs` (at least 1) and returns its id.
    virtual int start(int intervalMs, std::function<void()> tick) = 0;
    // Stops a tick; unknown ids are ignored. Safe from inside the tick itself.
    virtual void stop(int id) = 0;
};

// The real clock: QTimer ticks in the Qt event loop.
class QtTickSource final : public TickSource {
public:
    QtTickSource();
    ~QtTickSource() override;
    const SteadyClock& clock() const override { return SteadyClock::system(); }
    int start(int intervalMs, std::function<void()> tick) override;
    void stop(int id) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// A clock that moves only when told: advancing fires every due tick in time order.
class SteppedTickSource final : public TickSource {
public:
    const SteadyClock& clock() const override { return m_clock; }
    int start(int intervalMs, std::function<void()> tick) override;
    void stop(int id) override;
    void advance(std::int64_t ms);
    int runningCount() const { return static_cast<int>(m_ticks.size()); }

private:
    struct Tick {
        int interval;
        std::int64_t due;
        std::function<void()> fn;
    };
    ManualClock m_clock{ManualClock::TimePoint{}};
    int m_nextId = 1;
    std::map<int, Tick> m_ticks;
};

} // namespace qv
