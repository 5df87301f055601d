#pragma once
// Building: binds every name of the syntax units once and produces the
// program the interpreter runs. A fault is thrown as a ScriptError carrying
// the unit and the position.

#include "engine/exec/program.h"
#include "engine/host/lookup.h"
#include "engine/syntax/node.h"

#include <vector>

namespace qv::engine {

// units[0] is the main unit; the others are the units it uses, in load order.
std::unique_ptr<Program> buildProgram(const std::vector<SyntaxUnit>& units, const Lookup& lookup);

// The zero value of a declared type, and the conversion on assignment.
Variant zeroOf(TypeKind kind);
Variant zeroOfType(const TypeInfo& t);
Variant coerceTo(TypeKind kind, const Variant& v);
// The kind a host parameter of a basic type (Integer, string, ...) converts its argument to; Variant otherwise.
TypeKind argumentKind(const ParamDecl& p);
bool basicTypeKind(std::string_view lowerName, TypeKind& out);

}  // namespace qv::engine
