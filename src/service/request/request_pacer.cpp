#include "service/request/request_pacer.h"

#include "core/guarded_call.h"
#include "service/request/request.h"

#include <algorithm>
#include <climits>

namespace qv {

namespace {

int timerInterval(std::uint32_t ms)
{
    return static_cast<int>(std::min<std::uint32_t>(ms, INT_MAX));
}

} // namespace

RequestPacer::RequestPacer(std::function<std::uint32_t()> step)
    : m_step(std::move(step))
{
    m_timer.setSingleShot(true);
    // A few milliseconds of slack let the system bundle wake-ups; nothing here
    // needs a sharper pause.
    m_timer.setTimerType(Qt::CoarseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { runStep(); });
}

RequestPacer::~RequestPacer()
{
    stop();
}

void RequestPacer::start()
{
    m_running = true;
    m_timer.start(0);
}

void RequestPacer::stop()
{
    m_running = false;
    m_timer.stop();
}

void RequestPacer::setPause(std::uint32_t ms)
{
    if (!m_running || m_inStep)
        return;
    if (ms == UntilWoken)
        m_timer.stop();
    else
        m_timer.start(timerInterval(ms));
}

void RequestPacer::wake()
{
    if (m_inStep)
        m_wokenInStep = true;
    else if (m_running && m_timer.remainingTime() != 0)
        m_timer.start(0);
}

// A timer slot: nothing may leave it by exception.
void RequestPacer::runStep()
{
    std::uint32_t pause = IdlePauseMs;
    m_inStep = true;
    m_wokenInStep = false;
    // The step guards its own actions; this is the last resort.
    guardedCall("request step", [&] { pause = m_step(); });
    m_inStep = false;
    // Work that came during the step may be work it did not see: it waits no
    // longer than the idle pause would have let it.
    if (m_wokenInStep && pause > IdlePauseMs)
        pause = 0;
    setPause(pause);
}

} // namespace qv
