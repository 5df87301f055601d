// Splitting of the remote configuration text ("{name,[...]}" items). Values are
// strings in double quotes; a double quote inside a value is written twice, so the
// quote counting of NextBracedItem stays in step.
#pragma once

#include <string>
#include <string_view>

namespace qv {

// "{name,rest}": name trimmed, rest with one pair of "[" "]" removed.
bool SplitBraced(std::string_view text, std::string& name, std::string& rest);
// Takes the first "{...}" item off the list (quotes respected).
void NextBracedItem(std::string& item, std::string& list);
// "\"text\"" gives text, "\"\"" gives the empty text, anything else is unchanged.
std::string UnquoteValue(std::string_view text);
std::string UnbracketList(std::string_view text);

// A string value in the text form and back (inner quotes doubled).
std::string QuoteConfigString(std::string_view value);
std::string UnquoteConfigString(std::string_view text);

} // namespace qv
