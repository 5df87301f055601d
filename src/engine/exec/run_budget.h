#pragma once
// What one run (the main block, one event handler, one timer) may spend: steps
// and processor time. Loop turns and calls are a step each; what costs far
// more than a step (catching a raised error, a call refused at the depth
// limit) is charged as many. The clock is read only every so many steps, so
// an ordinary step stays one increment and one compare.
//
// Once a budget is spent the run is stopping: no handler catches the error,
// and finally blocks run on a small grace budget of their own, after which
// every step fails at once.

#include "engine/limits.h"
#include "engine/value/script_error.h"

#include <cstdint>
#include <string>

namespace qv::engine {

class RunBudget {
public:
    RunBudget(const Limits& limits, const std::string& programName)
        : m_limits(limits)
        , m_programName(programName)
    { }

    // A new run starts with the whole budget.
    void start();
    void step()
    {
        if (--m_left < 0)
            check();
    }
    // Something that costs n ordinary steps.
    void spend(std::uint64_t n)
    {
        m_left -= static_cast<std::int64_t>(n);
        if (m_left < 0)
            check();
    }
    bool stopping() const { return m_stopping; }
    // Another budget (memory) was spent: the run stops the same way.
    void stopFor(const std::string& message);

    // Catching an error costs this many steps (a raise and its unwinding take
    // about as long as 50 to 75 loop turns), a call refused at the depth limit as many.
    static constexpr std::uint64_t UnwindCost = 100;
    // What finally blocks may still spend once the run is stopping.
    static constexpr std::uint64_t GraceSteps = 100'000;
    static constexpr std::int64_t GraceNanoseconds = 200'000'000;

private:
    [[gnu::noinline]] void check();
    // Brings m_steps up to date with the countdown.
    void count() { m_steps = m_armedAt + (static_cast<std::uint64_t>(m_armed) - static_cast<std::uint64_t>(m_left)); }
    // Starts the countdown to m_checkAt from m_steps.
    void arm();
    void beginGrace();
    [[noreturn]] void fail() const;

    const Limits& m_limits;
    const std::string& m_programName;
    // A step is one decrement of m_left: the steps counted so far are m_steps
    // once count() has run (check() does), and check() runs when m_steps passes m_checkAt.
    std::int64_t m_left = INT64_MAX;
    std::int64_t m_armed = INT64_MAX; // m_left when the countdown started, at m_armedAt steps
    std::uint64_t m_armedAt = 0;
    std::uint64_t m_steps = 0;
    std::uint64_t m_checkAt = UINT64_MAX; // the step at which check() looks again
    std::uint64_t m_stepLimit = UINT64_MAX;
    std::int64_t m_deadline = INT64_MAX; // thread CPU time, in nanoseconds
    bool m_stopping = false;
    std::string m_message; // of the budget that was spent
};

} // namespace qv::engine
