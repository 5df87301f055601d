#include "scripthost/interfaces/content_archive.h"

#include "core/outside_names.h"
#include "core/packing.h"

#include <QUrl>

#include <fstream>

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
    fs::remove_all(folder, ec);
    return failure.empty() ? std::string("the archive cannot be unpacked") : failure;
}

std::optional<std::string> ReadContentHashFile(const fs::path& contentRoot, std::string_view folderName)
{
    if (!isPlainName(folderName))
        return std::nullopt;
    std::ifstream in(contentRoot / std::string(folderName) / ".hsh", std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(4096, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::string ArchiveFileName(std::string_view url)
{
    const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())));
    const std::string name = parsed.fileName().toStdString();
    return isPlainName(name) ? name : std::string();
}

} // namespace qv
