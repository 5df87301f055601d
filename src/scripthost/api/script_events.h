// The bridge between the script objects' events and the script engine: an
// EventHandler that calls a script procedure through the engine's generic event
// adapter, and the one place where event arguments become script values and
// back.
//
// Errors raised by the script procedure itself go to the program's error
// handler (TfsScript::setOnError), which the interface points at its error
// report; errors of the bridge (an argument a script may not hand back) are
// thrown and reported by TScriptObject::fire.
#pragma once

#include "scripthost/api/script_object.h"

#include "engine/host/events.h"
#include "engine/value/variant.h"

#include <QPointer>

#include <memory>
#include <string_view>

namespace qv {

namespace engine {
class TfsScript;
}

// The parameter lists of the script procedures each kind of event calls.
namespace EventParams {
inline constexpr std::string_view Notify = "Sender: TObject";
inline constexpr std::string_view EnableChange = "Sender: TObject; enable: Boolean";
inline constexpr std::string_view MouseMove = "Sender: TObject; x, y: LongInt";
inline constexpr std::string_view Resize = "Sender: TObject; _width, _height: LongInt";
// Key in the scripts' key codes (scripthost/key_codes.h); 0 swallows the key.
inline constexpr std::string_view KeyDown = "Sender: TObject; var Key: Word";
inline constexpr std::string_view Focus = "Sender: TObject; var speak: string";
inline constexpr std::string_view GetString = "Sender: TObject; var str: string";
inline constexpr std::string_view CanFocus = "Sender: TObject; var canFocus: Boolean";
inline constexpr std::string_view Position = "Sender: TObject; oldLeft, oldTop: LongInt";
} // namespace EventParams

// An event argument as a script value: objects as their weak handles (nil for
// none), integers as 32-bit, Booleans, floats and strings as they are.
engine::Variant ToScriptValue(const EventArg& arg);

// The value a script left in a var argument, converted to the kind the slot
// held before. Objects may only come back unchanged or as nil: the event
// signatures have no var object parameters, and a foreign object must never
// pass for a host object. Throws TScriptError for a value that does not fit.
EventArg FromScriptValue(const engine::Variant& value, const EventArg& previous);

// The host object behind a script value, or null for nil. Throws TScriptError
// for a freed object and for objects that are no script objects of the host
// (the class must descend from one of the host's script-object classes).
TScriptObject* ScriptObjectOf(engine::TfsScript& script, const engine::Variant& value);

// The same, of one class: a wrong class is a script error.
template <typename T>
T* ScriptObjectOf(engine::TfsScript& script, const engine::Variant& value)
{
    TScriptObject* object = ScriptObjectOf(script, value);
    if (!object)
        return nullptr;
    T* typed = qobject_cast<T*>(object);
    if (!typed)
        throw TScriptError("Invalid object: " + std::string(object->scriptClassName()));
    return typed;
}

// Wraps an adapter the engine made (a script assigned an event property) into
// a handler. The handler passes the event's arguments, Sender first, and
// writes the adapter's var parameters back. Empty for a null adapter. Once the
// program is cleared or destroyed the handler does nothing.
EventHandler ScriptEventHandler(std::shared_ptr<engine::TfsCustomEvent> adapter);

// Binds an event by procedure name (constructors and host code). Empty for ""
// and "0". Throws TScriptError "Method event not found: <name>" when the name
// is no procedure of the built program, and the engine's message when the
// procedure's parameter count does not match the event.
EventHandler BindScriptEvent(engine::TfsScript& script, std::string_view procedure,
                             std::string_view params = EventParams::Notify);

} // namespace qv
