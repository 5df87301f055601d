// Format, FormatFloat, number text and the date functions.

#include "engine/script.h"
#include "engine/stdlib/date_time.h"
#include "engine/stdlib/standard_library.h"
#include "engine/value/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qv::engine {

namespace {

// Implements the script library's text-formatting and date routines. formatText walks a Format
// string directive by directive, reading an optional index, '-', width and precision, and hands
// each value to formatOne, which checks the value's kind with takes and renders it. formatFloat
// splits a FormatFloat pattern into ';' sections, parses the chosen one into a FloatPattern, and
// fills it from either fixed-point text or the digits that scientific produces. The helpers
// groupThousands, scientific and exponentText serve both paths. registerFormatFunctions and
// registerDateFunctions bind these and the date helpers to script declarations through
// addFunction, and var parameters are written back by assigning to the call's argument slots.
// Widths and precisions above kMaxWidth raise an error, whether they are parsed or passed with
// '*'.
constexpr std::int64_t kMaxWidth = 4096;

std::string fixed(double v, int decimals)
{
    return formatFixed(v, decimals);
}

std::string groupThousands(const std::string& digits)
{
    std::string out;
    int n = 0;
    // Builds the result from the right and puts a comma ahead of each third digit counted from the
    // end, so "1234567" gives "1,234,567"; an empty string stays empty.
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (n && n % 3 == 0)
            out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++n;
    }
    return out;
}

// Groups only the integer digits and keeps a leading '-' and everything from the '.' on, so
// "-1234.50" gives "-1,234.50". It reads number[0], so number must not be empty.
std::string withThousands(const std::string& number)
{
    std::size_t start = number[0] == '-' ? 1 : 0;
    std::size_t dot = number.find('.');
    std::string intPart = number.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    return number.substr(0, start) + groupThousands(intPart) + (dot == std::string::npos ? "" : number.substr(dot));
}

// |v| in scientific form with intDigits digits before the point and
// fracDigits after, from its 15 significant digits, a tie rounding away from
// zero (as formatFixed does): 1234.5 with 1 and 2 gives "1", "23" and 3.
struct Scientific {
    std::string whole, fraction;
    // The power of ten that applies after the whole digits. It stays 0 for zero and non-finite
    // input, whose digits are all '0'.
    int exponent = 0;
};

Scientific scientific(double v, int intDigits, int fracDigits)
{
    Scientific out;
    const auto n = static_cast<std::size_t>(intDigits + fracDigits);
    std::string digits(n, '0');
    if (v != 0 && std::isfinite(v)) {
        char buf[64];
        // Precision 14 in scientific form yields 15 significant digits as one digit, a point,
        // fourteen digits, 'e' and the power. The leading digit and the fourteen after the point
        // are joined into all.
        auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
        std::string_view s(buf, static_cast<std::size_t>(res.ptr - buf));
        std::size_t e = s.find('e');
        std::string all = std::string(1, s[0]) + std::string(s.substr(2, e - 2));
        int power = 0;
        // from_chars accepts no '+', so the sign is skipped when present.
        std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), power);
        // Padding to n + 1 gives all[n] a digit to test even when more than 15 digits are asked
        // for; in that case it is '0', so no rounding happens.
        all.resize(std::max(all.size(), n + 1), '0');
        digits = all.substr(0, n);
        if (all[n] >= '5') {
            int i = static_cast<int>(n) - 1;
            for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i)
                digits[static_cast<std::size_t>(i)] = '0';
            if (i >= 0) {
                ++digits[static_cast<std::size_t>(i)];
            } else {
                // Every digit was 9, so the carry makes a new leading 1 and the value gains a
                // power of ten: 9.996 with 1 and 2 becomes "100" with power 1, which reads as
                // 1.00E+1.
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++power;
            }
        }
        // Shifts the exponent so that it applies after intDigits whole digits: with 2 whole digits
        // and 1 fraction digit, 1234.5 reads as 12.3 with exponent 2.
        out.exponent = power - (intDigits - 1);
    }
    out.whole = digits.substr(0, static_cast<std::size_t>(intDigits));
    out.fraction = digits.substr(static_cast<std::size_t>(intDigits));
    return out;
}

