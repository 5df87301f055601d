#include "engine/exec/run_budget.h"

#include "engine/value/object_memory.h"

#include <algorithm>
#include <ctime>

namespace qv::engine {

namespace {

// Steps between two reads of the clock: a few milliseconds of the fastest loop.
constexpr std::uint64_t kClockEvery = 1 << 16;

std::int64_t cpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

void RunBudget::start()
{
    m_steps = 0;
    m_stopping = false;
    m_message.clear();
    m_stepLimit = m_limits.maxSteps ? m_limits.maxSteps : UINT64_MAX;
    m_deadline = m_limits.maxCpuMilliseconds
                     ? cpuNanoseconds() + static_cast<std::int64_t>(m_limits.maxCpuMilliseconds) * 1'000'000
                     : INT64_MAX;
    m_checkAt = m_deadline == INT64_MAX ? m_stepLimit : std::min(m_stepLimit, kClockEvery);
    arm();
}

void RunBudget::arm()
{
    // Past the check already (a spent grace): the next step checks again.
    const std::uint64_t ahead = m_checkAt >= m_steps ? m_checkAt - m_steps : 0;
    m_armed = m_left = ahead > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(ahead);
    m_armedAt = m_steps;
}

void RunBudget::check()
{
    count();
    const bool stepsOver = m_steps > m_stepLimit;
    const bool timeOver = !stepsOver && m_deadline != INT64_MAX && cpuNanoseconds() >= m_deadline;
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
    m_deadline = cpuNanoseconds() + GraceNanoseconds;
    m_checkAt = std::min(m_stepLimit, m_steps + kClockEvery);
    arm();
}

void RunBudget::fail() const
{
    ScriptError e(m_message);
    e.budget = true;
    throw e;
}

} // namespace qv::engine
