#include "scripthost/controls/script_timer.h"

#include "scripthost/api/object_registry.h"
#include "scripthost/controls/control_host.h"
#include "scripthost/drawing/tick_source.h"

namespace qv {

TTimer::TTimer(ControlHost* host, int interval, std::string_view onTimer, bool enabled)
    : TScriptObject(host)
    , m_interval(interval)
    , m_enabled(enabled)
{
    if (host && !IsNoProcedure(onTimer))
        m_onTimer = host->findScriptEvent(onTimer);
    restart();
}

TTimer::~TTimer()
{
    markDisposed();
    stop();
    if (host()) {
        if (auto owned = host()->registry().take(this))
            (void)owned.release(); // being destroyed already; only leave the registry
    }
}

void TTimer::setInterval(int interval)
{
    m_interval = interval;
    restart();
}

void TTimer::setEnabled(bool enabled)
{
    m_enabled = enabled;
    restart();
}

void TTimer::stop()
{
    if (m_tickId != 0 && host())
        host()->ticks().stop(m_tickId);
    m_tickId = 0;
}

void TTimer::restart()
{
    stop();
    // An interval of 0 or less would tick as fast as the loop turns: it does not run.
    if (!m_enabled || m_interval <= 0 || !host() || isDisposed())
        return;
    m_tickId = host()->ticks().start(m_interval, [this] {
        if (!isDisposed())
            fire(m_onTimer);
    });
}

} // namespace qv
