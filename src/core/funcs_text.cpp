/*
 * Byte-level helpers for UTF-8 text: case changes and trimming touch ASCII bytes only. Multi-byte
 * sequences pass through unchanged unless TranslitText or StripBidiControls recognises them.
 * FindFrom does the searching inside ReplaceAll and ExplodeEach, and Explode only collects what
 * ExplodeEach hands out. The name builders chain the simpler helpers. The stream pair shares one
 * record layout: a four-byte little-endian count, then the bytes.
 */
#include "core/funcs_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <stdexcept>
#include <string.h>

namespace qv {

namespace {

bool isTrimmed(char c)
{
    // Every control byte, NUL and the blank are trimmed; UTF-8 bytes are 0x80 and above, so no
    // non-ASCII character is ever trimmed.
    return static_cast<unsigned char>(c) <= 32;
}

// Latin spellings of а..я (U+0430..U+044F) in code-point order.
constexpr std::array<std::string_view, 32> RussianToLatin = {
    "a", "b", "v", "g", "d", "e",  "zh", "z",  "i",  "y",    "k", "l", "m", "n", "o",  "p",
    "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "'", "y", "'", "e", "yu", "ya",
};

// The Latin spelling of a Russian letter, or nothing for any other code point.
std::string latinOf(char32_t cp)
{
    std::string latin;
    bool upper = false;
    // ё and Ё lie outside the а..я and А..Я ranges, so they need their own case.
    if (cp == U'ё' || cp == U'Ё') {
        latin = "yo";
        upper = cp == U'Ё';
    } else if (cp >= U'а' && cp <= U'я') {
        latin = RussianToLatin[cp - U'а'];
    } else if (cp >= U'А' && cp <= U'Я') {
        latin = RussianToLatin[cp - U'А'];
        upper = true;
    }
    // Only the first Latin letter is raised: "Щ" gives "Shch", and the signs' "'" stays as it is.
    if (upper && !latin.empty())
        latin[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(latin[0])));
    return latin;
}

// Length of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
std::size_t sequenceLength(unsigned char lead)
{
    // Lead bytes 0xF8 to 0xFF and continuation bytes 0x80 to 0xBF each count as one byte.
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

std::string withoutChars(std::string_view s, std::string_view dropped)
{
    std::string result;
    result.reserve(s.size());
    for (char c : s) {
        if (dropped.find(c) == std::string_view::npos)
            result += c;
    }
    return result;
}

} // namespace

// The C library's memmem is linear in the worst case, where
// std::string_view::find compares the whole of a long separator or pattern
// (scripts pass texts other users send) at every place.
std::size_t FindFrom(std::string_view s, std::string_view from, std::size_t pos)
{
    // A start past the end finds nothing; a start at the end searches an empty range.
    if (pos > s.size())
        return std::string_view::npos;
    const void* at = memmem(s.data() + pos, s.size() - pos, from.data(), from.size());
    return at ? static_cast<std::size_t>(static_cast<const char*>(at) - s.data()) : std::string_view::npos;
}

std::string Trim(std::string_view s)
{
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && isTrimmed(s[begin]))
        ++begin;
    while (end > begin && isTrimmed(s[end - 1]))
        --end;
    return std::string(s.substr(begin, end - begin));
}

std::string LowerCase(std::string_view s)
{
    std::string result(s);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

std::string UpperCase(std::string_view s)
{
    std::string result(s);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return result;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to)
{
    if (from.empty())
        return std::string(s);
    std::string result;
    std::size_t pos = 0;
    // Matches do not overlap, and the scan resumes after each replaced match: "aaa" with "aa"
    // replaced by "b" gives "ba".
    for (std::size_t found; (found = FindFrom(s, from, pos)) != std::string_view::npos; pos = found + from.size()) {
        result.append(s.substr(pos, found - pos));
        result.append(to);
    }
    result.append(s.substr(pos));
    return result;
}

std::string FormatNumbers(std::string text, std::initializer_list<std::int64_t> numbers)
{
    std::size_t from = 0;
    for (const std::int64_t number : numbers) {
        // `from` moves past the digits just written, so the search resumes after them; "%d of %d"
        // with 3 and 10 gives "3 of 10".
        const std::size_t at = text.find("%d", from);
        if (at == std::string::npos)
            break;
        const std::string digits = std::to_string(number);
        text.replace(at, 2, digits);
        from = at + digits.size();
    }
    return text;
}

void ExplodeEach(std::string_view separator, std::string_view s, int limit,
                 const std::function<bool(std::string_view)>& piece)
{
    // In these cases the callback is never called. The empty-separator case comes next, before the
    // cut at a zero character, so it hands over `s` whole.
    if (s.empty() || limit < 0)
        return;
    if (separator.empty()) {
        piece(s);
        return;
    }
    // Everything from the first zero character on is dropped, so a text that starts with one
    // yields no piece.
    s = s.substr(0, s.find('\0'));
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < s.size()) {
        // The limit counts pieces: with limit 2, "a,b,c" gives "a" and then "b,c"; limit 1 hands
        // over the whole text at once.
        if (limit > 0 && count + 1 == static_cast<std::size_t>(limit)) {
            piece(s.substr(pos));
            return;
        }
        const std::size_t found = FindFrom(s, separator, pos);
        if (found == std::string_view::npos) {
            piece(s.substr(pos));
            return;
        }
        if (!piece(s.substr(pos, found - pos)))
            return;
        ++count;
        // A separator at the very end leaves pos equal to the size, so the loop ends without an
        // empty piece.
        pos = found + separator.size();
    }
}