// An exponent: a sign always ("E+") or only when negative ("E-"), at least minDigits digits.
std::string exponentText(int exponent, bool alwaysSign, int minDigits)
{
    // Pads the magnitude with zeros: exponent 3, always signed, with three digits gives "+003",
    // while -7 with no forced sign and two digits gives "-07".
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return (exponent < 0 ? "-" : alwaysSign ? "+" : "") + digits;
}

// Delphi's errors of Format, both EConvertError and naming the whole format text.
[[noreturn]] void badFormat(std::string_view f)
{
    throw ScriptError::of("EConvertError", "Format '" + std::string(f) + "' invalid or incompatible with argument");
}

[[noreturn]] void noArgument(std::string_view f)
{
    throw ScriptError::of("EConvertError", "No argument for format '" + std::string(f) + "'");
}

// Whether a directive takes the value, as Delphi's Format checks it: an
// integer for d, u and x; a number for the floating directives (a whole
// number too: script values carry no declared type); anything else for s and p.
bool takes(char type, const Variant& v)
{
    // OR-ing with 0x20 lowercases an ASCII letter, so 'D' and 'd' are treated alike. Other
    // characters reach the default here and are rejected later in formatOne.
    switch (type | 0x20) {
    case 'd':
    case 'u':
    case 'x':
        return v.isInt();
    case 'e':
    case 'f':
    case 'g':
    case 'n':
    case 'm':
        return v.isNumber();
    default:
        return true;
    }
}

// One %[index:][-][width][.prec]type directive.
std::string formatOne(char type, const Variant& v, int prec, std::string_view f)
{
    // A value of the wrong kind is rejected before any conversion.
    if (!takes(type, v))
        badFormat(f);
    switch (type | 0x20) {
    case 'd': {
        const std::int64_t n = v.toInt();
        // The magnitude in unsigned arithmetic: Low(Int64) has no positive twin.
        const std::uint64_t magnitude =
            n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
        std::string s = std::to_string(magnitude);
        // The precision is a minimum digit count, with the sign outside the zeros: -42 with
        // precision 5 gives "-00042".
        if (prec >= 0)
            while (static_cast<int>(s.size()) < prec)
                s.insert(s.begin(), '0');
        return (n < 0 ? "-" : "") + s;
    }
    case 'u':
        // Only the low 32 bits count, so -1 gives "4294967295".
        return std::to_string(static_cast<std::uint32_t>(v.toInt()));
    case 's': {
        std::string s = v.toString();
        // The precision cuts the text to that many code points.
        if (prec >= 0)
            s = std::string(utf8Slice(s, 0, static_cast<std::size_t>(prec), false));
        return s;
    }
    case 'f':
        // Two decimals are used unless a precision is given.
        return fixed(v.toDouble(), prec < 0 ? 2 : prec);
    case 'n':
        // 'n' and 'm' both give grouped fixed text: 1234567.891 with no precision gives
        // "1,234,567.89".
        return withThousands(fixed(v.toDouble(), prec < 0 ? 2 : prec));
    case 'm':
        return withThousands(fixed(v.toDouble(), prec < 0 ? 2 : prec));
    case 'e': {
        // Delphi's form: prec digits in all (15 unless given), "E", a sign and three digits or more.
        const double d = v.toDouble();
        // Infinities and NaN skip the digit form and take formatDouble's text.
        if (!std::isfinite(d))
            return formatDouble(d);
        // The precision counts all significant digits and is held to 2..18. The default of 15
        // turns 1234.5 into "1.23450000000000E+003".
        const int digits = prec < 0 ? 15 : std::clamp(prec, 2, 18);
        Scientific s = scientific(d, 1, digits - 1);
        // scientific works on the magnitude, so the sign is added here. -0.0 gets none because it
        // does not compare below zero.
        return (d < 0 ? "-" : "") + s.whole + "." + s.fraction + "E" + exponentText(s.exponent, true, 3);
    }
    case 'g':
        // The general form is formatDouble's text, with no use of the precision.
        return formatDouble(v.toDouble());
    case 'x': {
        char buf[32];
        // A value not typed Int64 is masked to 32 bits, so -1 gives "FFFFFFFF" as a 32-bit integer
        // but sixteen F's as an Int64.
        auto r = std::to_chars(
            buf, buf + sizeof buf,
            static_cast<std::uint64_t>(v.toInt()) & (v.type() == VType::Int64 ? ~0ULL : 0xFFFFFFFFULL), 16);
        std::string s(buf, r.ptr);
        // to_chars writes lowercase hex, and this loop raises a-f to A-F.
        for (char& ch : s)
            if (ch >= 'a')
                ch = static_cast<char>(ch - 32);
        if (prec >= 0)
            while (static_cast<int>(s.size()) < prec)
                s.insert(s.begin(), '0');
        return s;
    }
    case 'p':
        // A pointer prints as its integer in decimal.
        return std::to_string(v.toInt());
    default:
        break;
    }
    // Reached for any type letter outside the cases above.
    badFormat(f);
}

} // namespace

