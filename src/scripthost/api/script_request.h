// What a script's SendRequest puts on the wire: the request word and the
// parameters, checked before anything is queued. The host sends the reserved
// words itself, so a script may not; and neither the word nor a parameter may
// smuggle a line break into the request text, whose fields are lines.
#pragma once

#include "engine/value/variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The service's own escape of a line break inside one field of text.
inline constexpr std::string_view LineBreakEscape = "[%u13%]";

// The word as sent: characters up to the blank trimmed at both ends, A-Z
// lower-cased. A reserved word (compared trimmed, in any case) is refused
// with "Invalid request: "<req>". The keyword is reserved.", the text as the
// script wrote it; a word that still holds a control character is refused
// as well (TScriptError).
std::string ScriptRequestWord(std::string_view req);

// The parameters of an array, each as text; none for anything else. A line
// break inside a parameter is written as LineBreakEscape, so that it stays
// one field.
std::vector<std::string> ScriptRequestParams(const engine::Variant& params);

} // namespace qv
