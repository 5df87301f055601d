/*
 * Converts between script sets (arrays of power-of-two elements) and host bit masks, and reads an
 * event argument as a procedure name.
 */
#include "engine/host/host_values.h"

namespace qv::engine {

std::uint64_t setToMask(const Variant& set)
{
    if (set.isArray()) {
        std::uint64_t mask = 0;
        for (const auto& element : set.items())
            mask |= static_cast<std::uint64_t>(element.toInt());
        return mask;
    }
    if (set.isNullish() || set.isObject())
        return 0;
    return static_cast<std::uint64_t>(set.toInt());
}

Variant maskToSet(std::uint64_t mask)
{
    std::vector<Variant> items;
    for (int bit = 0; bit < 64; ++bit)
        if (mask & (std::uint64_t{1} << bit))
            items.emplace_back(static_cast<std::int64_t>(std::uint64_t{1} << bit));
    return Variant(std::move(items));
}

std::string eventProcedureName(const Variant& v)
{
    if (!v.isString())
        return {};
    std::string name = v.toString();
    // Any non-string yields an empty name, and so does the text "0".
    return name == "0" ? std::string() : name;
}

} // namespace qv::engine
