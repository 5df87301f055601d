#include "engine/exec/budget_watch.h"

#include "engine/exec/run_budget.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <system_error>

namespace qv::engine {

namespace {

// A watched run is looked at when its deadline can first have passed
// (processor time grows no faster than the wall clock) and at least this
// often, so a step that takes long is stopped soon after it.
constexpr std::chrono::milliseconds kPoll{50};

} // namespace

std::int64_t BudgetWatch::threadCpuTime(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

BudgetWatch::BudgetWatch(CpuClock clock)
    : m_clock(clock ? std::move(clock) : CpuClock(&threadCpuTime))
{ }

BudgetWatch::~BudgetWatch()
{
    {
        std::lock_guard<std::mutex> held(m_lock);
        m_ending = true;
    }
    m_changed.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

bool BudgetWatch::add(RunBudget& b)
{
    if (m_absent)
        return false;
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            m_absent = true; // no thread to spare: the clock is read every so many steps only
            return false;
        }
    }
    m_runs.push_back(&b);
    // A deadline is seconds away: a watch already looking again soon need not wake now.
    if (m_idle)
        m_changed.notify_one();
    return true;
}

void BudgetWatch::remove(RunBudget& b)
{
    m_runs.erase(std::find(m_runs.begin(), m_runs.end(), &b));
}

void BudgetWatch::run()
{
    std::unique_lock<std::mutex> held(m_lock);
    while (!m_ending) {
        if (m_runs.empty()) {
            m_idle = true;
            m_changed.wait(held);
            m_idle = false;
            continue;
        }
        std::int64_t sleep = std::chrono::nanoseconds(kPoll).count();
        for (RunBudget* b : m_runs) {
            const std::int64_t left = b->m_deadline - m_clock(b->m_clock);
            // Past it: the run's next step checks.
            if (left <= 0)
                std::atomic_ref<std::int64_t>(b->m_left).store(0, std::memory_order_relaxed);
            else
                sleep = std::min(sleep, left);
        }
        m_changed.wait_for(held, std::chrono::nanoseconds(sleep));
    }
}

} // namespace qv::engine
