// Registers parts of the host API's declaration list into one program, each
// item with the handler that a binding gives it. Every handler runs inside one
// guard: an exception is reported as a script error whose place is the class
// word, "." and the member name (for example "TSelf.SENDREQUEST"), and the
// call returns null. A spent budget and exhausted memory are not: they fail
// the call (the run stops, or the script's handler takes "Out of memory").
// Items that no binding serves are still registered, since scripts are
// written against the whole list: their calls do nothing and return null, as
// a dispatcher does for a member it does not know.
#pragma once

#include "engine/host/host_call.h"
#include "engine/value/variant.h"
#include "scripthost/api/declaration_list.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

namespace engine {
class TfsScript;
class TfsClassVariable;
} // namespace engine

struct ApiBinding {
    engine::HostHandler handler; // functions, methods, constructors, getters, indexed properties
    engine::HostHandler setter;  // properties
    engine::EventBinder binder;  // events
    engine::Variant value;       // objects and constants
    bool offered = true;         // false: the item is left out of the program
};

// The handlers of the items of some parts, by class and member name (any case;
// global functions, objects and constants have no class).
class ApiBindings {
public:
    ApiBindings& function(std::string_view name, engine::HostHandler handler);
    ApiBindings& method(std::string_view cls, std::string_view name, engine::HostHandler handler);
    ApiBindings& property(std::string_view cls, std::string_view name, engine::HostHandler getter,
                          engine::HostHandler setter = {});
    // An indexed (or default) property: the getter receives [index], the
    // setter [index, value]; no setter: writing does nothing.
    ApiBindings& indexed(std::string_view cls, std::string_view name, engine::HostHandler getter,
                         engine::HostHandler setter = {});
    ApiBindings& event(std::string_view cls, std::string_view name, engine::EventBinder binder);
    ApiBindings& object(std::string_view name, engine::Variant value);
    ApiBindings& constant(std::string_view name, engine::Variant value);
    ApiBindings& leaveOut(std::string_view cls, std::string_view name);

    const ApiBinding* find(std::string_view cls, std::string_view name) const;
    // The binding as it is now: binding the item again later leaves this one
    // as it was, so members registered when first looked up get what their
    // part's registration saw.
    std::shared_ptr<const ApiBinding> share(std::string_view cls, std::string_view name) const;

private:
    ApiBinding& slot(std::string_view cls, std::string_view name);
    std::map<std::string, std::shared_ptr<ApiBinding>, std::less<>> m_items;
};

// Reports a host handler's error: the place and the exception's message.
using ApiErrorReport = std::function<void(const std::string& place, const std::string& message)>;

class ApiRegistrar {
public:
    ApiRegistrar(engine::TfsScript& script, ApiErrorReport report);

    void registerPart(const ApiPart& part, const ApiBindings& bindings);
    // A part of the program's own list: the members of its classes are
    // registered when a script first looks up a member of the class.
    void registerPart(std::string_view name, const ApiBindings& bindings);

    // A handler inside the guard; place is put before the member's upper-case name.
    // Runs the handler; an error is reported with the place and the member's
    // name and the call answers the fallback (a TScriptRaise fails the call).
    engine::HostHandler guarded(std::string place, engine::HostHandler handler,
                                engine::Variant fallback = engine::Variant::null()) const;

private:
    void registerItems(const ApiPart& part, const ApiBindings& bindings, bool membersLater);
    void registerItem(const ApiItem& item, const ApiBindings& bindings);

    engine::TfsScript& m_script;
    ApiErrorReport m_report;
    engine::TfsClassVariable* m_class = nullptr;
};

// The word a class's errors are reported under: its family's class word and ".".
std::string ApiPlaceWord(std::string_view cls);

} // namespace qv
