// Small helpers for binding the members of script objects (controls, timers,
// surfaces and the classes built on them): the object behind "self" of a call,
// properties through two callables, events kept in a setter or a field.
#pragma once

#include "scripthost/api/api_registrar.h"
#include "scripthost/api/script_events.h"

#include <initializer_list>
#include <memory>
#include <string_view>

namespace qv {

// The object of class T a member was called on; nil is a script error.
template <typename T>
T& ObjectOfCall(engine::HostCall& c)
{
    T* object = ScriptObjectOf<T>(c.script, c.self);
    if (!object)
        throw TScriptError("Object is nil");
    return *object;
}

// A property of class T read and written through two callables.
template <typename T, typename Get, typename Set>
void BindObjectProperty(ApiBindings& b, std::string_view cls, std::string_view name, Get get, Set set)
{
    b.property(
        cls, name, [get](engine::HostCall& c) { return engine::Variant(get(ObjectOfCall<T>(c))); },
        [set](engine::HostCall& c) {
            set(ObjectOfCall<T>(c), c.args[0]);
            return engine::Variant();
        });
}

// One row of a class's property table: how the property reads and, unless it
// is read-only (no setter), how it is written; the script resolves values that
// name objects.
template <typename T>
struct ObjectProperty {
    std::string_view name;
    engine::Variant (*get)(T&);
    void (*set)(T&, const engine::Variant& value, engine::TfsScript& script) = nullptr;
};

// Binds every row of a property table of class T.
template <typename T>
void BindObjectProperties(ApiBindings& b, std::string_view cls, std::initializer_list<ObjectProperty<T>> rows)
{
    for (const ObjectProperty<T>& row : rows) {
        engine::HostHandler setter;
        if (row.set)
            setter = [set = row.set](engine::HostCall& c) {
                set(ObjectOfCall<T>(c), c.args[0], c.script);
                return engine::Variant();
            };
        b.property(
            cls, row.name, [get = row.get](engine::HostCall& c) { return get(ObjectOfCall<T>(c)); },
            std::move(setter));
    }
}

// An event the object keeps through its setter.
template <typename T>
engine::EventBinder EventThroughSetter(void (T::*set)(EventHandler))
{
    return [set](engine::HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
        (ObjectOfCall<T>(c).*set)(ScriptEventHandler(std::move(adapter)));
    };
}

// An event the object keeps in a public handler field.
template <typename T>
engine::EventBinder EventInField(EventHandler T::*field)
{
    return [field](engine::HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
        ObjectOfCall<T>(c).*field = ScriptEventHandler(std::move(adapter));
    };
}

} // namespace qv
