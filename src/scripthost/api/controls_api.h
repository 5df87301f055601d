// The control, timer and menu classes of every interface: constructors that
// make the real controls (entered in the registry of script-created objects
// under the interface's unique name, so that the interface frees them when it
// unloads or restarts), their properties, methods and events.
#pragma once

#include "scripthost/api/api_registrar.h"

#include <functional>
#include <memory>
#include <string>

namespace qv {

class ControlHost;
class ScriptObjectRegistry;
class TControl;
class TScriptObject;
struct ControlLayout;

// A constructor's owner (a control, nil for none) and its layout arguments
// from position `at` on (width, height, the two sets, the anchor, visible and,
// with `withEnabled`, enabled) with the tag at `tagAt`, checked as for every
// control; for the classes of higher layers that are controls too.
TControl* ScriptOwnerArg(engine::HostCall& call);
ControlLayout ScriptLayoutArgs(engine::HostCall& call, std::size_t at, bool withEnabled, std::size_t tagAt);

struct ControlPorts {
    ControlHost* host = nullptr;
    ScriptObjectRegistry* registry = nullptr;
    // The key under which the interface's objects are registered.
    std::function<std::string()> uniqueName;
    // A control may take the focus: the interface's window shows and no
    // message box is up. Before it does, the next spoken text is delayed.
    std::function<bool()> mayFocus;
    std::function<void()> delayNextSpeech;
};

class ControlsApi {
public:
    explicit ControlsApi(ControlPorts ports)
        : m_ports(std::move(ports))
    { }
    void bind(ApiBindings& bindings) const;
    void bindMenus(ApiBindings& bindings) const;

private:
    void bindConstructors(ApiBindings& b) const;
    void bindTimer(ApiBindings& b) const;
    // The members of TControl, also under every class that lists them again.
    void bindControlMembers(ApiBindings& b, const std::string& cls) const;
    void bindTextControls(ApiBindings& b) const;
    void bindLists(ApiBindings& b) const;
    void bindFocus(ApiBindings& b) const;
    engine::Variant adopt(std::unique_ptr<TScriptObject> object) const;

    ControlPorts m_ports;
};

} // namespace qv
