#pragma once
// Watches the runs that have a processor-time deadline, from a thread of its
// own, and ends a run's step countdown once its thread's processor time passes
// the deadline, so that a step that takes long (a host call, an operation on a
// long text or list) stops the run at the next step after it.
//
// Whoever runs scripts owns one and hands it to them through Limits::watch;
// it must outlive every run it watches. The thread starts with the first
// watched run and sleeps with no time set while no run is watched; the
// destructor ends it. Runs without a watch, or when no thread can be started,
// read the clock every so many steps only.

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::engine {

class RunBudget;

class BudgetWatch {
public:
    // Processor time in nanoseconds of a thread's clock; called from the
    // watch's thread and from the runs' threads.
    using CpuClock = std::function<std::int64_t(clockid_t clock)>;
    static std::int64_t threadCpuTime(clockid_t clock);

    // Tests pass a clock they move.
    explicit BudgetWatch(CpuClock clock = &threadCpuTime);
    ~BudgetWatch();
    BudgetWatch(const BudgetWatch&) = delete;
    BudgetWatch& operator=(const BudgetWatch&) = delete;

    std::int64_t now(clockid_t clock) const { return m_clock(clock); }

private:
    friend class RunBudget;
    std::mutex& lock() { return m_lock; }
    // Under lock(). False when there is no thread to watch with.
    bool add(RunBudget& b);
    void remove(RunBudget& b);
    // A watched run's deadline moved (it may be nearer): look again.
    void moved() { m_changed.notify_one(); }
    void run();

    const CpuClock m_clock;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<RunBudget*> m_runs;
    std::thread m_thread;
    bool m_idle = false;   // waiting for a run to watch, with no time set
    bool m_absent = false; // no thread could be started
    bool m_ending = false;
};

} // namespace qv::engine