// Copies text outside directives byte by byte and expands each directive in turn. next is the
// argument cursor: each directive and each '*' advances it, and an index resets it, so "%1:s %0:s
// %s" with "a" and "b" gives "b a b".
std::string formatText(HostCall& call, std::string_view f, const std::vector<Variant>& args)
{
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        // A lone '%' at the end of the text is invalid.
        if (++i >= f.size())
            badFormat(f);
        if (f[i] == '%') {
            out += '%';
            continue;
        }
        // Reads either a '*' or a run of digits into n and reports whether it found one. A '*'
        // takes the next argument, which must be an integer and so may be negative.
        auto number = [&](std::int64_t& n) {
            bool any = false;
            n = 0;
            if (i < f.size() && f[i] == '*') {
                if (next >= args.size())
                    noArgument(f);
                if (!args[next].isInt())
                    badFormat(f);
                n = args[next++].toInt();
                ++i;
                return true;
            }
            while (i < f.size() && f[i] >= '0' && f[i] <= '9') {
                // Saturating at kMaxWidth + 1 keeps a long digit run from overflowing while still
                // failing the size test below.
                n = std::min<std::int64_t>(n * 10 + (f[i] - '0'), kMaxWidth + 1);
                ++i;
                any = true;
            }
            return any;
        };
        std::int64_t n = 0;
        std::size_t save = i;
        // An index is digits followed by ':'. A '*' is excluded so that testing for an index never
        // uses up an argument; without the ':' the scan rewinds and the digits are read again as
        // the width.
        if (i < f.size() && f[i] != '*' && number(n) && i < f.size() && f[i] == ':') {
            next = static_cast<std::size_t>(n);
            ++i;
        } else {
            i = save;
        }
        bool left = false;
        if (i < f.size() && f[i] == '-') {
            left = true;
            ++i;
        }
        std::int64_t width = -1, prec = -1;
        if (number(n))
            width = n;
        if (i < f.size() && f[i] == '.') {
            ++i;
            // A '.' with no digits means precision 0.
            prec = number(n) ? n : 0;
        }
        // A negative width from '*' gives no padding, and a negative precision counts as none.
        if (width > kMaxWidth || prec > kMaxWidth)
            throw ScriptError::of("EConvertError", "Format: width too large");
        if (i >= f.size())
            badFormat(f);
        // The cursor can pass the end after an index or after several '*' values, and that is
        // reported as a missing argument.
        if (next >= args.size())
            noArgument(f);
        std::string piece = formatOne(f[i], args[next++], static_cast<int>(prec), f);
        // The width is measured in code points, so "é" takes one column though it is two bytes.
        std::size_t len = utf8Count(piece);
        if (width > 0 && static_cast<std::size_t>(width) > len) {
            std::string padding(static_cast<std::size_t>(width) - len, ' ');
            piece = left ? piece + padding : padding + piece;
        }
        out += piece;
        // The running output size goes to checkLength after each directive.
        checkLength(call, out.size());
    }
    return out;
}

