// String functions. Positions and lengths count UTF-8 code points, 1-based.

#include "engine/script.h"
#include "engine/stdlib/standard_library.h"
#include "engine/value/text.h"
#include "engine/value/utf8.h"

#include <algorithm>
#include <cstring>

namespace qv::engine {

namespace {

// Every byte up to a space counts as blank, controls included; UTF-8 sequences are never cut,
// since their bytes are all above 0x7F: "\t ab \n" gives "ab".
std::string trimmed(std::string_view s, bool left, bool right)
{
    std::size_t b = 0, e = s.size();
    if (left)
        while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
            ++b;
    if (right)
        while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
            --e;
    return std::string(s.substr(b, e - b));
}

std::int64_t toIntStrict(const Variant& v)
{
    // Only texts are parsed strictly; any other value goes through toInt.
    if (v.isString()) {
        Variant n;
        // A text that parses as a float, such as "1.5", is refused like one that does not parse at
        // all.
        if (!parseNumber(v.stringView(), n) || n.type() == VType::Double)
            throw ScriptError::of("EConvertError", "'" + v.toString() + "' is not a valid integer value");
        return n.toInt();
    }
    return v.toInt();
}

// For an Integer result: the text's number must fit 32 bits, as Delphi's
// StrToInt checks (hexadecimal up to $FFFFFFFF wraps, as Delphi's does).
std::int32_t toInt32Strict(const Variant& v)
{
    // A value within 32 bits is returned as it is.
    std::int64_t n = toIntStrict(v);
    if (n >= INT32_MIN && n <= INT32_MAX)
        return static_cast<std::int32_t>(n);
    if (v.isString()) {
        std::string_view t = v.stringView();
        while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ')
            t.remove_prefix(1);
        // Leading blanks are skipped only to find the prefix: "$FFFFFFFF" is 4294967295, within 32
        // unsigned bits, and becomes -1, while "3000000000" throws.
        bool hex = t.starts_with('$') || t.starts_with("0x") || t.starts_with("0X");
        if (hex && n > 0 && n <= static_cast<std::int64_t>(UINT32_MAX))
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
        throw ScriptError::of("EConvertError", "'" + v.toString() + "' is not a valid integer value");
    }
    // A non-text value out of range is cut to its low 32 bits.
    return static_cast<std::int32_t>(n);
}

// Case mapping of ASCII, Latin-1 and Cyrillic letters: the alphabets of the users' texts.
std::uint32_t mapCase(std::uint32_t cp, bool upper)
{
    if (upper) {
        if (cp >= 'a' && cp <= 'z')
            return cp - 32;
        // Latin-1 and the main Cyrillic lower-case block lie 32 above their capitals: U+044F
        // becomes U+042F.
        if ((cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) || (cp >= 0x430 && cp <= 0x44F))
            return cp - 32;
        // The other Cyrillic lower-case letters lie 80 above theirs: U+0451 becomes U+0401.
        if (cp >= 0x450 && cp <= 0x45F)
            return cp - 80;
    } else {
        if (cp >= 'A' && cp <= 'Z')
            return cp + 32;
        if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) || (cp >= 0x410 && cp <= 0x42F))
            return cp + 32;
        if (cp >= 0x400 && cp <= 0x40F)
            return cp + 80;
    }
    return cp;
}

std::string changeCase(std::string_view s, bool upper)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xD1 has top bits 110, so 2; a continuation byte or an
        // invalid lead gets 1.
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        // A sequence cut off by the end of the text passes through byte by byte.
        if (len == 1 || i + len > s.size()) {
            out += static_cast<char>(len == 1 ? static_cast<char>(mapCase(b, upper)) : s[i]);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits: for D1 8F, 0x11 shifted by 6 and joined
        // with 0x0F gives U+044F.
        std::uint32_t cp = b & (0x7F >> len);
        for (std::size_t j = 1; j < len; ++j)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + j]) & 0x3F);
        appendUtf8(out, mapCase(cp, upper));
        i += len;
    }
    return out;
}

