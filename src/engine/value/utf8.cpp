/*
 * Counts and locates UTF-8 code points by their lead bytes, and caches a string value's count in
 * its shared representation so ASCII text can be sliced by byte offsets.
 */
#include "engine/value/utf8.h"

namespace qv::engine {

std::size_t utf8Count(std::string_view s)
{
    std::size_t n = 0;
    for (char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

std::size_t utf8Offset(std::string_view s, std::size_t cp)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == cp)
                return i;
            ++n;
        }
    }
    // The loop returns only at a lead byte, so a cp equal to the count maps to the end: "aé" (3
    // bytes) gives 0, 1, then 3 for cp 2.
    return n == cp ? s.size() : std::string_view::npos;
}

std::size_t textLength(const Variant& v)
{
    if (!v.isString())
        return utf8Count(v.toString());
    StrRep* rep = v.rawStr();
    if (rep->cpCount < 0)
        rep->cpCount = static_cast<std::int32_t>(utf8Count(rep->text));
    return static_cast<std::size_t>(rep->cpCount);
}

bool isAsciiText(const Variant& v)
{
    // Code points equal bytes only when no multibyte sequence is present.
    return v.isString() && textLength(v) == v.rawStr()->text.size();
}

std::string_view utf8Slice(std::string_view s, std::size_t from, std::size_t count, bool ascii)
{
    if (ascii) {
        if (from >= s.size())
            return {};
        return s.substr(from, count);
    }
    std::size_t b = utf8Offset(s, from);
    if (b == std::string_view::npos || b >= s.size())
        return {};
    std::string_view rest = s.substr(b);
    std::size_t e = utf8Offset(rest, count);
    return e == std::string_view::npos ? rest : rest.substr(0, e);
}

std::uint32_t firstCodePoint(std::string_view s)
{
    if (s.empty())
        return 0;
    auto b = static_cast<unsigned char>(s[0]);
    // Length from the lead byte: 110xxxxx two, 1110xxxx three, any other byte of 0x80 or more
    // four; a sequence cut short by the end uses the bytes there are.
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
    std::uint32_t cp = len == 1 ? b : b & (0x3F >> (len - 1));
    for (std::size_t i = 1; i < len && i < s.size(); ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

} // namespace qv::engine
