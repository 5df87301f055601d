#pragma once
// Constructs a dialect does not take. Each refusal names the construct and
// what to write instead, so that a script's author can mend it at once.

namespace qv::engine::refusal {

inline constexpr const char* ClassDeclaration = "Class declarations are not supported; use records and routines";
inline constexpr const char* ConditionalOperator =
    "The conditional operator 'a ? b : c' is not supported; use 'if' and 'else'";
inline constexpr const char* ForIn = "'for ... in' loops are not supported; count with 'for i := 1 to Length(s) do' "
                                     "or 'for i := 0 to List.Count - 1 do'";
inline constexpr const char* EnumerationValues =
    "Enumeration values are not supported; declare constants instead ('const eLow = 1;')";
inline constexpr const char* Subrange =
    "Subrange types are not supported; use their base type (Integer, Char) and check the range where it matters";

} // namespace qv::engine::refusal
