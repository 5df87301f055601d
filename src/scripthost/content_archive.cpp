/*
 * Unpacks a zip archive into a content folder below a content root, keeps an archive's entries and
 * unpacked bytes within limits, removes content folders, and takes an archive's file name from a
 * URL. UnzipContent checks the target folder and hands a staging folder beside it to extractAll.
 * extractAll opens the archive read-only, checks its entry count and walks the entries. Each entry
 * name must pass childPath under the staging folder. Directory entries become folders, and file
 * entries are written by extractEntry, which draws on one byte budget shared by the whole archive.
 * Only after every entry succeeds is the old folder removed and the staging folder renamed into
 * its place.
 */
#include "scripthost/content_archive.h"

#include "service/safe_names.h"

#include <QUrl>

#include <zip.h>

#include <fstream>
#include <memory>
#include <vector>

namespace qv {

namespace fs = std::filesystem;

namespace {

// Used as a unique_ptr deleter, so every early return in extractAll releases the archive;
// zip_discard closes it without writing anything back.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Returns an empty string on success, else a message. budget is the bytes still allowed for the
// whole archive: with 100 MiB allowed, a first entry of 60 MiB leaves 40, and a second entry fails
// on the 64 KiB read that would pass the remaining 40 MiB.
std::string extractEntry(zip_t* archive, zip_uint64_t index, const fs::path& target,
                         std::uint64_t& budget)
{
    std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        return std::string("cannot open entry: ") + zip_strerror(archive);
    std::error_code ec;
    // The error is ignored here, because a folder that could not be made shows up as the ofstream
    // failing to open just below.
    fs::create_directories(target.parent_path(), ec);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out)
        return "cannot write " + target.string();
    std::vector<char> buffer(64 * 1024);
    while (true) {
        const zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (n < 0)
            return "damaged entry " + target.filename().string();
        if (n == 0)
            break;
        // The sizes in the directory can lie; count what really comes out.
        if (static_cast<std::uint64_t>(n) > budget)
            return "the archive unpacks to more than allowed";
        budget -= static_cast<std::uint64_t>(n);
        out.write(buffer.data(), n);
    }
    // flush reports any write error that out.write left in the stream's state.
    return out.flush() ? std::string() : "cannot write " + target.string();
}

std::string extractAll(const fs::path& zipFile, const fs::path& staging, const ArchiveLimits& limits)
{
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> archive(zip_open(zipFile.c_str(), ZIP_RDONLY, &error));
    if (!archive)
        return "not a zip archive";
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // A negative count is libzip's error result and is refused like a count over maxEntries.
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries)
        return "too many entries";
    std::uint64_t budget = limits.maxTotalBytes;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        const char* name = zip_get_name(archive.get(), i, ZIP_FL_ENC_GUESS);
        const std::string entryName = name ? name : "";
        // A name that childPath refuses fails the whole archive, not just that entry.
        const auto target = childPath(staging, entryName);
        if (!target)
            return "entry name not allowed: " + entryName;
        // In a zip archive, a name ending in '/' is a directory entry and has no data.
        if (entryName.back() == '/') {
            std::error_code ec;
            fs::create_directories(*target, ec);
            continue;
        }
        if (auto failure = extractEntry(archive.get(), i, *target, budget); !failure.empty())
            return failure;
    }
    return {};
}

} // namespace

bool RemoveContentFolder(const fs::path& folder, const fs::path& contentRoot)
{
    // Returns false both when the folder is not below contentRoot and when removal reports an
    // error.
    if (!isBelow(folder, contentRoot))
        return false;
    std::error_code ec;
    fs::remove_all(folder, ec); // removes links themselves, never what they point to
    return !ec;
}

std::string UnzipContent(const fs::path& zipFile, const fs::path& folder, const fs::path& contentRoot,
                         const ArchiveLimits& limits)
{
    // The folder's own name must pass isSafeName as well, because it also names the staging
    // folder.
    if (!isBelow(folder, contentRoot) || !isSafeName(folder.filename().string()))
        return "content folder outside the content root";
    std::error_code ec;
    fs::create_directories(contentRoot, ec);
    // Unzipped beside the target first, so a failure never leaves a folder that
    // looks complete.
    const fs::path staging = contentRoot / (".unzip-" + folder.filename().string());
    // Clears any staging folder left by an earlier run, so its files cannot mix with this
    // archive's.
    fs::remove_all(staging, ec);
    std::string failure = extractAll(zipFile, staging, limits);
    if (failure.empty()) {
        // The old folder goes first because a rename cannot replace a non-empty directory. If
        // removal fails, the rename below fails and is reported.
        RemoveContentFolder(folder, contentRoot);
        fs::create_directories(staging, ec); // an empty archive still gives a folder
        fs::rename(staging, folder, ec);
        if (ec)
            failure = "cannot move the content in place: " + ec.message();
    }
    // Runs on any failure, including a failed rename, so no partial staging folder stays behind.
    if (!failure.empty())
        fs::remove_all(staging, ec);
    return failure;
}

// Takes the last segment of the URL's path; a URL whose path is /pkg/cards.zip gives "cards.zip".
// The result is empty when isSafeName refuses the name.
std::string ArchiveFileName(std::string_view url)
{
    const QUrl parsed(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size())));
    const std::string name = parsed.fileName().toStdString();
    return isSafeName(name) ? name : std::string();
}

} // namespace qv
