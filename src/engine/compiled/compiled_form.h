#pragma once
// The compiled form: a syntax unit as compact text, read in one streaming pass.
//
//   qvs 2 PascalScript
//   A1(B6'8:util.pas...)
//
// After the header line comes the unit's root node. A node is its kind (one
// letter: the kind's number in syntax/node.h, 'A'-'Z' then 'a'-'z'), its
// position (a line change from the node before as +n: or -n:, then the
// column), then what it carries: ' length : bytes (its text; control bytes
// and '\' as \xx in hex, so that the form is two lines of plain text), #n
// (its integer), ~x; (its real, shortest round-trip text with "."), and its
// children between ( and ). Used units are named by Uses nodes and loaded
// separately.
//
// The first compiled form (XML, version 1) is still read. Readers cap size,
// depth and node count: a compiled form is outside input.

#include "engine/syntax/node.h"

#include <iosfwd>
#include <string>

namespace qv::engine {

struct CompiledLimits {
    std::size_t maxBytes = std::size_t{32} << 20;
    int maxDepth = 520;
    std::size_t maxNodes = std::size_t{4} << 20;
};

void writeCompiledForm(std::ostream& out, const Node& unit, std::string_view dialect, int version);
// Throws ScriptError ("Not a compiled script", "Damaged compiled script: ...").
NodePtr readCompiledForm(std::istream& in, const CompiledLimits& limits = {});
NodePtr readCompiledForm(std::string_view text, const CompiledLimits& limits = {});
// The first form, XML.
NodePtr readXmlCompiledForm(std::string_view text, const CompiledLimits& limits);

} // namespace qv::engine
