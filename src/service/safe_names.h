// Checks for names that come from the service or a script and end up in file
// paths: interface kinds and names, unit names, archive entries, file names.
// Anything outside a small character set is refused, so such a name can never
// climb out of its folder or name a device, a hidden file or a drive.
#pragma once

#include "core/outside_names.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace qv {

// One path element: 1 to 100 characters of A-Z, a-z, 0-9, "_", "-" and ".",
// not starting with "." (so neither "." nor ".." nor hidden files pass).
bool isSafeName(std::string_view name);

// A relative path of safe elements joined by "/"; a single trailing "/" (a
// folder entry of an archive) is allowed, nothing else empty.
bool isSafeRelativePath(std::string_view path);

// folder / relative, when relative is a safe relative path; the result is
// checked to stay below folder after normalisation as a second line of defence.
std::optional<std::filesystem::path> childPath(const std::filesystem::path& folder,
                                               std::string_view relative);

} // namespace qv
