#pragma once
// Operators on Variants, shared by the interpreter and constant folding.

#include "engine/exec/program.h"

namespace qv::engine {

// "+" of a text and a number adds (the text converted), as Delphi's Variants do.
Variant binaryOp(Op op, const Variant& a, const Variant& b);
// JScript's "+": joins when either side is text.
Variant addJoining(const Variant& a, const Variant& b);
Variant unaryOp(Op op, const Variant& a);
// The text VarToStr gives: empty for Null, Unassigned and arrays.
inline std::string varText(const Variant& v)
{
    return v.isArray() ? std::string() : v.toString();
}
// -1, 0, 1; numbers compare as numbers, strings as bytes; throws when not comparable.
int compareValues(const Variant& a, const Variant& b);
bool equalValues(const Variant& a, const Variant& b);
bool inSet(const Variant& v, const Variant& set);

} // namespace qv::engine
