#include "engine/exec/run_budget.h"

#include "engine/exec/budget_watch.h"
#include "engine/value/object_memory.h"

#include <algorithm>
#include <mutex>
#include <pthread.h>

namespace qv::engine {

namespace {

// Steps between two reads of the clock: a few milliseconds of the fastest loop.
constexpr std::uint64_t kClockEvery = 1 << 16;

} // namespace

std::int64_t RunBudget::now() const
{
    return m_watch ? m_watch->now(m_clock) : BudgetWatch::threadCpuTime(m_clock);
}

void RunBudget::start()
{
    m_steps = 0;
    m_stopping = false;
    m_message.clear();
    m_stepLimit = m_limits.maxSteps ? m_limits.maxSteps : UINT64_MAX;
    if (m_watch != m_limits.watch)
        finish(); // leaves the watch of the run before
    m_watch = m_limits.watch;
    if (!m_limits.maxCpuMilliseconds) {
        finish();
        m_deadline = INT64_MAX;
        m_checkAt = m_stepLimit;
        arm();
        return;
    }
    if (pthread_getcpuclockid(pthread_self(), &m_clock) != 0)
        m_clock = CLOCK_THREAD_CPUTIME_ID; // the watch then cannot read it, but check() can
    m_checkAt = std::min(m_stepLimit, kClockEvery);
    const std::int64_t deadline = now() + static_cast<std::int64_t>(m_limits.maxCpuMilliseconds) * 1'000'000;
    if (!m_watch) {
        m_deadline = deadline;
        arm();
        return;
    }
    std::lock_guard<std::mutex> held(m_watch->lock());
    m_deadline = deadline;
    if (!m_watched)
        m_watched = m_watch->add(*this);
    arm(); // under the lock: a stop the watch meant for the run before is dropped
}

void RunBudget::finish() noexcept
{
    if (!m_watched)
        return;
    std::lock_guard<std::mutex> held(m_watch->lock());
    m_watch->remove(*this);
    m_watched = false;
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
    std::lock_guard<std::mutex> held(m_watch->lock());
    m_deadline = deadline;
    arm();
    m_watch->moved();
}

void RunBudget::fail() const
{
    ScriptError e(m_message);
    e.budget = true;
    throw e;
}

} // namespace qv::engine
