#pragma once
// Declaration texts of host functions and methods, as the host writes them:
//   "Function get(const ident : string; const gender: TGender = g_male; const numdecl : longint = -2147483648) : String;"
// Case, stray blanks, grouped parameters, const/var and defaults (numbers,
// quoted strings, nil, true, false, enumeration values) are accepted.

#include "engine/syntax/node.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv::engine {

// A fault in what the host registers; a programming error of the host.
class RegistrationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ParamDecl {
    std::string name;
    std::shared_ptr<const Node> type; // TypeRef or ArrayType; null = untyped (Variant)
    ParamMode mode = ParamMode::Value;
    std::shared_ptr<const Node> defaultValue; // null when the parameter has no default
};

enum class RoutineKind : std::uint8_t {
    Procedure,
    Function,
    Constructor
};

struct Signature {
    std::string name;
    RoutineKind kind = RoutineKind::Procedure;
    std::vector<ParamDecl> params;
    std::shared_ptr<const Node> result; // null for procedures

    std::size_t requiredCount() const;
};

Signature parseDeclaration(std::string_view text);
// A bare parameter list for events: "Sender: TObject; var speak: string".
std::vector<ParamDecl> parseParameterList(std::string_view text);

} // namespace qv::engine
