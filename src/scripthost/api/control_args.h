// Arguments of control constructors as scripts pass them: the owner, the
// layout arguments (size rules, position sets, anchor, visibility, state, tag)
// and the names of event procedures; and the receiver and properties of host
// classes. Every binder of script classes reads them the same way.
#pragma once

#include "engine/host/host_call.h"
#include "scripthost/api/api_registrar.h"
#include "scripthost/api/script_events.h"
#include "scripthost/controls/crosscontrols.h"

#include <cstddef>
#include <string>

namespace qv {

// An event argument: the procedure's name; any other value names none.
std::string procedureArg(const engine::Variant &v);
// A size rule: an ordinal of TLayoutParams, nothing else.
TLayoutParams ruleArg(const engine::Variant &v);
PositionSet setArg(const engine::Variant &v, int count);
// The layout arguments from position `at` on: width, height, the two sets,
// the anchor, visible and (when the class has it) enabled; the tag at `tagAt`.
ControlLayout layoutArgs(engine::HostCall &c, std::size_t at, bool withEnabled, std::size_t tagAt);
// A constructor's owner: a control, nil for none.
TControl *ownerArg(engine::HostCall &c);

namespace binding {

// The receiver of a member call as the host object of class T.
template <typename T>
T &obj(engine::HostCall &c)
{
    T *object = ScriptObjectOf<T>(c.script, c.self);
    if (!object)
        throw TScriptError("Object is nil");
    return *object;
}

// A property of class T read and written through two callables.
template <typename T, typename Get, typename Set>
void prop(ApiBindings &b, std::string_view cls, std::string_view name, Get get, Set set)
{
    b.property(
        cls, name, [get](engine::HostCall &c) { return engine::Variant(get(obj<T>(c))); },
        [set](engine::HostCall &c) {
            set(obj<T>(c), c.args[0]);
            return engine::Variant();
        });
}

} // namespace binding

} // namespace qv
