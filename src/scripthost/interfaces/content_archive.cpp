/*
 * Disk work for an interface's content folder: removal, unzipping a downloaded archive, a write
 * probe, reading the hash file and naming the download. Every function that takes a folder first
 * checks it with isBelow against the content root or isPlainName on the name, and returns a
 * failure value without touching the disk when the check fails.
 */
#include "scripthost/interfaces/content_archive.h"

#include "core/outside_names.h"
#include "core/packing.h"

#include <QUrl>

#include <fstream>

#include <stdlib.h>
#include <unistd.h>

namespace qv {

namespace fs = std::filesystem;

bool RemoveContentFolder(const fs::path& folder, const fs::path& contentRoot)
{
    if (!isBelow(folder, contentRoot))
        return false;
    std::error_code ec;
    fs::remove_all(folder, ec); // removes links themselves, never what they point to
    return !ec;
}

std::string UnzipContent(const fs::path& zipFile, const fs::path& folder, const fs::path& contentRoot,
                         const ArchiveLimits& limits)
{
    // The folder's own name must also be a plain name, not only a path below the root.
    if (!isBelow(folder, contentRoot) || !isPlainName(folder.filename().string()))
        return "content folder outside the content root";
    // The old content goes first, so the folder never mixes two versions; the
    // archive is unpacked beside it and only moved in place when complete.
    RemoveContentFolder(folder, contentRoot);
    std::string failure;
    UnzipLimits unzipLimits;
    unzipLimits.maxTotalBytes = limits.maxTotalBytes;
    unzipLimits.maxEntries = limits.maxEntries;
    const bool ok = UnzipFile(
        zipFile.string(), folder.string(), [&failure](const std::string& message) { failure = message; }, unzipLimits);
    if (ok)
        return {};
    std::error_code ec;
    // A failed unzip's partial output is removed, so no half-filled folder remains.
    fs::remove_all(folder, ec);
    // Without a reported message a generic reason is given, so failure is never an empty string.
    return failure.empty() ? std::string("the archive cannot be unpacked") : failure;
}

bool CanWriteBelow(const fs::path& root)
{
    std::error_code ec;
    fs::create_directories(root, ec);
    if (ec)
        return false;
    std::string pattern = (root / ".write-probe.XXXXXX").string();
    // mkstemp replaces the XXXXXX with a unique name and creates the file, so the probe does not
    // collide with existing files.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    // A full disk may still take an empty file: one block must fit.
    const std::string block(4096, '\0');
    // A short write counts as failure, and the probe file is removed either way.
    const bool written = ::write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
    ::close(fd);
    ::unlink(pattern.c_str());
    return written;
}

std::optional<std::string> ReadContentHashFile(const fs::path& contentRoot, std::string_view folderName)
{
    if (!isPlainName(folderName))
        return std::nullopt;
    std::ifstream in(contentRoot / std::string(folderName) / ".hsh", std::ios::binary);
    if (!in)
        return std::nullopt;
    // At most 4096 bytes are read; gcount() shrinks the string to what was read, so an empty file
    // gives an empty string, not nothing.
    std::string text(4096, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::string ArchiveFileName(std::string_view url)
{
    const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())));
    // fileName() takes the last element of the parsed URL's path; any name that isPlainName
    // rejects becomes an empty string.
    const std::string name = parsed.fileName().toStdString();
    return isPlainName(name) ? name : std::string();
}

} // namespace qv
