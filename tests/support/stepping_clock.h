// A clock that moves on by a fixed step each time it is read, from any
// thread: a deadline taken from it passes after a few readings, so a test
// sees a time-out at once however long the time-out is.
#pragma once

#include "core/clock.h"

#include <atomic>

namespace qv::test {

class SteppingClock final : public SteadyClock {
public:
    explicit SteppingClock(std::chrono::milliseconds step) : m_step(step.count()) {}
    TimePoint now() const override
    {
        const auto ms = m_readings.fetch_add(1) * m_step;
        return TimePoint(std::chrono::hours(1)) + std::chrono::milliseconds(ms);
    }

private:
    const std::int64_t m_step;
    mutable std::atomic<std::int64_t> m_readings{0};
};

} // namespace qv::test
