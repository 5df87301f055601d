// Names of card tables and card groups travel inside card commands ("#", "/"
// and "|" separate their fields) and inside configuration parameter names
// ("data" + group + table + "__", written between "{", "," and "}"), so only
// characters that neither text gives a meaning can be part of them.
#pragma once

#include <string>
#include <string_view>

namespace qv::cards {

inline constexpr std::size_t MaxCardNameLength = 64;

// Letters A-Z and a-z, digits and "_", 1 to MaxCardNameLength of them.
bool IsCardName(std::string_view name);

// The name trimmed and lower-cased, or a script error ("Invalid name for <what>: <name>")
// when the result is not a card name. An empty result becomes `fallback` when one is given.
std::string CheckedCardName(std::string_view name, std::string_view what, std::string_view fallback = {});

} // namespace qv::cards
