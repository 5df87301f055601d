// The per-user cache of interface packages and replies, the content hash file
// and the cache key of a start's parameters. Files hold "ok" and the packed
// contents; anything else reads as no cache.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

using PackFn = std::function<std::string(std::string_view)>;
using UnpackFn = std::function<std::optional<std::string>(std::string_view)>;

// MD5 in lower-case hexadecimal, as the content hash file and cache keys have it.
std::string md5LowerHex(std::string_view text);

// The folder of one user's cache below cacheRoot; nothing when the account
// name cannot be a folder name.
std::optional<std::filesystem::path> userCacheFolder(const std::filesystem::path& cacheRoot, std::string_view account);

// Empty text when the file is missing, does not begin with "ok" or does not
// unpack.
std::string ReadCacheFile(const std::filesystem::path& file, const UnpackFn& unpack);
// Writes atomically, readable by the user only; false on any failure.
bool WriteCacheFile(const std::filesystem::path& file, std::string_view contents, const PackFn& pack);

// The hash sent with a "get" for a cached package: SHA-1 of the package text
// without its line breaks.
std::string PackageHash(std::string_view packageText);

// "" for no parameters, else "_" and the MD5 of "_" + text for each parameter.
std::string CacheKey(const std::vector<std::string>& paramTexts);

// The one line of ".hsh": MD5 of "size/count/stamp".
std::string ContentHashText(std::uint32_t size, std::int32_t count, std::string_view stamp);

// Writes text to file through a temporary file and a rename.
bool writeFileAtomic(const std::filesystem::path& file, std::string_view text);

} // namespace qv
