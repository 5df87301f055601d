#pragma once
// What one run (the main block, one event handler, one timer) may spend: steps
// and processor time. Loop turns and calls are a step each; what costs far
// more than a step (catching a raised error, a call refused at the depth
// limit) is charged as many. An ordinary step stays one decrement and one
// compare: the clock is read every so many steps, and the watch
// (Limits::watch, see budget_watch.h) ends the countdown once the run's
// processor time passes its deadline, so a step that takes long (a host call,
// an operation on a long text or list) stops the run at the next step after it.
//
// Once a budget is spent the run is stopping: no handler catches the error,
// and finally blocks run on a small grace budget of their own, after which
// every step fails at once.

#include "engine/limits.h"
#include "engine/value/script_error.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>

namespace qv::engine {

class RunBudget {
public:
    RunBudget(const Limits& limits, const std::string& programName)
        : m_limits(limits)
        , m_programName(programName)
    { }
    ~RunBudget() { finish(); }
    RunBudget(const RunBudget&) = delete;
    RunBudget& operator=(const RunBudget&) = delete;

    // A new run starts with the whole budget; finish() ends it.
    void start();
    void finish() noexcept;
    void step()
    {
#if defined(__x86_64__)
        // One decrement of memory, as a plain "--m_left < 0" compiles to; in
        // assembly, so that the watch thread's atomic store is not a data race.
        bool spent;
        asm("subq $1, %0" : "+m"(m_left), "=@ccs"(spent));
        if (spent)
            check();
#else
        spend(1);
#endif
    }
    // Something that costs n ordinary steps.
    void spend(std::uint64_t n)
    {
        std::atomic_ref<std::int64_t> left(m_left);
        const std::int64_t now = left.load(std::memory_order_relaxed) - static_cast<std::int64_t>(n);
        left.store(now, std::memory_order_relaxed);
        if (now < 0)
            check();
    }
    // Inside a native operation that works long, between two steps: stops
    // the run as a step would once the watch has ended its countdown (without
    // a watch, once the clock has passed the deadline), without charging a step.
    void poll()
    {
        if (!m_watched || std::atomic_ref<std::int64_t>(m_left).load(std::memory_order_relaxed) <= 0)
            check();
    }
    bool stopping() const
    {
        return m_stopping;
    }
    // Another budget (memory) was spent: the run stops the same way.
    void stopFor(const std::string& message);

    // Catching an error costs this many steps (a raise and its unwinding take
    // about as long as 50 to 75 loop turns), a call refused at the depth limit as many.
    static constexpr std::uint64_t UnwindCost = 100;
    // What finally blocks may still spend once the run is stopping.
    static constexpr std::uint64_t GraceSteps = 100'000;
    static constexpr std::int64_t GraceNanoseconds = 200'000'000;

private:
    friend class BudgetWatch;
    [[gnu::noinline]] void check();
    // Brings m_steps up to date with the countdown.
    void count()
    {
        const auto left =
            static_cast<std::uint64_t>(std::atomic_ref<std::int64_t>(m_left).load(std::memory_order_relaxed));
        m_steps = m_armedAt + (static_cast<std::uint64_t>(m_armed) - left);
    }
    // Starts the countdown to m_checkAt from m_steps.
    void arm();
    void beginGrace();
    void setDeadline(std::int64_t deadline);
    std::int64_t now() const;
    [[noreturn]] void fail() const;

    const Limits& m_limits;
    const std::string& m_programName;
    // A step is one decrement of m_left: the steps counted so far are m_steps
    // once count() has run (check() does), and check() runs when m_steps
    // passes m_checkAt, or when the watch thread sets m_left to 0. Outside
    // step() it is read and written through std::atomic_ref only.
    alignas(std::atomic_ref<std::int64_t>::required_alignment) std::int64_t m_left = INT64_MAX;
    std::int64_t m_armed = INT64_MAX; // m_left when the countdown started, at m_armedAt steps
    std::uint64_t m_armedAt = 0;
    std::uint64_t m_steps = 0;
    std::uint64_t m_checkAt = UINT64_MAX; // the step at which check() looks again
    std::uint64_t m_stepLimit = UINT64_MAX;
    // Thread processor time, in nanoseconds; written under the watch's lock
    // while the run is watched.
    std::int64_t m_deadline = INT64_MAX;
    clockid_t m_clock = CLOCK_THREAD_CPUTIME_ID; // of the thread the run started on
    BudgetWatch* m_watch = nullptr;              // of the current run: its clock, and its lock when watched
    bool m_watched = false;                      // in m_watch's list
    bool m_stopping = false;
    std::string m_message; // of the budget that was spent
};

} // namespace qv::engine
