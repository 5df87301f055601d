#pragma once
// The compiled form: a syntax unit as compact text, read in one pass.
//
//   qvs 3 PascalScript
//   <strings><shapes><root node>
//
// The body is one line of printable text (it travels in line-based bundles
// and shows in the program's text dump). Numbers take five bits a character,
// lowest first: '!'..'@' carry on, 'A'..'`' end the number; signed numbers
// are zigzag coded. The strings come first (a count, then each as its length
// and its bytes, control bytes and '\' as \xx in hex), then the shapes (a
// count, then each as flags * 64 + node kind, the kind's number in
// syntax/node.h). Strings and shapes are numbered most used first.
//
// A node is its shape's index, then what the shape's flags say follows: a
// line change (flag 1), the column as a change from the node before, the
// index of its text (2), its integer (4), its real (8, shortest round-trip
// text with "." and a ';'), the number of its children when the flags do not
// hold it (bits 4-6: 0-6, or 7 for "it follows"), then its children. Used
// units are named by Uses nodes and loaded separately.
//
// A compiled form is outside input: the reader checks every count, index and
// length against what is left of the text and caps size, depth and node count.
// An older form (XML, or version 2's text) is refused with a request to compile again.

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
// Throws ScriptError ("Not a compiled script", "Damaged compiled script: ...",
// "The compiled script is of an older version ...").
NodePtr readCompiledForm(std::istream& in, const CompiledLimits& limits = {});
NodePtr readCompiledForm(std::string_view text, const CompiledLimits& limits = {});
NodePtr readCompiledForm(std::string&& text, const CompiledLimits& limits = {}); // keeps the text, not a copy

} // namespace qv::engine
