// The steady clock behind every time-out of the service connection. Tests give
// the client a manual clock and move it forward instead of sleeping.
#pragma once

#include <chrono>

namespace qv {

class SteadyClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~SteadyClock() = default;
    virtual TimePoint now() const = 0;

    // The process-wide real clock (stateless, so sharing it is safe).
    static SteadyClock& system();
};

// A clock that only moves when told to.
class ManualClock final : public SteadyClock {
public:
    TimePoint now() const override { return m_now; }
    void advance(std::chrono::milliseconds step) { m_now += step; }

private:
    TimePoint m_now{std::chrono::hours(1)};
};

} // namespace qv
