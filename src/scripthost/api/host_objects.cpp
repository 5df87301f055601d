/*
 * Turns script values that should carry host objects, 32-bit numbers or event procedure names into
 * host pointers, ints and engine events. Each kind of wrong value raises a TScriptError with a
 * message that names it.
 */
#include "scripthost/api/host_objects.h"

#include "core/funcs_text.h"
#include "engine/script.h"
#include "scripthost/api/script_object.h"

#include <cstdint>

namespace qv {

void* HostObjectOf(const engine::Variant& value, std::string_view cls)
{
    // Nil gives nullptr, as does an object with no cell; any other value that is not an object is
    // refused.
    if (value.isNullish())
        return nullptr;
    if (!value.isObject())
        throw TScriptError(std::string("An object is needed, not ") + value.typeName());
    const engine::ObjCell* cell = value.rawCell();
    if (!cell)
        return nullptr;
    if (!cell->instance)
        throw TScriptError("Object was freed: " + cell->className);
    // Accepted only for a host-owned cell that is not native and whose class name matches cls in
    // any case, e.g. "tbutton" for "TButton".
    if (cell->native || cell->owner != engine::Ownership::Host || LowerCase(cell->className) != LowerCase(cls))
        throw TScriptError("Invalid object: " + cell->className);
    return cell->instance;
}

int ScriptInt(const engine::Variant& value)
{
    const std::int64_t number = value.toInt();
    // For example, 2147483648 is refused.
    if (number < INT32_MIN || number > INT32_MAX)
        throw TScriptError("Number out of range: " + std::to_string(number));
    return static_cast<int>(number);
}

std::shared_ptr<engine::TfsCustomEvent> ScriptEventByName(engine::TfsScript& script, const engine::Variant& name,
                                                          std::string_view params, engine::Variant owner)
{
    // A name that is not a string, or that names no procedure, gives no event; a name the program
    // lacks throws.
    if (!name.isString() || IsNoProcedure(name.stringView()))
        return nullptr;
    const std::string procedure = name.toString();
    if (!script.isProcedure(procedure))
        throw TScriptError("Method event not found: " + procedure);
    try {
        return script.createEvent(owner, procedure, engine::parseParameterList(params));
    } catch (const engine::ScriptError& e) {
        throw TScriptError(e.what());
    }
}

} // namespace qv