namespace {

// A FormatFloat section taken apart: the text around the number (quoted text
// without its quotes), its digit placeholders and its exponent.
struct FloatPattern {
    std::string prefix, suffix;
    // placesInt counts '0' and '#' before the point, and minInt counts only the '0's. maxFrac
    // counts placeholders after the point, and minFrac is the position of the last '0' among them,
    // so "#,##0.0#" gives 4, 1, 2 and 1.
    int minInt = 0, placesInt = 0, minFrac = 0, maxFrac = 0;
    bool thousands = false;
    // With "E+" the sign is always shown, and with "E-" only a minus is shown. exponentDigits
    // counts the '0's after the sign.
    bool exponent = false, exponentSign = false, exponentUpper = true;
    int exponentDigits = 0;
};

// Text seen before the first placeholder or '.' goes to prefix and any later text goes to suffix.
// Once suffix text or an exponent has begun, placeholders, '.', ',' and 'E' are kept as literal
// text.
FloatPattern readFloatPattern(std::string_view p)
{
    FloatPattern f;
    bool seenNumber = false, afterDot = false;
    auto literal = [&](std::string_view text) { (seenNumber ? f.suffix : f.prefix) += text; };
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '"' || c == '\'') {
            std::size_t end = p.find(c, i + 1);
            // An unclosed quote runs to the end of the section.
            if (end == std::string_view::npos)
                end = p.size();
            literal(p.substr(i + 1, end - i - 1));
            i = end;
        } else if ((c == 'E' || c == 'e') && i + 1 < p.size() && (p[i + 1] == '+' || p[i + 1] == '-') && seenNumber
                   && !f.exponent && f.suffix.empty()) {
            // Reached only when E or e is followed by + or -, comes after a placeholder or '.',
            // comes before any suffix text, and no exponent has been seen yet. Any other E is
            // literal.
            f.exponent = true;
            f.exponentUpper = c == 'E';
            f.exponentSign = p[i + 1] == '+';
            i += 1;
            // Only the '0's after the sign count as exponent digits, so "0.00E+00" gives 2.
            while (i + 1 < p.size() && p[i + 1] == '0') {
                ++f.exponentDigits;
                ++i;
            }
        } else if ((c == '0' || c == '#') && !f.exponent && f.suffix.empty()) {
            seenNumber = true;
            if (afterDot) {
                ++f.maxFrac;
                if (c == '0')
                    f.minFrac = f.maxFrac;
            } else {
                ++f.placesInt;
                if (c == '0')
                    ++f.minInt;
            }
        } else if (c == '.' && !afterDot && !f.exponent && f.suffix.empty()) {
            seenNumber = true;
            afterDot = true;
        } else if (c == ',' && !afterDot && !f.exponent && f.suffix.empty()) {
            // A ',' anywhere before the point turns grouping on, and its position does not matter.
            f.thousands = true;
        } else {
            literal(p.substr(i, 1));
        }
    }
    if (!seenNumber)
        f.prefix = f.prefix + f.suffix, f.suffix.clear();
    return f;
}

