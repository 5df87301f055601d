/*
 * Converts script values to and from the core Value, and to and from configuration values.
 * ToCoreValue first checks the size a copy would take and then copies recursively. FromCoreValue
 * maps back, turning an empty value into null and a float into a double. Configuration values
 * accept only scalars and empty values; wide numbers become doubles.
 */
#include "scripthost/api/value_conversion.h"

#include "scripthost/api/script_object.h"

#include <cstdint>

namespace qv {

using engine::Variant;
using engine::VType;

namespace {

// Whether copying `value` into core values takes at most `left` bytes, counted
// without copying: an array may hold one long text many times over, or itself
// nested, which the script's memory counts once and a copy would not.
bool copyFits(const Variant& value, std::size_t& left)
{
    // Each node costs sizeof(Value) plus the length of its string view; e.g. an array of two
    // 10-character strings costs three times sizeof(Value) plus 20.
    const std::size_t cost = sizeof(Value) + value.stringView().size();
    if (cost > left)
        return false;
    left -= cost;
    // left is shared by reference across the whole tree, so an item that appears twice is charged
    // twice.
    if (value.isArray())
        for (const Variant& item : value.items())
            if (!copyFits(item, left))
                return false;
    return true;
}

Value copyOf(const Variant& value)
{
    switch (value.type()) {
    case VType::Bool:
        return value.toBool();
    case VType::Int32:
        // The raw integer is narrowed to the width of the script type.
        return static_cast<std::int32_t>(value.rawInt());
    case VType::UInt32:
        return static_cast<std::uint32_t>(value.rawInt());
    case VType::Int64:
        return value.rawInt();
    case VType::UInt64:
        return static_cast<std::uint64_t>(value.rawInt());
    case VType::Double:
        return value.rawDouble();
    case VType::String:
        return value.toString();
    case VType::Array: {
        ValueArray items;
        items.reserve(value.arraySize());
        for (const Variant& item : value.items())
            items.push_back(copyOf(item));
        return items;
    }
    // Every type not listed, null among them, becomes an empty Value.
    default:
        return Value();
    }
}

} // namespace

void CheckCopySize(const Variant& value, std::size_t maxBytes)
{
    // A maxBytes of 0 means no limit; only arrays are checked, so a single long string passes at
    // any length.
    std::size_t left = maxBytes ? maxBytes : SIZE_MAX;
    if (value.isArray() && !copyFits(value, left)) {
        TScriptRaise tooLarge("Array too large");
        tooLarge.className = "EOutOfMemory";
        throw tooLarge;
    }
}

Value ToCoreValue(const Variant& value, std::size_t maxBytes)
{
    CheckCopySize(value, maxBytes);
    return copyOf(value);
}

Variant FromCoreValue(const Value& value)
{
    return std::visit(
        [](const auto& v) -> Variant {
            using T = std::decay_t<decltype(v)>;
            // A float is widened to double; every other alternative goes to the Variant
            // constructor as it is.
            if constexpr (std::is_same_v<T, std::monostate>)
                return Variant::null();
            else if constexpr (std::is_same_v<T, float>)
                return Variant(static_cast<double>(v));
            else if constexpr (std::is_same_v<T, ValueArray>) {
                std::vector<Variant> items;
                for (const Value& item : v)
                    items.push_back(FromCoreValue(item));
                return Variant(std::move(items));
            } else
                return Variant(v);
        },
        value.data);
}

TConfigValue ToConfigValue(const Variant& value)
{
    switch (value.type()) {
    case VType::Bool:
        return value.toBool();
    case VType::Int32:
        return static_cast<std::int32_t>(value.rawInt());
    case VType::UInt32:
        return static_cast<std::uint32_t>(value.rawInt());
    case VType::Int64:
    case VType::UInt64:
    case VType::Double:
        // Beyond 32 bits: the parameter decides what a wide number becomes.
        return value.toDouble();
    case VType::String:
        return value.toString();
    // Empty and null are stored as an empty text.
    case VType::Empty:
    case VType::Null:
        return std::string();
    default:
        // Any other type, such as an array, raises a script error that names the type.
        throw TScriptError(std::string("A setting cannot hold ") + value.typeName());
    }
}

Variant FromConfigValue(const TConfigValue& value)
{
    return std::visit([](const auto& v) -> Variant { return Variant(v); }, value);
}

} // namespace qv
