// The content folder of an interface: its removal, the unzipping of a
// downloaded archive into it, and its hash file. Archive entries come from the
// network: each is checked, sizes are capped, and the folder only appears once
// the whole archive is out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct ArchiveLimits {
    std::uint64_t maxTotalBytes = 512ull * 1024 * 1024;
    std::uint32_t maxEntries = 20000;
};

// Removes folder with everything in it, but only when it lies below
// contentRoot; false (and nothing removed) otherwise.
bool RemoveContentFolder(const std::filesystem::path& folder, const std::filesystem::path& contentRoot);

// Unzips zipFile into folder (below contentRoot), replacing what was there.
// Empty on success, else why it failed; a failed unzip leaves no folder.
std::string UnzipContent(const std::filesystem::path& zipFile, const std::filesystem::path& folder,
                         const std::filesystem::path& contentRoot, const ArchiveLimits& limits = {});

// Whether files can be made below root (created when missing): a read-only or
// full disk says no. Tells a refused archive from a folder that takes nothing.
bool CanWriteBelow(const std::filesystem::path& root);

// The file name of the download target: the URL's last path element without
// query, when it is a safe name; empty otherwise.
std::string ArchiveFileName(std::string_view url);

// The trimmed ".hsh" of a content folder name below contentRoot; nothing when
// the name is unsafe or the file is missing.
std::optional<std::string> ReadContentHashFile(const std::filesystem::path& contentRoot, std::string_view folderName);

} // namespace qv
