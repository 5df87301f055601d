/*
 * Converts numbers and script values to and from text without any locale, using std::to_chars and
 * std::from_chars. Float texts go through floatText, which takes the shortest round-trip
 * scientific digits and lays them out again in generalLayout. Integer texts go through
 * parseInteger, which the typed-value decoder, TextToInt and TextToInt64 share. EncodeTypedValue
 * writes a kind letter and ":" before a value's text, and DecodeTypedValue reads that letter back
 * to choose the C++ type it builds. The position-set helpers map bit sets to arrays of powers of
 * two and back, through integerOf and Log2Int.
 */
#include "core/funcs_values.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace qv {

namespace {

// Leading blanks are skipped and a "+" is allowed, as the usual integer readers
// of settings and script texts do; the rest must be digits only.
template <typename T>
std::optional<T> parseInteger(std::string_view text)
{
    // Only spaces and tabs are skipped. Trailing blanks are kept, so "42 " fails the end check
    // below.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // std::from_chars accepts "-" but not "+", so one leading "+" is dropped first. "+-5" keeps
    // its "+" and fails, and so does a lone "+". Example: " +42" becomes "42" and reads as 42.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects partial reads such as "12ab". from_chars reports a value too large for
    // T, such as "3000000000" for int32, as an error. Both cases give nothing rather than a
    // partial or clipped number.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Lays out the shortest digits of a scientific text ("1.25e+08") in fixed
// notation for exponents -4..14, else as "1.25E8".
std::string generalLayout(std::string_view scientific)
{
    std::string sign;
    if (!scientific.empty() && scientific.front() == '-') {
        sign = "-";
        scientific.remove_prefix(1);
    }
    // Scientific output from to_chars always has an "e". The characters before it, with the point
    // removed, are the significant digits: "1.25e+08" gives "125".
    const auto e = scientific.find('e');
    std::string digits;
    for (char c : scientific.substr(0, e)) {
        if (c != '.')
            digits += c;
    }
    // std::stoi reads the signed exponent with its "+" and leading zeros, so "+08" gives 8.
    const int exponent = std::stoi(std::string(scientific.substr(e + 1)));
    // Zero comes back as "0" without a sign, negative zero included, because the sign was already
    // split off above.
    if (digits == "0")
        return "0";
    // "1.5e+20" has exponent 20 and becomes "1.5E20". "1e-05" becomes "1E-5", with no point
    // because it has a single digit.
    if (exponent < -4 || exponent > 14) {
        std::string mantissa = digits.substr(0, 1);
        if (digits.size() > 1)
            mantissa += "." + digits.substr(1);
        return sign + mantissa + "E" + std::to_string(exponent);
    }
    // Exponent -3 with digits "25" gives "0.", then two zeros, then "25": "0.0025".
    if (exponent < 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    // Exponent 8 means 9 integer digits, so "125" is padded to "125000000". "1.25e+00" has one
    // integer digit and becomes "1.25".
    const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= integerDigits)
        return sign + digits + std::string(integerDigits - digits.size(), '0');
    return sign + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

// Shared by the double and float texts. NaN and the infinities get fixed words because
// generalLayout expects digits and an exponent.
template <typename F>
std::string floatText(F value)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    char buffer[64];
    // Scientific format without a precision gives the shortest digits that read back as the same
    // F. A float therefore gets fewer digits than the same number held as a double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return generalLayout(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

// Round half to even, limited to the 32-bit range.
std::int32_t toInt32(double value)
{
    if (std::isnan(value))
        return 0;
    // nearbyint uses the current rounding mode, which by default sends halves to even: 2.5 gives 2
    // and 3.5 gives 4.
    const double rounded = std::nearbyint(value);
    // The clamping is done on the double before the cast. 1e10 gives 2147483647, and -1e10 gives
    // the minimum.
    if (rounded <= std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    if (rounded >= std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

template <typename T>
std::string integerText(T value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

template <typename T>
T decodeInteger(std::string_view rest)
{
    // Shared by the "i", "l", "q" and "b" kinds of DecodeTypedValue, so all four reject the same
    // malformed texts with the same message.
    if (const auto value = parseInteger<T>(rest))
        return *value;
    throw ConversionError("'" + std::string(rest) + "' is not a valid integer value");
}

// bool counts as integral in C++. It is kept out here so the visitors below can give it its own
// case or none.
template <typename T>
constexpr bool IsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

// The whole-number value of an element of a position array.
std::optional<std::int64_t> integerOf(const Value& v)
{
    return std::visit(
        [](const auto& x) -> std::optional<std::int64_t> {
            using T = std::decay_t<decltype(x)>;
            // llround sends halves away from zero, so 2.5 gives 3. NaN, the infinities, booleans
            // and every other kind give nothing, and arrayToSet skips them.
            if constexpr (IsInteger<T>)
                return static_cast<std::int64_t>(x);
            else if constexpr (std::is_floating_point_v<T>)
                return std::isfinite(x) ? std::optional<std::int64_t>(std::llround(x)) : std::nullopt;
            else if constexpr (std::is_same_v<T, std::string>)
                return parseInteger<std::int64_t>(x);
            else
                return std::nullopt;
        },
        v.data);
}

std::uint16_t arrayToSet(const Value& v, int bits)
{
    // A value that is not an array gives the empty set.
    if (!v.is<ValueArray>())
        return 0;
    std::uint16_t set = 0;
    for (const Value& element : v.as<ValueArray>()) {
        const auto value = integerOf(element);
        if (!value)
            continue;
        // Bits beyond the set's own range are dropped, never shifted into others.
        const int bit = Log2Int(static_cast<std::uint32_t>(*value));
        // Log2Int rounds down, so a value that is not a power of two lands on its highest bit: 6
        // gives bit 2 like 4 does, and 0 and 1 both give bit 0. With 9 bits, 512 gives bit 9 and
        // is dropped.
        if (bit < bits)
            set = static_cast<std::uint16_t>(set | (1u << bit));
    }
    return set;
}

ValueArray setToArray(std::uint16_t set, int bits)
{
    ValueArray array;
    // Elements come out in ascending bit order as int32 values. The set 0b101 gives [1, 4].
    for (int bit = 0; bit < bits; ++bit) {
        if (set & (1u << bit))
            array.emplace_back(static_cast<std::int32_t>(1 << bit));
    }
    return array;
}

} // namespace

std::string FloatToText(double value)
{
    return floatText(value);
}

std::string SingleToText(float value)
{
    return floatText(value);
}

std::optional<double> TextToFloat(std::string_view text)
{
    // Same "+" rule as parseInteger, but no blanks are skipped here, so " 1.5" fails.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts "inf" and "nan", so the isfinite test is what turns those texts into
    // nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string VarToStrOrEmpty(const Value& v)
{
    return v.is<std::string>() ? v.as<std::string>() : std::string();
}

std::string VarToText(const Value& v, bool emptyMark)
{
    const std::string text = std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            // Branch order matters: int32, uint32 and float are matched before the IsInteger
            // catch-all, so that branch only sees the remaining integer kinds. A uint32 prints
            // through its signed form, so 4294967295 gives "-1". A float 2.5 prints as "2".
            if constexpr (std::is_same_v<T, bool>)
                return x ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::int32_t>)
                return integerText(x);
            else if constexpr (std::is_same_v<T, std::uint32_t>)
                return integerText(static_cast<std::int32_t>(x));
            else if constexpr (std::is_same_v<T, float>)
                return integerText(toInt32(x));
            else if constexpr (IsInteger<T>)
                return integerText(x);
            else if constexpr (std::is_same_v<T, double>)
                return SingleToText(static_cast<float>(x));
            else if constexpr (std::is_same_v<T, std::string>)
                return x;
            else
                return {};
        },
        v.data);
    // Callers that must tell an empty text from a missing one get a single NUL character instead.
    if (text.empty() && emptyMark)
        return std::string(1, '\0');
    return text;
}

std::string EncodeTypedValue(const Value& v)
{
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            // The letter decides the type DecodeTypedValue builds. A float is written with its
            // single-precision digits under "d" and reads back as a double. Any kind without its
            // own case becomes "s:", which decodes as an empty string.
            if constexpr (std::is_same_v<T, bool>)
                return x ? "b:1" : "b:0";
            else if constexpr (std::is_same_v<T, std::int32_t>)
                return "i:" + integerText(x);
            else if constexpr (std::is_same_v<T, std::uint32_t>)
                // Beyond the 32-bit signed range "i:" could not be read back.
                return (x > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) ? "l:" : "i:")
                       + integerText(x);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return "l:" + integerText(x);
            else if constexpr (std::is_same_v<T, std::uint64_t>)
                return "q:" + integerText(x);
            else if constexpr (std::is_same_v<T, float>)
                return "d:" + SingleToText(x);
            else if constexpr (std::is_same_v<T, double>)
                return "d:" + FloatToText(x);
            else if constexpr (std::is_same_v<T, std::string>)
                return "s:" + x;
            else
                return "s:";
        },
        v.data);
}

Value DecodeTypedValue(std::string_view text)
{
    // A text without a letter and a colon, including "" and one-character texts, stays a plain
    // string.
    if (text.size() < 2 || text[1] != ':')
        return std::string(text);
    const std::string_view rest = text.substr(2);
    // "i:42" gives int32 42. "i:3000000000" throws because it overflows int32. "x:1" falls to
    // default and stays the string "x:1".
    switch (text[0]) {
    case 'i':
        return decodeInteger<std::int32_t>(rest);
    case 'l':
        return decodeInteger<std::int64_t>(rest);
    case 'q':
        return decodeInteger<std::uint64_t>(rest);
    case 'd':
        // TextToFloat gives nothing for malformed, infinite or NaN texts, so all of these throw.
        if (const auto value = TextToFloat(rest))
            return *value;
        throw ConversionError("'" + std::string(rest) + "' is not a valid floating point value");
    case 'b':
        // Any nonzero integer is true, so "b:2" is true. "b:" and "b:yes" throw.
        return decodeInteger<std::int32_t>(rest) != 0;
    case 's':
        return std::string(rest);
    default:
        return std::string(text);
    }
}

std::int32_t TextToInt(std::string_view text, std::int32_t defaultValue)
{
    // Leading blanks and one "+" are allowed. "x" and "99999999999" both give defaultValue.
    return parseInteger<std::int32_t>(text).value_or(defaultValue);
}

std::int64_t TextToInt64(std::string_view text)
{
    // Only a tail of the form [sign]digits can read as a number, so the search
    // starts at the last run of digits instead of trying every tail.
    std::size_t digits = text.size();
    // Walks back over the trailing digits, leaving digits at the index of the first of them.
    while (digits > 0 && text[digits - 1] >= '0' && text[digits - 1] <= '9')
        --digits;
    // Without a trailing digit no tail can read as a number, so "12ab" gives 0.
    if (digits == text.size())
        return 0;
    std::size_t start = digits;
    // One sign right before the digits belongs to the number: "x-45" starts at "-45", and "a+-5"
    // starts at "-5".
    if (start > 0 && (text[start - 1] == '-' || text[start - 1] == '+'))
        --start;
    // When a tail overflows int64, the start moves right and drops leading digits until it fits.
    // Twenty 9s read as eighteen 9s after two failed tries.
    for (; start < text.size(); ++start) {
        if (const auto value = parseInteger<std::int64_t>(text.substr(start)))
            return *value;
    }
    return 0;
}

std::int64_t Pow2Int(int n)
{
    if (n < 0)
        return 0; // 2^-1 = 0.5 rounds to even, smaller powers to 0
    // 2^63 does not fit an int64, so 63 and above give the maximum.
    if (n >= 63)
        return std::numeric_limits<std::int64_t>::max();
    return std::int64_t{1} << n;
}

int Log2Int(std::uint32_t a)
{
    int count = 0;
    // This is the base-2 logarithm rounded down: 13 halves to 6, 3 and 1, giving 3. Both 0 and 1
    // give 0.
    while (a > 1) {
        a /= 2;
        ++count;
    }
    return count;
}

std::int64_t ToUnixTime(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    // Nanosecond counts make the fraction of a second visible for rounding. The count is signed,
    // so times before the epoch are negative.
    const auto nanos = duration_cast<nanoseconds>(time.time_since_epoch()).count();
    constexpr std::int64_t PerSecond = 1'000'000'000;
    std::int64_t seconds = nanos / PerSecond;
    std::int64_t rest = nanos % PerSecond;
    // C++ division truncates toward zero, so times before the epoch leave a negative remainder.
    // This turns it into floor division with a remainder in 0..999999999. For -1.5 s, seconds -1
    // and rest -500000000 become -2 and 500000000.
    if (rest < 0) {
        rest += PerSecond;
        --seconds;
    }
    // Exactly half a second goes to the even second: 2.5 s stays 2, 3.5 s gives 4, and -1.5 s
    // stays -2.
    if (rest > PerSecond / 2 || (rest == PerSecond / 2 && (seconds % 2 != 0)))
        ++seconds;
    return seconds;
}

bool arrayValueExists(const Value& val, const ValueArray& arr)
{
    // Linear scan that stops at the first match. An empty array gives false.
    for (const Value& element : arr) {
        if (valuesEqual(element, val))
            return true;
    }
    return false;
}

std::uint16_t VarArrayToParentPos(const Value& v)
{
    // Bit counts 9 and 13 match the ranges 0..8 and 0..12. Each direction uses the same count, so
    // a set survives a round trip through an array.
    return arrayToSet(v, 9);
}

std::uint16_t VarArrayToAnchorPos(const Value& v)
{
    return arrayToSet(v, 13);
}

ValueArray ParentPosToVarArray(std::uint16_t set)
{
    return setToArray(set, 9);
}

ValueArray AnchorPosToVarArray(std::uint16_t set)
{
    return setToArray(set, 13);
}

} // namespace qv
