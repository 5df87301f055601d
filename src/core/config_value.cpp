#include "core/config_value.h"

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
        throw EConfigError("'" + text + "' is not a valid integer value");
    return value;
}

std::int32_t toInt32(const TConfigValue& v)
{
    const std::int64_t value = ConfigValueAsInteger(v);
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::uint32_t>::max())
        throw EConfigError("Integer overflow");
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::string floatText(float value)
{
    char buffer[64];
    const float magnitude = std::fabs(value);
    const bool plain = magnitude == 0.0f || (magnitude >= 1e-5f && magnitude < 1e15f);
    const auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                              : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return std::string(buffer, result.ptr);
}

} // namespace

std::string TrimText(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 32)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 32)
        --end;
    return std::string(text.substr(begin, end - begin));
}

std::string NormalizeConfigName(std::string_view name)
{
    std::string result = TrimText(name);
    for (char& c : result) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

bool ParseInt64Text(std::string_view text, std::int64_t& value)
{
    std::string trimmed = TrimText(text);
    std::string_view digits = trimmed;
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    if (digits.empty())
        return false;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return result.ec == std::errc() && result.ptr == digits.data() + digits.size();
}

bool ParseDoubleText(std::string_view text, double& value)
{
    std::string trimmed = TrimText(text);
    std::string_view digits = trimmed;
    if (digits.starts_with('+'))
        digits.remove_prefix(1);
    if (digits.empty())
        return false;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return result.ec == std::errc() && result.ptr == digits.data() + digits.size() && std::isfinite(value);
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
        return static_cast<std::uint32_t>(toInt32(v));
    case cpFloat:
        if (const auto* text = std::get_if<std::string>(&v)) {
            double value = 0;
            if (!ParseDoubleText(*text, value))
                throw EConfigError("'" + *text + "' is not a valid floating point value");
            return value;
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
                return floatText(static_cast<float>(x));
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
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    return std::string(buffer, result.ptr);
}

} // namespace qv
