// Host objects that are no script controls (notifications, settings, sounds,
// the user record) as scripts hold them: weak handles checked on every use.
#pragma once

#include "engine/host/events.h"
#include "engine/value/object.h"

#include <memory>
#include <string>
#include <string_view>

namespace qv {

namespace engine {
class TfsScript;
}

// The host object of class cls behind a script value; null for nil. A freed
// object, an object of another class or one the script made itself is a
// script error (TScriptError).
void* HostObjectOf(const engine::Variant& value, std::string_view cls);

template <typename T>
T* HostObjectOf(const engine::Variant& value, std::string_view cls)
{
    return static_cast<T*>(HostObjectOf(value, cls));
}

// The same, where nil is an error too.
template <typename T>
T& HostObjectRef(const engine::Variant& value, std::string_view cls)
{
    T* object = HostObjectOf<T>(value, cls);
    if (!object)
        throw std::runtime_error("Object is nil");
    return *object;
}

// A script number as a 32-bit integer; a wider one is a script error.
int ScriptInt(const engine::Variant& value);

// A script procedure as an event adapter: none for "" and "0" (and for values
// that are no text); "Method event not found: " and the name when the program
// has no such procedure.
std::shared_ptr<engine::TfsCustomEvent> ScriptEventByName(engine::TfsScript& script, const engine::Variant& name,
                                                          std::string_view params, engine::Variant owner = {});

} // namespace qv