TStringArray Explode(std::string_view separator, std::string_view s, int limit)
{
    TStringArray pieces;
    ExplodeEach(separator, s, limit, [&pieces](std::string_view p) {
        pieces.emplace_back(p);
        return true;
    });
    return pieces;
}

std::string implode(std::string_view glue, const TStringArray& pieces)
{
    std::string result;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            result.append(glue);
        result.append(pieces[i]);
    }
    return result;
}

bool InArray(std::string_view text, const TStringArray& arr)
{
    // Each element is trimmed and lowered again on every call, so the cost grows with the array's
    // total length.
    const std::string wanted = LowerCase(Trim(text));
    return std::any_of(arr.begin(), arr.end(),
                       [&](const std::string& item) { return LowerCase(Trim(item)) == wanted; });
}

std::string TranslitText(std::string_view s)
{
    std::string result;
    result.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto lead = static_cast<unsigned char>(s[i]);
        // Russian letters in UTF-8 are 0xD0 or 0xD1 followed by a continuation byte. A lead byte
        // at the very end, or before a byte that is not a continuation, is copied as it is.
        if ((lead == 0xD0 || lead == 0xD1) && i + 1 < s.size()
            && (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
            // Five bits of the lead and six of the next byte give the code point: lead 0xD0
            // contributes 0x10 << 6 = 0x400, the start of the Cyrillic block.
            const char32_t cp =
                static_cast<char32_t>(((lead & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F));
            if (const std::string latin = latinOf(cp); !latin.empty()) {
                result += latin;
                i += 2;
                continue;
            }
        }
        // Letters latinOf does not know, such as other Cyrillic ones, fall through here and have
        // their two bytes copied one per pass.
        result += s[i];
        ++i;
    }
    return result;
}

std::string ComposeUserName(std::string_view nick, std::string_view first, std::string_view last,
                            std::string_view defaultName, bool transliterate)
{
    const auto shown = [transliterate](std::string_view s) { return transliterate ? TranslitText(s) : std::string(s); };
    std::string name;
    if (!nick.empty()) {
        // A nick wins even when the first and last names are filled.
        name = shown(nick);
    } else {
        name = shown(first);
        if (!last.empty()) {
            // No blank goes before a last name when the first name is empty.
            if (!name.empty())
                name += ' ';
            name += shown(last);
        }
    }
    // `defaultName` is returned untouched, never transliterated.
    return name.empty() ? std::string(defaultName) : name;
}

std::string StripBidiControls(std::string_view s)
{
    // Each mark is one UTF-8 sequence: D8 9C, E2 80 8E-8F, E2 80 AA-AE, E2 81 A6-A9.
    const auto markLength = [&s](std::size_t i) -> std::size_t {
        const auto byte = [&s](std::size_t at) { return static_cast<unsigned char>(s[at]); };
        if (byte(i) == 0xD8 && i + 1 < s.size() && byte(i + 1) == 0x9C)
            return 2;
        // A three-byte mark needs all three bytes inside the text; a sequence cut short at the end
        // is kept.
        if (byte(i) != 0xE2 || i + 2 >= s.size())
            return 0;
        const unsigned char second = byte(i + 1), third = byte(i + 2);
        if (second == 0x80 && ((third >= 0x8E && third <= 0x8F) || (third >= 0xAA && third <= 0xAE)))
            return 3;
        if (second == 0x81 && third >= 0xA6 && third <= 0xA9)
            return 3;
        return 0;
    };
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t n = markLength(i)) {
            i += n;
            continue;
        }
        out += s[i++];
    }
    return out;
}