// The sections of a pattern, split at ";" outside quoted text.
std::vector<std::string_view> floatSections(std::string_view pattern)
{
    // Yields at least one section even for an empty pattern. "0.00;(0.00);'zero'" yields three
    // sections, and a ';' inside quotes stays in its section.
    std::vector<std::string_view> sections;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (quote) {
            if (pattern[i] == quote)
                quote = 0;
        } else if (pattern[i] == '"' || pattern[i] == '\'') {
            quote = pattern[i];
        } else if (pattern[i] == ';') {
            sections.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(pattern.substr(start));
    return sections;
}

// FormatFloat patterns: "0.00", "#,##0.##", "0.00E+00", quoted or plain text
// around them; ";" sections for negative numbers and zero.
std::string formatFloat(std::string_view pattern, double v)
{
    std::vector<std::string_view> sections = floatSections(pattern);
    std::string_view p = sections[0];
    bool negativeSection = false;
    // An empty second or third section falls back to the first. A chosen negative section supplies
    // its own text, so no minus is added later.
    if (v < 0 && sections.size() > 1 && !sections[1].empty()) {
        p = sections[1];
        negativeSection = true;
    } else if (v == 0 && sections.size() > 2 && !sections[2].empty()) {
        p = sections[2];
    }
    const FloatPattern f = readFloatPattern(p);
    if (f.placesInt == 0 && f.maxFrac == 0 && !f.exponent)
        return f.prefix; // no placeholder: the text alone
    std::string ip, fp, exp;
    if (f.exponent && std::isfinite(v)) {
        // At least one whole digit is used. maxFrac fraction digits are filled, and the optional
        // ones are trimmed further down.
        Scientific s = scientific(v, std::max(f.placesInt, 1), f.maxFrac);
        ip = s.whole;
        fp = s.fraction;
        exp = std::string(1, f.exponentUpper ? 'E' : 'e') + exponentText(s.exponent, f.exponentSign, f.exponentDigits);
        // Only zero yields leading zeros here: 0 under "##0.0E+0" has whole "000", which is cut to
        // "0".
        while (ip.size() > 1 && ip[0] == '0' && static_cast<int>(ip.size()) > f.minInt)
            ip.erase(ip.begin());
    } else {
        // The sign is handled separately, so only the magnitude is formatted, with maxFrac
        // decimals.
        std::string num = fixed(std::fabs(v), f.maxFrac);
        std::size_t numDot = num.find('.');
        ip = num.substr(0, numDot);
        fp = numDot == std::string::npos ? "" : num.substr(numDot + 1);
        // With no '0' before the point, a zero integer part vanishes: 0.5 under "#.##" gives ".5".
        if (ip == "0" && f.minInt == 0)
            ip.clear();
        // The '0' placeholders set a minimum width, so 7 under "000" gives "007".
        while (static_cast<int>(ip.size()) < f.minInt)
            ip.insert(ip.begin(), '0');
    }
    // Trailing zeros are dropped down to minFrac: 1.50 under "0.0#" shows "1.5". When every
    // fraction digit goes, the point goes too.
    while (static_cast<int>(fp.size()) > f.minFrac && !fp.empty() && fp.back() == '0')
        fp.pop_back();
    // Grouping runs after zero padding, so padded zeros are grouped as well: 5 under "0,000" gives
    // "0,005".
    if (f.thousands)
        ip = groupThousands(ip);
    // A minus is shown only when some shown digit is non-zero, so -0.001 under "0.00" prints
    // "0.00".
    bool negative =
        v < 0 && !negativeSection
        && (ip.find_first_not_of("0,") != std::string::npos || fp.find_first_not_of('0') != std::string::npos);
    // The minus goes before the prefix text.
    std::string out = negative ? "-" : "";
    out += f.prefix;
    out += ip;
    if (!fp.empty())
        out += "." + fp;
    out += exp;
    out += f.suffix;
    return out;
}

double toDate(HostCall& c, std::size_t i)
{
    return c.args[i].toDouble();
}

int toYear(const Variant& v)
{
    std::int64_t y = v.toInt();
    // A year outside 1..9999 becomes 0, which the callers treat as invalid.
    return y < 1 || y > 9999 ? 0 : static_cast<int>(y);
}

// The text of a date or time read in one of the fixed forms; the kind names it in the error.
Variant dateFromText(const Variant& text, bool (*parse)(std::string_view, double&), const char* kind)
{
    double v = 0;
    // parse reports success and writes the day value to v. On failure an EConvertError naming the
    // text and the kind is raised.
    if (!parse(text.toString(), v))
        throw ScriptError::of("EConvertError", "'" + text.toString() + "' is not a valid " + kind);
    return Variant(v);
}

void registerCalendarFunctions(Library& lib)
{
    lib.addFunction("function IsLeapYear(year: Word): Boolean;", [](HostCall& c) {
        int y = toYear(c.args[0]);
        return Variant(y > 0 && isLeapYear(y));
    });
    // DaysInMonth(year, month) or DaysInMonth(date): both forms are in use.
    lib.addFunction("function DaysInMonth(yearOrDate: Variant; month: Variant = nil): Integer;", [](HostCall& c) {
        // With the default nil, or with an object, the first argument is a date, and that date's
        // own year and month are used.
        if (c.args[1].isObject() || c.args[1].isNullish()) {
            DateParts p = decodeDateTime(toDate(c, 0));
            return Variant(daysInMonth(p.year, p.month));
        }
        std::int64_t m = c.args[1].toInt();
        int y = toYear(c.args[0]);
        if (y == 0 || m < 1 || m > 12)
            throw ScriptError("Invalid argument to DaysInMonth");
        return Variant(daysInMonth(y, static_cast<int>(m)));
    });
    lib.addFunction("function IncMonth(const dt: TDateTime; months: Integer = 1): TDateTime;", [](HostCall& c) {
        double out = 0;
        // incMonth reports an invalid result by returning false.
        if (!incMonth(toDate(c, 0), c.args[1].toInt(), out))
            throw ScriptError("Invalid argument to IncMonth");
        return Variant(out);
    });
    lib.addFunction("function StrToDate(const s: string): TDateTime;",
                    [](HostCall& c) { return dateFromText(c.args[0], parseDate, "date"); });
    lib.addFunction("function StrToTime(const s: string): TDateTime;",
                    [](HostCall& c) { return dateFromText(c.args[0], parseTime, "time"); });
    lib.addFunction("function StrToDateTime(const s: string): TDateTime;",
                    [](HostCall& c) { return dateFromText(c.args[0], parseDateTime, "date and time"); });
    lib.addFunction("function ValidDate(const s: string): Boolean;", [](HostCall& c) {
        double v = 0;
        // Uses the same parse as StrToDate but answers false instead of raising.
        return Variant(parseDate(c.args[0].toString(), v));
    });
}

} // namespace

