// The one rule for names that come from outside (the service, a script, an
// archive) and end up in file paths below some folder: request and interface
// names, unit names, image and sound names, archive entries, compiled-script
// names. Every site reads such a name through these functions, so they agree on
// separators, drive letters, control characters and length.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Longest outside path in bytes, and longest element of one.
inline constexpr std::size_t MaxOutsidePathLength = 1024;
inline constexpr std::size_t MaxOutsideElementLength = 255;
// Longest plain name (see isPlainName).
inline constexpr std::size_t MaxPlainNameLength = 100;

// An outside path taken apart: plain elements, none empty, "." or "..".
struct OutsidePath {
    std::vector<std::string> parts;
    bool folder = false; // written with a trailing separator (an archive's folder entry)

    // The elements joined by "/".
    std::string joined() const;
};

// Reads name as a path below some folder. "\" is a separator like "/" (names
// written on Windows), empty and "." elements are skipped. Refused: an empty
// name, one longer than MaxOutsidePathLength, an element longer than
// MaxOutsideElementLength, a leading separator (absolute), a ":" anywhere (drive
// letters, alternate streams), NUL and other control characters, any ".."
// element, and a name that has no element left.
std::optional<OutsidePath> parseOutsidePath(std::string_view name);

// The stricter rule for names the program builds file names from (interface
// kinds and names, unit names, content folders): one element of 1 to
// MaxPlainNameLength characters from A-Z, a-z, 0-9, "_", "-" and ".", not
// starting with "." (so neither "." nor ".." nor hidden files pass).
bool isPlainName(std::string_view name);

// folder / name when name passes parseOutsidePath; the result is checked once
// more to stay below folder after normalisation.
std::optional<std::filesystem::path> outsideChildPath(const std::filesystem::path& folder, std::string_view name);

// True when path, normalised, lies strictly below folder, normalised.
bool isBelow(const std::filesystem::path& path, const std::filesystem::path& folder);

// True when the existing file at path, links resolved, still lies below the
// existing folder, links resolved: a link inside a folder must not lead out.
bool resolvesBelow(const std::filesystem::path& path, const std::filesystem::path& folder);

} // namespace qv
