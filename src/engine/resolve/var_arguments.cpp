// A var or out argument must be a variable of the formal parameter's own
// type, as in Delphi: the routine reads and writes the caller's variable as
// that type, so a Byte handed to an Integer parameter would be written back
// as something the variable cannot hold.

#include "engine/resolve/resolver_p.h"
#include "engine/value/text.h"

namespace qv::engine {

namespace {

bool identicalTypes(const TypeInfo& formal, const TypeInfo& actual)
{
    if (&formal == &actual) return true;
    if (formal.kind != actual.kind) return false;
    // Every declared enumeration and record is a type of its own; aliases share the record.
    if (formal.isEnum || actual.isEnum || formal.isRecord || actual.isRecord) return false;
    switch (formal.kind) {
    case TypeKind::Class: return formal.cls == actual.cls;
    case TypeKind::Array:
        if (formal.isSet != actual.isSet) return false;
        // A static array type is its own type. "array of T" written in the
        // parameter list is an open array: any array of T. Dynamic arrays and
        // sets match by their elements, as Free Pascal's Delphi mode has it.
        if (formal.staticCount >= 0) return false;
        if (!formal.isSet && formal.name != "array" && actual.staticCount >= 0) return false;
        return formal.element && actual.element && identicalTypes(*formal.element, *actual.element);
    default: return true;  // one basic kind: Integer and LongInt, string and AnsiString are one type
    }
}

// Host routines declare Variant where they take a variable of any type (Inc,
// SetLength, Include) and TObject where they take any object (FreeAndNil).
bool hostTakes(const TypeInfo& formal, const TypeInfo& actual)
{
    if (formal.kind == TypeKind::Variant) return true;
    if (formal.kind == TypeKind::Class && actual.kind == TypeKind::Class && formal.cls &&
        equalsNoCase(formal.name, "TObject"))
        return true;
    return identicalTypes(formal, actual);
}

// "array of string", "set of TColour" for unnamed types; the declared name otherwise.
std::string describe(const TypeInfo& t)
{
    if ((t.name == "array" || t.name == "set") && t.element) return t.name + " of " + describe(*t.element);
    return t.name;
}

}  // namespace

void Resolver::checkVarArgument(const TypePtr& actual, const TypePtr& formal, bool host, std::size_t index,
                                const std::string& routineName, const Node& at) const
{
    // An untyped formal takes any variable; an actual of unknown type (an
    // untyped parameter passed on) is let through.
    if (!formal || !actual || actual == m_variant) return;
    if (host ? hostTakes(*formal, *actual) : identicalTypes(*formal, *actual)) return;
    fail("Types of actual and formal var parameters must be identical: " + describe(*actual) + " passed to " + describe(*formal) +
             " (argument " + std::to_string(index + 1) + " of '" + routineName + "')",
         at);
}

}  // namespace qv::engine
