/*
 * Converts configuration values between the alternatives of TConfigValue. CoerceConfigValue picks
 * the C++ type a parameter type keeps and sends integer targets through ConfigValueAsInteger,
 * which rounds doubles half to even and parses texts with ParseInt64Text. ConfigValueText and
 * FloatToIniText turn values back into text. A conversion that cannot give a value throws
 * EConfigError or ConversionError.
 */
#include "core/config_value.h"

#include "core/funcs_text.h"
#include "core/funcs_values.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

namespace qv {

namespace {

std::int64_t roundHalfEven(double value)
{
    if (!std::isfinite(value))
        throw EConfigError("Invalid floating point operation");
    // Examples: 2.5 gives 2, 3.5 gives 4, -0.5 gives 0.
    const double rounded = std::nearbyint(value); // the default rounding mode is to nearest, halves to even
    if (rounded < static_cast<double>(std::numeric_limits<std::int64_t>::min())
        || rounded > static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        throw EConfigError("Integer overflow");
    return static_cast<std::int64_t>(rounded);
}

std::int64_t textToInteger(const std::string& text)
{
    std::int64_t value = 0;
    if (!ParseInt64Text(text, value))
        throw ConversionError("'" + text + "' is not a valid integer value");
    return value;
}

std::int32_t toInt32(const TConfigValue& v)
{
    const std::int64_t value = ConfigValueAsInteger(v);
    // The accepted range joins both 32-bit types, from the int32 minimum up to the uint32 maximum:
    // 4294967295 passes and becomes -1 through the unsigned cast, while 4294967296 throws.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max())
        throw EConfigError("Integer overflow");
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// A double in single precision; beyond its range the largest single, so the text
// stays a number that the receiving side can read (it refuses "INF").
float toSingle(double value)
{
    constexpr double Largest = std::numeric_limits<float>::max();
    // Only finite values beyond the float maximum are clamped, and they keep their sign, so -1e39
    // gives minus the largest float; NaN and infinities go to the cast unchanged.
    if (std::isfinite(value) && std::fabs(value) > Largest)
        return static_cast<float>(std::copysign(Largest, value));
    return static_cast<float>(value);
}

} // namespace

std::string NormalizeConfigName(std::string_view name)
{
    return LowerCase(Trim(name));
}

bool ParseInt64Text(std::string_view text, std::int64_t& value)
{
    const std::string trimmed = Trim(text);
    std::string_view digits = trimmed;
    // std::from_chars takes a minus sign but not a plus, so one leading plus is dropped here; a
    // lone "+" then leaves nothing and fails.
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    if (digits.empty())
        return false;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Trailing characters fail because "12a" stops before "a"; a number past the int64 range fails
    // through result_out_of_range.
    return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
}

std::int64_t ConfigValueAsInteger(const TConfigValue& v)
{
    return std::visit(
        [](const auto& x) -> std::int64_t {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>)
                return x ? 1 : 0;
            else if constexpr (std::is_same_v<T, double>)
                return roundHalfEven(x);
            else if constexpr (std::is_same_v<T, std::string>)
                return textToInteger(x);
            else
                return static_cast<std::int64_t>(x);
        },
        v);
}

TConfigValue CoerceConfigValue(TConfigParamType type, const TConfigValue& v)
{
    switch (type) {
    case cpBool:
        // A text gives true or false in any letter case, with blanks around it; any other text
        // must parse as an integer, so "2" gives true and "yes" throws ConversionError.
        if (const auto* text = std::get_if<std::string>(&v)) {
            const std::string lower = NormalizeConfigName(*text);
            if (lower == "true")
                return true;
            if (lower == "false")
                return false;
        }
        return ConfigValueAsInteger(v) != 0;
    case cpInt:
    case cpEnum:
        return toInt32(v);
    case cpUint:
    case cpSet:
        // The int32 bits are read as unsigned: -1 becomes 4294967295.
        return static_cast<std::uint32_t>(toInt32(v));
    case cpFloat:
        if (const auto* text = std::get_if<std::string>(&v)) {
            if (const auto value = TextToFloat(Trim(*text)))
                return *value;
            throw ConversionError("'" + *text + "' is not a valid floating point value");
        }
        if (const auto* value = std::get_if<double>(&v))
            return *value;
        return static_cast<double>(ConfigValueAsInteger(v));
    case cpStr:
        if (const auto* text = std::get_if<std::string>(&v))
            return *text;
        return ConfigValueText(v);
    }
    throw EConfigError("Unknown parameter type");
}

std::string ConfigValueText(const TConfigValue& v)
{
    return std::visit(
        [](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>)
                return x ? "true" : "false";
            else if constexpr (std::is_same_v<T, double>)
                return SingleToText(toSingle(x));
            else if constexpr (std::is_same_v<T, std::string>)
                return x;
            else if constexpr (std::is_same_v<T, std::uint32_t>)
                return std::to_string(static_cast<std::int32_t>(x));
            else
                return std::to_string(x);
        },
        v);
}

std::string FloatToIniText(double value)
{
    char buffer[64];
    // General format with 15 significant digits picks fixed or exponent notation: 0.1 gives "0.1"
    // and 1e20 gives "1e+20".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

} // namespace qv