// The result is the difference of the first folded bytes that differ: "abc" against "ABD" gives
// 'C' minus 'D', -1.
int compareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    constexpr std::size_t Block = 32;
    for (std::size_t i = 0; i < n;) {
        // Bytes equal as they stand are equal in any case: long near-equal
        // lines (a sort of them) pass their common part a block at a time.
        if (i + Block <= n && std::memcmp(a.data() + i, b.data() + i, Block) == 0) {
            i += Block;
            continue;
        }
        for (const std::size_t end = std::min(n, i + Block); i < end; ++i) {
            int x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
            // Compared in upper case, as Pascal's CompareText does: '_' sorts after 'a'.
            if (x >= 'a' && x <= 'z')
                x -= 32;
            if (y >= 'a' && y <= 'z')
                y -= 32;
            if (x != y)
                return x - y;
        }
    }
    // Equal up to the shorter length, the longer text sorts later: "ab" against "abc" gives -1.
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

// Copy(s, index, count) with code-point positions.
// A piece of plain ASCII text is plain ASCII as well: its length is known without counting.
Variant copyOf(const Variant& s, std::int64_t index, std::int64_t count)
{
    std::string held;
    // held keeps any converted text alive while text views it.
    const std::string_view text = s.textView(held);
    // An index below 1 starts at the first character; a count of zero or less gives an empty
    // string.
    if (index < 1)
        index = 1;
    if (count <= 0)
        return Variant(std::string());
    // A string value answers from itself; other values are counted, ASCII when the code-point
    // count equals the byte count.
    bool ascii = s.isString() ? isAsciiText(s) : utf8Count(text) == text.size();
    std::string_view piece =
        utf8Slice(text, static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count), ascii);
    Variant r(piece);
    // Storing the count on the result lets Pos, among others, take its ASCII path later without
    // counting.
    if (ascii)
        r.rawStr()->cpCount = static_cast<std::int32_t>(piece.size());
    return r;
}

std::int64_t posOf(std::string_view sub, std::string_view s, std::size_t fromByte = 0)
{
    // An empty substring is never found.
    if (sub.empty())
        return 0;
    std::size_t at = findText(s, sub, fromByte);
    if (at == std::string_view::npos)
        return 0;
    // The byte offset becomes a 1-based code-point position: in "été x", "x" is at byte 6, after 4
    // code points, so 5.
    return static_cast<std::int64_t>(utf8Count(s.substr(0, at))) + 1;
}

// Succ and Pred: integers and enumeration values (integers here) step by one
// and wrap like Inc/Dec; a character (a one-letter string) steps through the
// code points; a Boolean steps between False and True.
Variant nextOrdinal(const Variant& v, int step, const char* name)
{
    auto outOfRange = [&] { return ScriptError::of("ERangeError", std::string(name) + " is out of range"); };
    if (v.isInt()) {
        // Adding through unsigned values wraps instead of overflowing: Succ of the largest Int64
        // gives the smallest.
        auto r = static_cast<std::int64_t>(static_cast<std::uint64_t>(v.toInt())
                                           + static_cast<std::uint64_t>(static_cast<std::int64_t>(step)));
        // An Int64 stays an Int64; any other integer is rebuilt from the result.
        return v.type() == VType::Int64 ? Variant::int64(r) : Variant(r);
    }
    if (v.isBool()) {
        // Succ(True) and Pred(False) throw; otherwise the result is the other Boolean.
        if (v.toBool() == (step > 0))
            throw outOfRange();
        return Variant(step > 0);
    }
    // Only a text of one code point is a character: Succ('a') is 'b'.
    if (v.isString() && utf8Count(v.stringView()) == 1) {
        std::int64_t cp = static_cast<std::int64_t>(firstCodePoint(v.stringView())) + step;
        // A step below 0 or above U+10FFFF throws ERangeError.
        if (cp < 0 || cp > 0x10FFFF)
            throw outOfRange();
        std::string out;
        appendUtf8(out, static_cast<std::uint32_t>(cp));
        return Variant(std::move(out));
    }
    // Strings of any other length, and all other values, throw.
    throw ScriptError(std::string(name) + " needs an ordinal value, not " + (v.isString() ? "a string" : v.typeName()));
}

std::string deleted(std::string s, std::int64_t index, std::int64_t count)
{
    // The index is 1-based in code points; a count of zero or less, or an index past the end,
    // leaves s as it was.
    if (index >= 1 && count > 0) {
        std::size_t b = utf8Offset(s, static_cast<std::size_t>(index - 1));
        if (b != std::string::npos && b < s.size()) {
            // e is the byte length of count code points from b: deleting 2 at 2 from "héllo" spans
            // "él", 3 bytes, leaving "hlo"; a count past the end removes the rest.
            std::size_t e = utf8Offset(std::string_view(s).substr(b), static_cast<std::size_t>(count));
            s.erase(b, e == std::string::npos ? std::string::npos : e);
        }
    }
    return s;
}

