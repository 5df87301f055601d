// TTimer: a main-thread timer for scripts. Its ticks come from the interface's
// tick source, so tests step it without sleeping.
#pragma once

#include "scripthost/api/script_object.h"

namespace qv {

class TTimer : public TScriptObject {
    Q_OBJECT
public:
    // `onTimer` names the script procedure ("" or "0": none).
    TTimer(ControlHost* host, int interval, std::string_view onTimer, bool enabled = false);
    ~TTimer() override;
    ControlKind kind() const override { return ControlKind::Timer; }

    int interval() const { return m_interval; }
    void setInterval(int interval);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    const EventHandler& onTimer() const { return m_onTimer; }
    void setOnTimer(EventHandler handler) { m_onTimer = std::move(handler); }
    // Ticking now: enabled with a positive interval.
    bool running() const { return m_tickId != 0; }

private:
    void restart();
    void stop();

    EventHandler m_onTimer;
    int m_interval;
    bool m_enabled;
    int m_tag = 0;
    int m_tickId = 0;
};

} // namespace qv
