#pragma once
// Event adapters: the bridge from a host event to a script procedure.
//
// One generic adapter serves every event signature: it is made with the
// owning object, the script procedure and the event's typed parameter list,
// and calls the procedure with the event's arguments, writing var arguments
// back. The host keeps the adapter (a shared pointer) in its event property;
// once the program is cleared or destroyed the adapter does nothing.

#include "engine/host/declaration.h"
#include "engine/value/variant.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qv::engine {

class TfsScript;
struct ScriptAlive;

class TfsCustomEvent {
public:
    // event: what fires it, as "TButton.OnClick", for error reports.
    TfsCustomEvent(TfsScript& script, Variant owner, std::string procedure, std::vector<ParamDecl> params,
                   std::string event = {});
    virtual ~TfsCustomEvent() = default;

    // Calls the script procedure; var parameters are written back into args.
    // Never throws: a script error is reported through the program's error
    // handler (errorEvent() and errorProcedure() name this adapter) and the
    // result is null.
    Variant call(std::span<Variant> args);

    const std::string& procedureName() const { return m_procedure; }
    const std::string& eventName() const { return m_event; }
    const Variant& owner() const { return m_owner; }
    const std::vector<ParamDecl>& params() const { return m_params; }
    bool alive() const;

private:
    TfsScript* m_script;
    std::weak_ptr<ScriptAlive> m_alive;
    Variant m_owner;
    std::string m_procedure;
    std::vector<ParamDecl> m_params;
    std::string m_event;
};

// Sender-only events.
class TfsNotifyEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void notify(const Variant& sender);
};

} // namespace qv::engine
