// Not part of the service library's API: text helpers of the XMPP layer that
// the core's funcs (Trim, LowerCase) do not offer: views and comparisons.
#pragma once

#include <string>
#include <string_view>

namespace qv::service_detail {

// Trims blanks and control characters (everything up to and including " ").
inline std::string_view trimmedView(std::string_view text)
{
    auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

inline char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

} // namespace qv::service_detail
