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

} // namespace qv::engine