bool IsIdentName(std::string_view s)
{
    const std::string name = LowerCase(Trim(s));
    // The check runs on the trimmed, lower-cased copy, so " Abc_1 " passes while any non-ASCII
    // letter fails.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '_';
    });
}

std::string CollapseUnderscores(std::string_view s)
{
    std::string result;
    result.reserve(s.size());
    for (char c : s) {
        // "a__b___" gives "a_b_"; a leading run also collapses to one underscore.
        if (c == '_' && !result.empty() && result.back() == '_')
            continue;
        result += c;
    }
    return result;
}

std::string DigitShape(std::string_view s)
{
    constexpr std::size_t MaxCharacters = 10;
    std::string shape;
    std::size_t characters = 0;
    // The limit counts characters, not bytes, because the loop steps by whole UTF-8 sequences:
    // "12:30:45.678" gives "cc:cc:cc.c".
    for (std::size_t i = 0; i < s.size() && characters < MaxCharacters; ++characters) {
        // The length is clipped so that a sequence cut short at the end is not read past the text.
        const std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(s[i])), s.size() - i);
        if (s[i] >= '0' && s[i] <= '9')
            shape += 'c';
        else
            shape.append(s.substr(i, length));
        i += length;
    }
    return shape;
}

std::string ControlNameOf(std::string_view caption)
{
    const std::string name = LowerCase(Trim(TranslitText(caption)));
    // Tildes become "_" before blanks, dots and hyphens are dropped: "Open Fi~le..." gives
    // "openfi_le".
    return withoutChars(ReplaceAll(name, "~", "_"), " .-");
}

std::string CaptionKeyOf(std::string_view caption)
{
    const std::string key = Trim(LowerCase(TranslitText(withoutChars(caption, " .-"))));
    // "~" is never removed from the key, so this tests the caption itself for a tilde. The raw
    // caption before it is then returned, neither lowered nor transliterated: "Save ~As" gives
    // "Save".
    if (!key.empty() && key.find('~') != std::string::npos)
        return Trim(caption.substr(0, caption.find('~')));
    return key;
}

std::string ResourceNameOf(std::string_view fileName)
{
    std::string name(fileName);
    // "sounds/click.ogg" gives "SOUNDS_CLICK_OGG".
    std::replace_if(
        name.begin(), name.end(), [](char c) { return c == '.' || c == '/' || c == '\\'; }, '_');
    return UpperCase(name);
}

std::string MakeJID(std::string_view node, std::string_view domain)
{
    std::string jid(node);
    if (!domain.empty()) {
        jid += '@';
        jid += domain;
    }
    return jid;
}

void WriteStrToStream(std::ostream& stream, std::string_view s)
{
    // A text too long for the count throws before any byte is written.
    if (s.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("text too long for a stream record");
    const auto length = static_cast<std::uint32_t>(s.size());
    // Low byte first: 300 is written as 0x2C 0x01 0x00 0x00.
    const char bytes[4] = {static_cast<char>(length & 0xFF), static_cast<char>((length >> 8) & 0xFF),
                           static_cast<char>((length >> 16) & 0xFF), static_cast<char>(length >> 24)};
    stream.write(bytes, 4);
    stream.write(s.data(), static_cast<std::streamsize>(s.size()));
}

std::string ReadStrFromStream(std::istream& stream)
{
    unsigned char bytes[4];
    if (!stream.read(reinterpret_cast<char*>(bytes), 4))
        throw std::runtime_error("stream read error");
    // The last byte is widened before the shift, because an int shifted by 24 would overflow for
    // bytes of 0x80 and above.
    const std::uint32_t length =
        bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    // Read in pieces: the count comes from outside and may be far beyond the data.
    constexpr std::size_t Piece = 64 * 1024;
    std::string text;
    // Memory grows only as data arrives: a count far beyond the stream fails after at most one 64
    // KiB piece past the real data, and a count of zero gives "".
    while (text.size() < length) {
        const std::size_t chunk = std::min<std::size_t>(Piece, length - text.size());
        const std::size_t old = text.size();
        text.resize(old + chunk);
        if (!stream.read(text.data() + old, static_cast<std::streamsize>(chunk)))
            throw std::runtime_error("stream read error");
    }
    return text;
}

} // namespace qv
