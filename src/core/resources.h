// The program's built-in resources, looked up by type and name ("QVS"/"init",
// "LNG"/"en"). Filled explicitly at start-up on the main thread, read-only after.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Adds or replaces one resource.
void AddResource(std::string_view type, std::string_view name, std::string bytes);

// The resource's exact bytes, or nothing when no such resource was added.
std::optional<std::string> FindResource(std::string_view type, std::string_view name);

} // namespace qv
