// The host API's declaration texts, read from the one list the program carries
// (host_api_declarations.txt, compiled in). Downloaded scripts are written
// against these texts, so they are registered exactly as listed; the list is
// split into parts, the steps of a start's registration.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class ApiItemKind : std::uint8_t {
    Type,
    Enum,
    Set,
    Constant,
    Function,
    Class,
    Extend,
    Constructor,
    Method,
    Property,
    Index,
    Default,
    Event,
    Object
};

// The texts are pieces of the list's text, which the program keeps for its
// whole run: the list is read once and kept small.
struct ApiItem {
    ApiItemKind kind = ApiItemKind::Type;
    bool readOnly = false;
    // The item's name: the routine's name for functions, constructors and
    // methods; the member's for properties and events.
    std::string_view name;
    // The class a member belongs to (as listed); empty for other items.
    std::string_view owner;
    // Declarations and event parameters as listed; enumeration names; a
    // constant's value text.
    std::string_view text;
    // The basic type of a type, a constant's or property's type, a class's
    // ancestor, an object's class.
    std::string_view type;
    std::string_view indexType;
};

struct ApiPart {
    std::string_view name;
    std::vector<ApiItem> items;
};

// Reads a list; throws std::invalid_argument naming the line of a bad item.
// The items are pieces of text, which must outlive them.
std::vector<ApiPart> ParseApiDeclarations(std::string_view text);

// The program's own list, read once.
const std::vector<ApiPart>& HostApiParts();
// One part of it; throws std::out_of_range for an unknown name.
const ApiPart& HostApiPart(std::string_view name);

} // namespace qv
