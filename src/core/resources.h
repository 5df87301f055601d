// The program's built-in resources, looked up by type and name ("QVS"/"init",
// "LNG"/"en"). Filled explicitly at start-up on the main thread, read-only after.
// A type may instead name a folder of the embedded resources, read when a
// resource is asked for: what most starts never use is not copied at start.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Adds or replaces one resource.
void AddResource(std::string_view type, std::string_view name, std::string bytes);

// Resources of type not added above are read from the embedded folder (":/...")
// by their name when asked for.
void AddResourceFolder(std::string_view type, std::string_view folder);

// The resource's exact bytes, or nothing when no such resource was added.
std::optional<std::string> FindResource(std::string_view type, std::string_view name);

} // namespace qv
