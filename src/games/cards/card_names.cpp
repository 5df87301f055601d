/*
 * Names of card tables and groups are checked and normalised here: ASCII letters, digits and "_",
 * at most MaxCardNameLength characters.
 */
#include "games/cards/card_names.h"

#include "scripthost/api/script_object.h"

#include <algorithm>

namespace qv::cards {

bool IsCardName(std::string_view name)
{
    return !name.empty() && name.size() <= MaxCardNameLength && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Only spaces and tabs are trimmed, and only A-Z are lower-cased. " Deck " gives "deck". A blank
// name with fallback "deck" gives "deck", and the fallback is itself checked. The error quotes the
// name as given.
std::string CheckedCardName(std::string_view name, std::string_view what, std::string_view fallback)
{
    const auto first = name.find_first_not_of(" \t");
    const auto last = name.find_last_not_of(" \t");
    std::string normal =
        first == std::string_view::npos ? std::string() : std::string(name.substr(first, last - first + 1));
    std::transform(normal.begin(), normal.end(), normal.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (normal.empty())
        normal = fallback;
    if (!IsCardName(normal))
        throw TScriptError("Invalid name for " + std::string(what) + ": " + std::string(name));
    return normal;
}

} // namespace qv::cards
