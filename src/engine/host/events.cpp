/*
 * Implements the event adapter. call checks through a weak token that the script still exists and
 * runs the named procedure with the event's arguments. On failure it records which event failed,
 * hands the error to the script's reporting and returns null.
 */
#include "engine/host/events.h"

#include "engine/script.h"

namespace qv::engine {

TfsCustomEvent::TfsCustomEvent(TfsScript& script, Variant owner, std::string procedure, std::vector<ParamDecl> params,
                               std::string event)
    : m_script(&script)
    , m_alive(script.aliveToken())
    , m_owner(std::move(owner))
    , m_procedure(std::move(procedure))
    , m_params(std::move(params))
    , m_event(std::move(event))
{ }

bool TfsCustomEvent::alive() const
{
    return !m_alive.expired();
}

Variant TfsCustomEvent::call(std::span<Variant> args)
{
    if (!alive())
        return Variant::null();
    Variant result;
    if (!m_script->callProcedure(m_procedure, args, &result)) {
        // Falls back to the procedure name when no event name was given.
        m_script->noteEventError(m_event.empty() ? m_procedure : m_event, m_procedure);
        m_script->reportError();
        return Variant::null();
    }
    return result;
}

void TfsNotifyEvent::notify(const Variant& sender)
{
    Variant args[1] = {sender};
    call(std::span<Variant>(args, 1));
}

} // namespace qv::engine
