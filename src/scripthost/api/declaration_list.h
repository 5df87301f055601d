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

struct ApiItem {
    ApiItemKind kind = ApiItemKind::Type;
    // The item's name: the routine's name for functions, constructors and
    // methods; the member's for properties and events.
    std::string name;
    // The class a member belongs to (as listed); empty for other items.
    std::string owner;
    // Declarations and event parameters as listed; enumeration names; a
    // constant's value text.
    std::string text;
    // The basic type of a type, a constant's or property's type, a class's
    // ancestor, an object's class.
    std::string type;
    std::string indexType;
    bool readOnly = false;
};

struct ApiPart {
    std::string name;
    std::vector<ApiItem> items;
};

// Reads a list; throws std::invalid_argument naming the line of a bad item.
std::vector<ApiPart> ParseApiDeclarations(std::string_view text);

// The program's own list, read once.
const std::vector<ApiPart>& HostApiParts();
// One part of it; throws std::out_of_range for an unknown name.
const ApiPart& HostApiPart(std::string_view name);

} // namespace qv