void registerFormatFunctions(Library& lib)
{
    lib.addFunction("function Format(const fmt: string; const args: array of const): string;", [](HostCall& c) {
        // A non-array second argument is taken as the only argument, so Format('%d', 5) acts like
        // Format('%d', [5]).
        std::vector<Variant> args = c.args[1].isArray() ? c.args[1].items() : std::vector<Variant>{c.args[1]};
        return Variant(formatText(c, c.args[0].toString(), args));
    });
    lib.addFunction("function FormatFloat(const fmt: string; value: Extended): string;",
                    [](HostCall& c) { return Variant(formatFloat(c.args[0].toString(), c.args[1].toDouble())); });
    lib.addFunction("function FloatToStr(value: Extended): string;",
                    [](HostCall& c) { return Variant(formatDouble(c.args[0].toDouble())); });
    lib.addFunction("function StrToFloat(const s: string): Extended;", [](HostCall& c) {
        Variant n;
        if (!parseNumber(c.args[0].toString(), n))
            throw ScriptError::of("EConvertError",
                                  "'" + c.args[0].toString() + "' is not a valid floating point value");
        return Variant(n.toDouble());
    });
    lib.addFunction("function StrToFloatDef(const s: string; def: Extended): Extended;", [](HostCall& c) {
        Variant n;
        // Any text that parseNumber rejects yields def as a double.
        return parseNumber(c.args[0].toString(), n) ? Variant(n.toDouble()) : Variant(c.args[1].toDouble());
    });
}

