/*
 * ASCII-only case mapping and comparison, a substring search, and UTF-8 encoding of one code
 * point; bytes outside A-Z and a-z pass through unchanged, so multibyte UTF-8 sequences survive
 * case mapping intact.
 */
#include "engine/value/text.h"

#include <string.h>

namespace qv::engine {

std::string toLower(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return r;
}

std::string toUpper(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return r;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    // Folding never changes length, so differing sizes cannot match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

std::size_t findText(std::string_view text, std::string_view pattern, std::size_t from)
{
    // A start past the end finds nothing, even for an empty pattern; a start equal to the size
    // still finds an empty pattern there.
    if (from > text.size())
        return std::string_view::npos;
    if (pattern.empty())
        return from;
    // The C library's memmem is linear in the worst case (a two-way search),
    // where std::string_view::find compares the whole pattern at every place.
    const void* at = memmem(text.data() + from, text.size() - from, pattern.data(), pattern.size());
    // memmem's pointer becomes an offset from the start of the whole text, not from `from`.
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - text.data()) : std::string_view::npos;
}

void appendUtf8(std::string& out, std::uint32_t cp)
{
    // Values beyond Unicode and lone surrogate halves become U+FFFD, so the bytes written are
    // always well-formed UTF-8.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // For example U+1F600 gives F0 9F 98 80: the six-bit groups after the top bits are 0x1F,
        // 0x18 and 0x00.
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace qv::engine
