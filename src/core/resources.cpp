#include "core/resources.h"

#include <map>
#include <utility>

namespace qv {

namespace {

using ResourceKey = std::pair<std::string, std::string>;

std::map<ResourceKey, std::string>& resourceTable()
{
    static std::map<ResourceKey, std::string> table;
    return table;
}

} // namespace

void AddResource(std::string_view type, std::string_view name, std::string bytes)
{
    resourceTable()[{std::string(type), std::string(name)}] = std::move(bytes);
}

std::optional<std::string> FindResource(std::string_view type, std::string_view name)
{
    const auto& table = resourceTable();
    const auto it = table.find({std::string(type), std::string(name)});
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

} // namespace qv
