// The one clock behind every time-out, purge and pause of the program. Code
// that measures time takes a SteadyClock; tests give it a ManualClock and move
// it forward instead of sleeping.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace qv {

class SteadyClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~SteadyClock() = default;
    virtual TimePoint now() const = 0;

    // Milliseconds since the clock's epoch, for code that counts in plain numbers.
    std::int64_t nowMs() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
    }

    // The process-wide real clock (stateless, so sharing it is safe).
    static SteadyClock& system();
};

// A clock that only moves when told to. Worker threads may read it while the
// test moves it.
class ManualClock final : public SteadyClock {
public:
    explicit ManualClock(TimePoint start = TimePoint(std::chrono::hours(1))) : m_ticks(start.time_since_epoch().count()) {}
    TimePoint now() const override { return TimePoint(TimePoint::duration(m_ticks.load())); }
    void advance(std::chrono::milliseconds step)
    {
        m_ticks += std::chrono::duration_cast<TimePoint::duration>(step).count();
    }

private:
    std::atomic<TimePoint::rep> m_ticks;
};

} // namespace qv
