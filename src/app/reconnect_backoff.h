// When to try the connection again after it was lost: 1 s after the first
// failure, doubling up to a minute, back to the start once a sign-in succeeds.
#pragma once

#include <chrono>
#include <functional>

namespace qv {

class ReconnectBackoff {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Ms = std::chrono::milliseconds;

    explicit ReconnectBackoff(Clock clock = std::chrono::steady_clock::now, Ms first = Ms(1000), Ms max = Ms(60000));

    // A connection attempt failed or the connection was lost.
    void failed();
    // The connection is up again.
    void reset();
    // Whether the next attempt may start now.
    bool due() const;
    // The wait before the next attempt, 0 when none is pending.
    Ms delay() const { return m_delay; }

private:
    Clock m_clock;
    Ms m_first;
    Ms m_max;
    Ms m_delay{0};
    std::chrono::steady_clock::time_point m_notBefore{};
};

} // namespace qv
