#pragma once
// The one native signature: every registered function, method, constructor,
// property accessor and event binder is a HostHandler.

#include "engine/value/object.h"

#include <functional>
#include <memory>
#include <span>
#include <string_view>

namespace qv::engine {

class TfsScript;
class TfsClassVariable;
class TfsCustomEvent;

struct HostCall {
    TfsScript& script;
    void* instance;              // the receiver's live instance; null for global functions and constructors
    const Variant& self;         // the receiver as a script value (nil when none)
    const TfsClassVariable* cls; // the class the member was registered on; null for global functions
    std::string_view name;       // the member name in upper case; "NAME.GET"/"NAME.SET" for indexed properties
    std::span<Variant> args;     // declared order, defaults filled in; var arguments are written back
};

using HostHandler = std::function<Variant(HostCall&)>;

// Installs (or, with a null adapter, removes) the native handler of an event
// on the host object: call.name is the event's name in upper case.
using EventBinder = std::function<void(HostCall&, std::shared_ptr<TfsCustomEvent>)>;

} // namespace qv::engine
