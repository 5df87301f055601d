#pragma once
// Source text to a syntax unit, in the dialect the text asks for.

#include "engine/syntax/node.h"

#include <string_view>

namespace qv::engine {

// A first line "#language <dialect>" (ended by CR, LF or CR LF) picks the
// dialect of this text; otherwise defaultDialect applies. Throws ScriptError
// with the position of the fault (the unit is left for the caller to fill).
NodePtr parseSource(std::string_view text, std::string_view defaultDialect);

} // namespace qv::engine