void registerDateFunctions(Library& lib)
{
    lib.addFunction("function EncodeDate(year, month, day: Word): TDateTime;", [](HostCall& c) {
        double d = 0;
        // encodeDate reports an invalid date by returning false.
        if (!encodeDate(static_cast<int>(c.args[0].toInt()), static_cast<int>(c.args[1].toInt()),
                        static_cast<int>(c.args[2].toInt()), d))
            throw ScriptError("Invalid argument to date encode");
        return Variant(d);
    });
    lib.addFunction("function EncodeTime(hour, min, sec, msec: Word): TDateTime;", [](HostCall& c) {
        std::int64_t h = c.args[0].toInt(), m = c.args[1].toInt(), s = c.args[2].toInt(), ms = c.args[3].toInt();
        if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
            throw ScriptError("Invalid argument to time encode");
        // A time is the fraction of a day reached in milliseconds: 6:30:00.000 gives 23400000 /
        // 86400000, about 0.2708.
        return Variant((static_cast<double>(h) * 3600000.0 + static_cast<double>(m) * 60000.0
                        + static_cast<double>(s) * 1000.0 + static_cast<double>(ms))
                       / 86400000.0);
    });
    lib.addFunction("procedure DecodeDate(const date: TDateTime; var year, month, day: Word);", [](HostCall& c) {
        DateParts p = decodeDateTime(toDate(c, 0));
        // The var arguments are written by assigning to their slots in the call.
        c.args[1] = Variant(p.year);
        c.args[2] = Variant(p.month);
        c.args[3] = Variant(p.day);
        return Variant();
    });
    lib.addFunction("procedure DecodeTime(const time: TDateTime; var hour, min, sec, msec: Word);", [](HostCall& c) {
        DateParts p = decodeDateTime(toDate(c, 0));
        c.args[1] = Variant(p.hour);
        c.args[2] = Variant(p.minute);
        c.args[3] = Variant(p.second);
        c.args[4] = Variant(p.msec);
        return Variant();
    });
    lib.addFunction("function Now: TDateTime;", [](HostCall&) { return Variant(nowLocal()); });
    // Date keeps the whole days of nowLocal, and Time below keeps the fractional part.
    lib.addFunction("function Date: TDateTime;", [](HostCall&) { return Variant(std::floor(nowLocal())); });
    lib.addFunction("function Time: TDateTime;", [](HostCall&) {
        double n = nowLocal();
        return Variant(n - std::floor(n));
    });
    lib.addFunction("function DayOfWeek(const date: TDateTime): Integer;",
                    [](HostCall& c) { return Variant(dayOfWeek(toDate(c, 0))); });
    lib.addFunction("function FormatDateTime(const fmt: string; dt: TDateTime): string;",
                    [](HostCall& c) { return Variant(formatDateTime(c.args[0].toString(), toDate(c, 1))); });
    // These use fixed patterns: day.month.year for dates, and hours:minutes:seconds for times.
    lib.addFunction("function DateToStr(const date: TDateTime): string;",
                    [](HostCall& c) { return Variant(formatDateTime("dd.mm.yyyy", toDate(c, 0))); });
    lib.addFunction("function TimeToStr(const time: TDateTime): string;",
                    [](HostCall& c) { return Variant(formatDateTime("hh:nn:ss", toDate(c, 0))); });
    lib.addFunction("function DateTimeToStr(const dt: TDateTime): string;",
                    [](HostCall& c) { return Variant(formatDateTime("dd.mm.yyyy hh:nn:ss", toDate(c, 0))); });
    // The day count is added as a double, so a fractional count also moves the time: 1.5 adds a
    // day and twelve hours.
    lib.addFunction("function IncDay(const dt: TDateTime; days: Integer = 1): TDateTime;",
                    [](HostCall& c) { return Variant(toDate(c, 0) + c.args[1].toDouble()); });
    // The calendar functions are registered together with these.
    registerCalendarFunctions(lib);
}

} // namespace qv::engine
