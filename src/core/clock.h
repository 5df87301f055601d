// The one clock behind every time-out, purge and pause of the program. Code
// that measures time takes a SteadyClock; tests give it a ManualClock and move
// it forward instead of sleeping.
#pragma once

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

// A clock that only moves when told to.
class ManualClock final : public SteadyClock {
public:
    explicit ManualClock(TimePoint start = TimePoint(std::chrono::hours(1))) : m_now(start) {}
    TimePoint now() const override { return m_now; }
    void advance(std::chrono::milliseconds step) { m_now += step; }

private:
    TimePoint m_now;
};

} // namespace qv
