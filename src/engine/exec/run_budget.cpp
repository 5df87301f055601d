#include "engine/exec/run_budget.h"

#include "engine/value/object_memory.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <vector>

namespace qv::engine {

namespace {

// Steps between two reads of the clock: a few milliseconds of the fastest loop.
constexpr std::uint64_t kClockEvery = 1 << 16;

std::int64_t readCpuClock(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::atomic<RunBudget::CpuClock> g_cpuClock{&readCpuClock};

} // namespace

// Watches the runs that have a deadline, from a thread of its own, and ends a
// run's countdown once its thread's processor time passes the deadline. It
// sleeps while no run is watched; a watched run is looked at when its deadline
// can first have passed (processor time grows no faster than the wall clock)
// and at least every kPoll, so a step that takes long is stopped soon after.
class BudgetWatch {
public:
    static BudgetWatch& instance()
    {
        // Never destroyed: the thread may still wait when the process exits.
        static BudgetWatch* watch = new BudgetWatch;
        return *watch;
    }
    std::mutex& lock() { return m_lock; }
    // Both under lock().
    void add(RunBudget& b)
    {
        if (m_absent)
            return;
        m_runs.push_back(&b);
        b.m_watched = true;
        // A deadline is seconds away: a watch already looking again soon need not wake now.
        if (m_idle)
            m_changed.notify_one();
    }
    void remove(RunBudget& b)
    {
        m_runs.erase(std::find(m_runs.begin(), m_runs.end(), &b));
        b.m_watched = false;
    }
    // A watched run's deadline moved (it may be nearer): look again.
    void moved() { m_changed.notify_one(); }

private:
    static constexpr std::chrono::milliseconds kPoll{50};

    BudgetWatch()
    {
        try {
            std::thread([this] { run(); }).detach();
        } catch (const std::system_error&) {
            m_absent = true; // no thread to spare: the clock is read every so many steps only
        }
    }
    [[noreturn]] void run()
    {
        std::unique_lock<std::mutex> held(m_lock);
        for (;;) {
            if (m_runs.empty()) {
                m_idle = true;
                m_changed.wait(held);
                m_idle = false;
                continue;
            }
            std::int64_t sleep = std::chrono::nanoseconds(kPoll).count();
            const RunBudget::CpuClock clock = g_cpuClock.load();
            for (RunBudget* b : m_runs) {
                const std::int64_t left = b->m_deadline - clock(b->m_clock);
                // Past it: the run's next step checks.
                if (left <= 0)
                    std::atomic_ref<std::int64_t>(b->m_left).store(0, std::memory_order_relaxed);
                else
                    sleep = std::min(sleep, left);
            }
            m_changed.wait_for(held, std::chrono::nanoseconds(sleep));
        }
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<RunBudget*> m_runs;
    bool m_idle = false; // waiting for a run to watch, with no time set
    bool m_absent = false;
};

void RunBudget::setCpuClock(CpuClock clock)
{
    g_cpuClock.store(clock ? clock : &readCpuClock);
}

std::int64_t RunBudget::now() const
{
    return g_cpuClock.load()(m_clock);
}

void RunBudget::start()
{
    m_steps = 0;
    m_stopping = false;
    m_message.clear();
    m_stepLimit = m_limits.maxSteps ? m_limits.maxSteps : UINT64_MAX;
    BudgetWatch& watch = BudgetWatch::instance();
    std::lock_guard<std::mutex> held(watch.lock());
    if (m_limits.maxCpuMilliseconds) {
        if (pthread_getcpuclockid(pthread_self(), &m_clock) != 0)
            m_clock = CLOCK_THREAD_CPUTIME_ID; // the watch then cannot read it, but check() can
        m_deadline = now() + static_cast<std::int64_t>(m_limits.maxCpuMilliseconds) * 1'000'000;
        if (!m_watched)
            watch.add(*this);
    } else {
        m_deadline = INT64_MAX;
        if (m_watched)
            watch.remove(*this);
    }
    m_checkAt = m_deadline == INT64_MAX ? m_stepLimit : std::min(m_stepLimit, kClockEvery);
    arm(); // under the lock: a stop the watch meant for the run before is dropped
}

void RunBudget::finish() noexcept
{
    if (!m_watched)
        return;
    BudgetWatch& watch = BudgetWatch::instance();
    std::lock_guard<std::mutex> held(watch.lock());
    watch.remove(*this);
}

void RunBudget::arm()
{
    // Past the check already (a spent grace): the next step checks again.
    const std::uint64_t ahead = m_checkAt >= m_steps ? m_checkAt - m_steps : 0;
    m_armed = ahead > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(ahead);
    std::atomic_ref<std::int64_t>(m_left).store(m_armed, std::memory_order_relaxed);
    m_armedAt = m_steps;
}

void RunBudget::check()
{
    count();
    const bool stepsOver = m_steps > m_stepLimit;
    const bool timeOver = !stepsOver && m_deadline != INT64_MAX && now() >= m_deadline;
    if (!stepsOver && !timeOver) {
        m_checkAt = m_deadline == INT64_MAX ? m_stepLimit : std::min(m_stepLimit, m_steps + kClockEvery);
        arm();
        return;
    }
    if (m_stopping) {
        // The grace is spent as well: from now on every step fails.
        m_stepLimit = 0;
        m_checkAt = 0;
        arm();
        fail();
    }
    if (stepsOver)
        m_message =
            "the script ran too long (more than " + std::to_string(m_limits.maxSteps) + " steps) and was stopped";
    else
        m_message = "the script ran too long (more than " + std::to_string(m_limits.maxCpuMilliseconds)
                    + " ms of processor time) and was stopped";
    m_message = budgetMessage(m_programName, m_message);
    beginGrace();
    fail();
}

void RunBudget::stopFor(const std::string& message)
{
    if (m_stopping)
        return;
    count();
    m_message = message;
    beginGrace();
}

void RunBudget::beginGrace()
{
    m_stopping = true;
    m_stepLimit = m_steps + GraceSteps;
    m_checkAt = std::min(m_stepLimit, m_steps + kClockEvery);
    setDeadline(now() + GraceNanoseconds);
}

// Sets the deadline and starts the countdown, under the watch's lock when the
// run is watched, so that a stop the watch meant for the old deadline is dropped.
void RunBudget::setDeadline(std::int64_t deadline)
{
    if (!m_watched) {
        m_deadline = deadline;
        arm();
        return;
    }
    BudgetWatch& watch = BudgetWatch::instance();
    std::lock_guard<std::mutex> held(watch.lock());
    m_deadline = deadline;
    arm();
    watch.moved();
}

void RunBudget::fail() const
{
    ScriptError e(m_message);
    e.budget = true;
    throw e;
}

} // namespace qv::engine
