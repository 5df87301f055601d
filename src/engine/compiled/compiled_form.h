#pragma once
// The compiled form: a syntax unit written as XML text.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <qvs version="1" dialect="PascalScript">
//     <n k="Unit" p="1:1">
//       <n k="Uses" p="1:6" t="util.pas"/>
//       <n k="Binary" p="3:7" t="+"> <n k="Int" p="3:5" i="1"/> ... </n>
//     </n>
//   </qvs>
//
// Each element n is one syntax node (see syntax/node.h): k the kind, p the
// position "line:col", t the text (or h, the text in hex, when it holds bytes
// that XML cannot carry), i the integer and f the real (shortest round-trip
// text with "."), children in order. Used units are named by Uses nodes and
// loaded separately. The reader is expat with caps on size, depth and node
// count and refuses document type declarations.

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
NodePtr readCompiledForm(std::string_view text, const CompiledLimits& limits = {});

}  // namespace qv::engine
