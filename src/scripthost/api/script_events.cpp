/*
 * Converts event arguments between the host's EventArg variant and script values, resolves script
 * values back to host objects, and turns the engine's event adapters into EventHandler callables.
 * BindScriptEvent checks a procedure name and has the engine build an adapter; ScriptEventHandler
 * wraps it; when the handler runs, arguments go out through ToScriptValue and var or out
 * parameters come back through FromScriptValue. Engine errors met on these paths are rethrown as
 * TScriptError.
 */
#include "scripthost/api/script_events.h"

#include "engine/script.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace qv {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // std::ranges::equal also compares lengths, so "TEdit" and "TEdits" differ; the cast to
    // unsigned char keeps std::tolower defined for bytes above 127.
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool isHostClassName(std::string_view name)
{
    // Matches "TControl" or any kind's script class in any case, so "tbutton" counts as TButton.
    if (equalsNoCase(name, "TControl"))
        return true;
    for (int kind = 0; kind < ControlKindCount; ++kind)
        if (equalsNoCase(name, ControlKindScriptClass(static_cast<ControlKind>(kind))))
            return true;
    return false;
}

// True when the script class is one of the host's script-object classes or
// descends from one; the guard stops a registration that loops.
bool isHostClass(const engine::TfsScript& script, std::string name)
{
    // Walks up the ancestor chain: a script class TMyButton whose ancestor is TButton is rejected
    // on the first pass and accepted on the second. An empty ancestor name, a name the script does
    // not know or an item that is no class ends the walk with false.
    for (int depth = 0; depth < 32 && !name.empty(); ++depth) {
        if (isHostClassName(name))
            return true;
        const engine::LibraryItem* item = script.find(name);
        if (!item || item->kind != engine::ItemKind::Class || !item->cls)
            return false;
        name = item->cls->ancestorName();
    }
    return false;
}

std::int32_t toInt32(const engine::Variant& value)
{
    // 3000000000 is outside the 32-bit range and throws instead of wrapping.
    const std::int64_t v = value.toInt();
    if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        throw TScriptError("Event argument out of range: " + std::to_string(v));
    return static_cast<std::int32_t>(v);
}

// One message for every case where a script hands back an object it may not.
const char* objectBack = "An event argument cannot be changed to another object";

} // namespace

engine::Variant ToScriptValue(const EventArg& arg)
{
    return std::visit(
        [](const auto& v) -> engine::Variant {
            using T = std::decay_t<decltype(v)>;
            // An empty slot becomes null, while an object slot holding no object becomes nil; a
            // disposed object also reads as nil through scriptValue.
            if constexpr (std::is_same_v<T, std::monostate>)
                return engine::Variant::null();
            else if constexpr (std::is_same_v<T, TScriptObject*>)
                return v ? v->scriptValue() : engine::Variant::nil();
            else if constexpr (std::is_same_v<T, std::int32_t>)
                return engine::Variant(static_cast<int>(v));
            else
                return engine::Variant(v);
        },
        arg);
}

EventArg FromScriptValue(const engine::Variant& value, const EventArg& previous)
{
    try {
        // The indexes follow the order of EventArg's alternatives: 1 bool, 2 int32, 3 double, 4
        // string, 5 object. Index 0, the empty slot, falls through to the checks after the switch.
        switch (previous.index()) {
        case 1:
            return value.toBool();
        case 2:
            return toInt32(value);
        case 3:
            return value.toDouble();
        case 4:
            return value.toString();
        case 5: {
            // An object value without a cell is the script's nil, which clears the slot.
            if (value.isObject() && !value.rawCell())
                return static_cast<TScriptObject*>(nullptr);
            // Compared by address only: the object may be gone by now.
            TScriptObject* before = std::get<TScriptObject*>(previous);
            if (before && value.isObject() && value.rawCell()->instance == before)
                return before;
            throw TScriptError(objectBack);
        }
        default:
            break;
        }
        // An empty slot takes any plain value.
        if (value.isBool())
            return value.toBool();
        // isInt is tested before isNumber so that 5 stays an int32 and only a value such as 2.5
        // becomes a double.
        if (value.isInt())
            return toInt32(value);
        if (value.isNumber())
            return value.toDouble();
        if (value.isString())
            return value.toString();
        if (value.isNullish() || (value.isObject() && !value.rawCell()))
            return std::monostate{};
        throw TScriptError(objectBack);
    } catch (const engine::ScriptError& e) {
        // Conversion errors from the engine leave as TScriptError, the type the callers of this
        // bridge throw.
        throw TScriptError(e.what());
    }
}

TScriptObject* ScriptObjectOf(engine::TfsScript& script, const engine::Variant& value)
{
    if (value.isNullish())
        return nullptr;
    // Null and nil give no object; anything that is no object at all is an error naming its type.
    if (!value.isObject())
        throw TScriptError(std::string("An object is needed, not ") + value.typeName());
    const engine::ObjCell* cell = value.rawCell();
    if (!cell)
        return nullptr;
    if (!cell->instance)
        throw TScriptError("Object was freed: " + cell->className);
    // The cast below relies on the instance pointer being the TScriptObject itself, so cells made
    // natively, owned by the script or of a class outside the host's hierarchy are refused first.
    if (cell->native || cell->owner != engine::Ownership::Host || !isHostClass(script, cell->className))
        throw TScriptError("Invalid object: " + cell->className);
    return static_cast<TScriptObject*>(cell->instance);
}

EventHandler ScriptEventHandler(std::shared_ptr<engine::TfsCustomEvent> adapter)
{
    if (!adapter)
        return {};
    // The name is taken before the adapter is moved into the lambda, after which the local pointer
    // is empty.
    std::string name = adapter->procedureName();
    return EventHandler(
        [adapter = std::move(adapter)](EventArgs& args) {
            // A handler kept by a host object can outlive the program; once the adapter is no
            // longer alive the call is skipped and the arguments stay as they were.
            if (!adapter->alive())
                return;
            std::vector<engine::Variant> values;
            values.reserve(args.size());
            for (const EventArg& arg : args)
                values.push_back(ToScriptValue(arg));
            adapter->call(values);
            const auto& params = adapter->params();
            // fire has already put the sender at args[0], so index i of args lines up with
            // parameter i; the loop stops at the shorter of the two lists and only var and out
            // parameters are written back.
            for (std::size_t i = 0; i < args.size() && i < params.size(); ++i) {
                const auto mode = params[i].mode;
                if (mode == engine::ParamMode::Var || mode == engine::ParamMode::Out)
                    args[i] = FromScriptValue(values[i], args[i]);
            }
        },
        std::move(name));
}

EventHandler BindScriptEvent(engine::TfsScript& script, std::string_view procedure, std::string_view params)
{
    // "" and "0" bind nothing and return an empty handler, which fire skips.
    if (IsNoProcedure(procedure))
        return {};
    const std::string name(procedure);
    // Checking the name first gives the script a clear message before the engine is asked to build
    // an adapter.
    if (!script.isProcedure(name))
        throw TScriptError("Method event not found: " + name);
    try {
        // The adapter gets nil as its self; a parameter list that does not match the procedure
        // makes the engine throw, rethrown here as TScriptError.
        return ScriptEventHandler(script.createEvent(engine::Variant::nil(), name, engine::parseParameterList(params)));
    } catch (const engine::ScriptError& e) {
        throw TScriptError(e.what());
    }
}

} // namespace qv