// Every word starts with a capital, the rest is small; words are parted by blanks and hyphens.
std::string nameCase(std::string_view s)
{
    // Lower-cased first, so only the word starts need changing.
    std::string out = changeCase(s, false);
    bool wordStart = true;
    for (std::size_t i = 0; i < out.size();) {
        std::size_t len = utf8Offset(std::string_view(out).substr(i), 1);
        // If no step to the next code point is found, the rest is taken as one piece.
        if (len == std::string::npos || len == 0)
            len = out.size() - i;
        std::string_view ch = std::string_view(out).substr(i, len);
        // A byte up to a space, or a hyphen, parts words: "jean-luc smith" gives "Jean-Luc Smith".
        bool parting = ch.size() == 1 && (static_cast<unsigned char>(ch[0]) <= ' ' || ch[0] == '-');
        if (wordStart && !parting) {
            std::string upper = changeCase(ch, true);
            out.replace(i, len, upper);
            // The upper form's own size moves i past it.
            len = upper.size();
        }
        wordStart = parting;
        i += len;
    }
    return out;
}

} // namespace

// The string list's entry point to the comparison CompareText uses.
int compareTextNoCase(std::string_view a, std::string_view b)
{
    return compareNoCase(a, b);
}

void registerStringFunctions(Library& lib)
{
    // Int64 throughout, so no 32-bit check here.
    lib.addFunction("function IntToStr(i: Int64): string;",
                    [](HostCall& c) { return Variant(std::to_string(c.args[0].toInt())); });
    // Texts are held to 32 bits by toInt32Strict.
    lib.addFunction("function StrToInt(const s: string): Integer;",
                    [](HostCall& c) { return Variant(toInt32Strict(c.args[0])); });
    lib.addFunction("function StrToIntDef(const s: string; def: Integer): Integer;", [](HostCall& c) {
        // Any script error, a range error included, returns the default as it was passed.
        try {
            return Variant(toInt32Strict(c.args[0]));
        } catch (const ScriptError&) {
            return c.args[1];
        }
    });
    lib.addFunction("function ValidInt(const s: string): Boolean;", [](HostCall& c) {
        Variant n;
        // Parsing alone decides; the 32-bit range of StrToInt is not applied, so "3000000000" is
        // valid here.
        return Variant(parseNumber(c.args[0].toString(), n) && n.type() != VType::Double);
    });
    lib.addFunction("function ValidFloat(const s: string): Boolean;", [](HostCall& c) {
        Variant n;
        // Any text parseNumber accepts, integers included, is a valid float.
        return Variant(parseNumber(c.args[0].toString(), n));
    });
    lib.addFunction("function StrToInt64(const s: string): Int64;",
                    [](HostCall& c) { return Variant::int64(toIntStrict(c.args[0])); });
    lib.addFunction("function IntToHex(v: Variant; digits: Integer): string;", [](HostCall& c) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        // A negative Integer shows its 32 bits, a negative Int64 its 64.
        auto v = static_cast<std::uint64_t>(c.args[0].toInt());
        // -1 as an Integer gives "FFFFFFFF", as an Int64 sixteen F's.
        if (c.args[0].type() == VType::Int32 || c.args[0].type() == VType::UInt32)
            v &= 0xFFFFFFFFULL;
        std::string s;
        // At least one digit is made, so zero gives "0".
        do {
            s.insert(s.begin(), kHex[v & 15]);
            v >>= 4;
        } while (v);
        // Padding stops at 64 digits; a digits value smaller than the number's own length leaves
        // the number whole.
        std::int64_t digits = std::min<std::int64_t>(c.args[1].toInt(), 64);
        while (static_cast<std::int64_t>(s.size()) < digits)
            s.insert(s.begin(), '0');
        return Variant(s);
    });
    lib.addFunction("function Length(s: Variant): Integer;", [](HostCall& c) {
        const Variant& v = c.args[0];
        // Arrays give their item count, nil-like values 0, anything else its length in code
        // points.
        if (v.isArray())
            return Variant(static_cast<std::int64_t>(v.arraySize()));
        if (v.isNullish())
            return Variant(0);
        return Variant(static_cast<std::int64_t>(textLength(v)));
    });
    lib.addFunction("function Copy(s: Variant; index, count: Integer): Variant;", [](HostCall& c) {
        const Variant& v = c.args[0];
        std::int64_t index = c.args[1].toInt(), count = c.args[2].toInt();
        if (v.isArray()) { // Copy of a dynamic array: 0-based
            const auto& items = v.items();
            std::vector<Variant> out;
            // [10,20,30] with index 1 and count 5 gives [20,30]; a negative index starts at 0 but
            // keeps its end, so index -1 and count 2 give [10].
            for (std::int64_t i = std::max<std::int64_t>(index, 0);
                 i < index + count && i < static_cast<std::int64_t>(items.size()); ++i)
                out.push_back(items[static_cast<std::size_t>(i)]);
            return Variant(std::move(out));
        }
        // Strings go through copyOf, 1-based.
        return copyOf(v, index, count);
    });
    auto pos = [](HostCall& c) {
        std::string a, b;
        std::string_view sub = c.args[0].textView(a), text = c.args[1].textView(b);
        const Variant& s = c.args[1];
        // A cached code-point count, such as copyOf stores, equal to the byte count lets Pos skip
        // counting code points.
        if (s.isString() && s.rawStr()->cpCount == static_cast<std::int64_t>(text.size())) {
            // Known to be plain ASCII: the byte position is the character position.
            std::size_t at = sub.empty() ? std::string_view::npos : findText(text, sub);
            return Variant(at == std::string_view::npos ? std::int64_t(0) : static_cast<std::int64_t>(at) + 1);
        }
        return Variant(posOf(sub, text));
    };
    lib.addFunction("function Pos(const substr, s: string): Integer;", pos);
    lib.addFunction("function AnsiPos(const substr, s: string): Integer;", pos);
    // offset counts code points from 1; below 1, or where utf8Offset finds no such code point, the
    // result is 0.
    lib.addFunction("function PosEx(const substr, s: string; offset: Integer = 1): Integer;", [](HostCall& c) {
        std::string a, b;
        std::string_view sub = c.args[0].textView(a), s = c.args[1].textView(b);
        std::int64_t offset = c.args[2].toInt();
        if (offset < 1)
            return Variant(0);
        // The search starts at the byte where that code point begins, while the result still
        // counts from the start of s.
        std::size_t from = utf8Offset(s, static_cast<std::size_t>(offset - 1));
        if (from == std::string::npos)
            return Variant(0);
        return Variant(posOf(sub, s, from));
    });
    lib.addFunction("procedure Delete(var s: string; index, count: Integer);", [](HostCall& c) {
        // The var argument receives the shortened text.
        c.args[0] = Variant(deleted(c.args[0].toString(), c.args[1].toInt(), c.args[2].toInt()));
        return Variant();
    });
    // The same as Delete, as a function that leaves its argument alone.
    lib.addFunction("function DeleteStr(const s: string; index, count: Integer): string;", [](HostCall& c) {
        return Variant(deleted(c.args[0].toString(), c.args[1].toInt(), c.args[2].toInt()));
    });
    lib.addFunction("procedure Insert(const source: string; var s: string; index: Integer);", [](HostCall& c) {
        std::string src = c.args[0].toString();
        std::string s = c.args[1].toString();
        // The joined size is held to the string limit before the insert.
        checkLength(c, src.size() + s.size());
        // An index below 1 inserts at the front, one past the end appends.
        std::int64_t index = std::max<std::int64_t>(c.args[2].toInt(), 1);
        std::size_t at = utf8Offset(s, static_cast<std::size_t>(index - 1));
        s.insert(at == std::string::npos ? s.size() : at, src);
        c.args[1] = Variant(std::move(s));
        return Variant();
    });
    // Only the first byte, and only a–z; the rest of the text is kept.
    lib.addFunction("function UpCase(const c: Char): Char;", [](HostCall& c) {
        std::string s = c.args[0].toString();
        if (!s.empty() && s[0] >= 'a' && s[0] <= 'z')
            s[0] = static_cast<char>(s[0] - 32);
        return Variant(std::move(s));
    });
    // UpperCase and AnsiUpperCase, like LowerCase and AnsiLowerCase, map alike through mapCase.
    lib.addFunction("function UpperCase(const s: string): string;",
                    [](HostCall& c) { return Variant(changeCase(c.args[0].toString(), true)); });
    lib.addFunction("function LowerCase(const s: string): string;",
                    [](HostCall& c) { return Variant(changeCase(c.args[0].toString(), false)); });
    lib.addFunction("function AnsiUpperCase(const s: string): string;",
                    [](HostCall& c) { return Variant(changeCase(c.args[0].toString(), true)); });
    lib.addFunction("function AnsiLowerCase(const s: string): string;",
                    [](HostCall& c) { return Variant(changeCase(c.args[0].toString(), false)); });
    lib.addFunction("function NameCase(const s: string): string;",
                    [](HostCall& c) { return Variant(nameCase(c.args[0].toString())); });
    // Both sides are lowered, ASCII and the mapped alphabets, then compared bytewise; so unlike
    // CompareText, "_" sorts before "a": 95 against 97, where CompareText compares 95 with 'A',
    // 65.
    lib.addFunction("function AnsiCompareText(const s1, s2: string): Integer;", [](HostCall& c) {
        return Variant(changeCase(c.args[0].toString(), false).compare(changeCase(c.args[1].toString(), false)));
    });
    // The same break that Text writes after each line.
    lib.addFunction("function sLineBreak: string;", [](HostCall&) { return Variant("\r\n"); });
    // The largest 32-bit signed value.
    lib.addConstant("MaxInt", "Integer", Variant(2147483647));
    lib.addFunction("function Trim(const s: string): string;",
                    [](HostCall& c) { return Variant(trimmed(c.args[0].toString(), true, true)); });
    lib.addFunction("function TrimLeft(const s: string): string;",
                    [](HostCall& c) { return Variant(trimmed(c.args[0].toString(), true, false)); });
    lib.addFunction("function TrimRight(const s: string): string;",
                    [](HostCall& c) { return Variant(trimmed(c.args[0].toString(), false, true)); });
    // ASCII letters folded to upper case; the result is the difference of the first differing
    // bytes.
    lib.addFunction("function CompareText(const s1, s2: string): Integer;",
                    [](HostCall& c) { return Variant(compareNoCase(c.args[0].toString(), c.args[1].toString())); });
    // Case-sensitive; the sign comes from std::string::compare.
    lib.addFunction("function CompareStr(const s1, s2: string): Integer;",
                    [](HostCall& c) { return Variant(c.args[0].toString().compare(c.args[1].toString())); });
    // True when CompareText would give 0.
    lib.addFunction("function SameText(const s1, s2: string): Boolean;", [](HostCall& c) {
        return Variant(compareNoCase(c.args[0].toString(), c.args[1].toString()) == 0);
    });
    lib.addFunction("function Chr(code: Integer): string;", [](HostCall& c) {
        std::string s;
        // The code is taken as an unsigned code point and written as UTF-8.
        appendUtf8(s, static_cast<std::uint32_t>(c.args[0].toInt()));
        return Variant(std::move(s));
    });
    lib.addFunction("function Ord(v: Variant): Integer;", [](HostCall& c) {
        const Variant& v = c.args[0];
        // A non-text gives toInt; a text gives its first code point.
        if (!v.isString())
            return Variant(v.toInt());
        return Variant(static_cast<std::int64_t>(firstCodePoint(v.stringView())));
    });
    lib.addFunction("function Succ(x: Variant): Variant;",
                    [](HostCall& c) { return nextOrdinal(c.args[0], 1, "Succ"); });
    lib.addFunction("function Pred(x: Variant): Variant;",
                    [](HostCall& c) { return nextOrdinal(c.args[0], -1, "Pred"); });
    lib.addFunction("procedure SetLength(var s: Variant; len: Integer);", [](HostCall& c) {
        // A negative length counts as 0.
        std::int64_t n = std::max<std::int64_t>(c.args[1].toInt(), 0);
        Variant& v = c.args[0];
        // Texts are held to the string limit, other values to the array item limit.
        if (v.isString())
            checkLength(c, static_cast<std::size_t>(n));
        else if (static_cast<std::size_t>(n) > maxArrayItems(c))
            throw ScriptError("Array too large");
        // A third value (added by the compiler for typed arrays) fills the new items.
        v.setLength(static_cast<std::size_t>(n), c.args.size() > 2 ? c.args[2] : Variant());
        return Variant();
    });
    lib.addFunction("function StringOfChar(ch: string; count: Integer): string;", [](HostCall& c) {
        // Up to 4 bytes are kept, enough for one UTF-8 character.
        std::string ch = c.args[0].toString().substr(0, 4);
        std::int64_t n = std::max<std::int64_t>(c.args[1].toInt(), 0);
        // Checked before building: "é", 2 bytes, three times needs 6.
        checkLength(c, static_cast<std::size_t>(n) * std::max<std::size_t>(ch.size(), 1));
        // A one-byte character is filled directly.
        if (ch.size() == 1)
            return Variant(std::string(static_cast<std::size_t>(n), ch[0]));
        std::string out;
        out.reserve(static_cast<std::size_t>(n) * ch.size());
        for (std::int64_t i = 0; i < n; ++i)
            out += ch;
        return Variant(std::move(out));
    });
    lib.addFunction("function QuotedStr(const s: string): string;", [](HostCall& c) {
        std::string held;
        const std::string_view s = c.args[0].textView(held);
        // Each quote is doubled and two are added around: O'Neil becomes 'O''Neil', 9 bytes.
        const auto quotes = static_cast<std::size_t>(std::count(s.begin(), s.end(), '\''));
        checkLength(c, s.size() + quotes + 2);
        std::string out;
        out.reserve(s.size() + quotes + 2);
        out += '\'';
        for (char ch : s) {
            out += ch;
            if (ch == '\'')
                out += '\'';
        }
        return Variant(out + "'");
    });
    lib.addFunction("function StringReplace(const s, oldPattern, newPattern: string; flags: Variant = 1): string;",
                    [](HostCall& c) {
                        std::string heldS, heldFrom, heldTo;
                        std::string_view s = c.args[0].textView(heldS), from = c.args[1].textView(heldFrom),
                                         to = c.args[2].textView(heldTo);
                        std::int64_t flags = 0;
                        // flags may be a set given as an array or a single integer; their values
                        // are OR'd together.
                        for (const auto& f : c.args[3].isArray() ? c.args[3].items() : std::vector<Variant>{c.args[3]})
                            flags |= f.toInt();
                        // Bit 1 replaces every match, bit 2 ignores case; the default 1 replaces
                        // all.
                        bool all = flags & 1, ignoreCase = flags & 2;
                        // Returns the argument itself when it is a string, else a string of its
                        // text.
                        auto unchanged = [&] { return c.args[0].isString() ? c.args[0] : Variant(s); };
                        if (from.empty())
                            return unchanged();
                        // Case folds ASCII letters only; without it the text is searched where it is.
                        std::string lowerS, lowerFrom;
                        if (ignoreCase) {
                            lowerS = toLower(s);
                            lowerFrom = toLower(from);
                        }
                        // Lowering only ASCII keeps byte lengths, so offsets found in hay apply to
                        // s.
                        std::string_view hay = ignoreCase ? lowerS : s, needle = ignoreCase ? lowerFrom : from;
                        std::string out;
                        std::size_t at = 0;
                        WorkMeter meter(c.script);
                        for (;;) {
                            std::size_t hit = findText(hay, needle, at);
                            if (hit == std::string::npos)
                                break;
                            checkLength(c, out.size() + (hit - at) + to.size()); // before it grows past
                            out.append(s, at, hit - at);
                            out += to;
                            // Counts the copied gap, the matched pattern and the replacement.
                            meter.add(hit - at + from.size() + to.size());
                            meter.written();
                            // The search resumes after the match, so inserted text is never
                            // searched again: replacing "a" with "aa" in "aa" gives "aaaa".
                            at = hit + from.size();
                            if (!all)
                                break;
                        }
                        // A match at offset 0 still moves at past it, so at stays 0 only when
                        // nothing matched.
                        if (at == 0) // nothing found
                            return unchanged();
                        out.append(s, at, std::string::npos);
                        return Variant(std::move(out));
                    });
    lib.addEnumSet("TReplaceFlags", "rfReplaceAll, rfIgnoreCase");
    lib.addFunction("function BoolToStr(b: Boolean; useBoolStrs: Boolean = False): string;", [](HostCall& c) {
        bool b = c.args[0].toBool();
        // Without useBoolStrs the numeric forms -1 and 0 are given.
        if (c.args[1].toBool())
            return Variant(b ? "True" : "False");
        return Variant(b ? "-1" : "0");
    });
    lib.addFunction("function StrToBool(const s: string): Boolean;",
                    [](HostCall& c) { return Variant(c.args[0].toBool()); });
}

} // namespace qv::engine
