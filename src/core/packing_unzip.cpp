// Extraction of content archives. Archives come from the network, so every entry
// name is checked, links and special files are refused, the size is capped and the
// archive is unpacked beside the target first: a failure never leaves a folder
// that looks complete.
#include "core/packing.h"

#include "core/log.h"
#include "core/outside_names.h"

#include <zip.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

namespace qv {

namespace fs = std::filesystem;

namespace {

struct ZipCloser {
    // zip_discard closes the archive without writing anything back, which suits an archive opened
    // read-only.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;
using ZipEntry = std::unique_ptr<zip_file_t, ZipFileCloser>;

[[noreturn]] void fail(const std::string& message)
{
    throw std::runtime_error(message);
}

// Only plain files and folders: a link or a device in an archive is refused.
bool isPlainEntry(zip_t* archive, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0)
        return false;
    // Only Unix attributes carry a file type; entries made on other systems are accepted as plain.
    if (opsys != ZIP_OPSYS_UNIX)
        return true;
    // The Unix mode sits in the upper 16 bits of the external attributes. A type of 0 means none
    // was recorded.
    const mode_t mode = static_cast<mode_t>(attributes >> 16);
    const mode_t type = mode & S_IFMT;
    return type == 0 || type == S_IFREG || type == S_IFDIR;
}

// Runs over the whole entry list before the staging folder exists, so a bad name, a link or an
// oversize archive fails with nothing written.
void checkEntries(zip_t* archive, zip_uint64_t count, const UnzipLimits& limits)
{
    if (count > limits.maxEntries)
        fail("The archive has too many entries");
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
            fail("Cannot read the archive's entry list");
        if (!parseOutsidePath(stat.name)) // archives made on Windows use "\\" too
            fail(std::string("Unsafe entry name in the archive: ") + stat.name);
        if (!isPlainEntry(archive, i))
            fail(std::string("The archive holds a link or special file: ") + stat.name);
        // These are only the sizes the archive declares. extractEntry counts the bytes actually
        // inflated against the same limit.
        if (stat.valid & ZIP_STAT_SIZE) {
            total += stat.size;
            // The single-entry test catches one huge declared size even where the running total
            // alone would not. Example: with a 1 GiB cap, an entry declaring 2 GiB fails here at
            // once.
            if (stat.size > limits.maxTotalBytes || total > limits.maxTotalBytes)
                fail("The archive is too large to unpack");
        }
    }
}

void extractEntry(zip_t* archive, zip_uint64_t index, const fs::path& staging, std::uint64_t& written,
                  const UnzipLimits& limits)
{
    // The name is parsed again because each entry is opened by index. joined() uses "/", so a
    // Windows name "a\\b.txt" becomes the file b.txt inside folder a.
    const std::string name = zip_get_name(archive, index, 0);
    const auto path = parseOutsidePath(name);
    if (!path)
        fail("Unsafe entry name in the archive: " + name);
    const fs::path target = staging / fs::path(path->joined());
    // A folder entry only creates its folder; files are created with their parent folders even
    // when the archive lists no folder entry.
    if (path->folder) {
        fs::create_directories(target);
        return;
    }
    fs::create_directories(target.parent_path());
    ZipEntry entry(zip_fopen_index(archive, index, 0));
    if (!entry)
        fail("Cannot open the archive entry " + name + ": " + zip_strerror(archive));
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out)
        fail("Cannot create the file " + target.string());
    std::vector<char> buffer(64 * 1024);
    while (true) {
        const zip_int64_t n = zip_fread(entry.get(), buffer.data(), buffer.size());
        if (n < 0)
            fail("Damaged archive entry " + name + ": " + zip_file_strerror(entry.get()));
        if (n == 0)
            break;
        // written is shared by all entries, so the cap applies to the sum of actual bytes, even
        // when the declared sizes understate them.
        written += static_cast<std::uint64_t>(n);
        if (written > limits.maxTotalBytes)
            fail("The archive is too large to unpack");
        out.write(buffer.data(), static_cast<std::streamsize>(n));
    }
    // Closing flushes the stream; checking afterwards catches write errors, such as a full disk,
    // that only show up at the flush.
    out.close();
    if (!out)
        fail("Cannot write the file " + target.string());
}

fs::path makeStagingFolder(const fs::path& target)
{
    const fs::path parent = target.parent_path();
    fs::create_directories(parent);
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The hidden staging folder sits beside the target in the same parent, so the final rename
        // stays within one file system. create_directory returns false when the name exists, and
        // another random suffix is tried.
        const fs::path candidate = parent / ("." + target.filename().string() + ".unzip-" + std::to_string(random()));
        if (fs::create_directory(candidate))
            return candidate;
    }
    fail("Cannot create a staging folder beside " + target.string());
}

// Refuses to merge when anything in the target stands in the way (a link, a file
// where the archive has a folder or the other way round), before anything moves:
// a half-merged target would look complete.
void checkMergeable(const fs::path& staging, const fs::path& target)
{
    for (auto it = fs::recursive_directory_iterator(staging); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), staging);
        // symlink_status does not follow links, so a link in the target is seen as a link rather
        // than as the thing it points to.
        const fs::file_status existing = fs::symlink_status(target / relative);
        if (fs::is_symlink(existing))
            fail("The target folder holds a link in place of " + relative.string());
        if (!fs::exists(existing))
            continue;
        if (it->is_directory() && !fs::is_directory(existing))
            fail("A file stands in place of the folder " + relative.string());
        if (!it->is_directory() && fs::is_directory(existing))
            fail("A folder stands in place of the file " + relative.string());
    }
}

// Moves the unpacked tree into an existing target, file by file.
void mergeInto(const fs::path& staging, const fs::path& target)
{
    checkMergeable(staging, target);
    // The recursive iterator lists a folder before its contents, so every destination folder
    // exists before files are renamed into it. fs::rename replaces a file of the same name.
    for (auto it = fs::recursive_directory_iterator(staging); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path destination = target / fs::relative(it->path(), staging);
        if (it->is_directory())
            fs::create_directories(destination);
        else
            fs::rename(it->path(), destination);
    }
}

void unzipInto(const std::string& zipFile, const fs::path& target, const UnzipLimits& limits)
{
    int error = 0;
    // ZIP_CHECKCONS makes libzip check the archive's consistency while opening it.
    ZipArchive archive(zip_open(zipFile.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, error);
        const std::string message = "Cannot open the archive " + zipFile + ": " + zip_error_strerror(&zipError);
        zip_error_fini(&zipError);
        fail(message);
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0)
        fail("Cannot read the archive " + zipFile);
    checkEntries(archive.get(), static_cast<zip_uint64_t>(count), limits);

    const fs::path staging = makeStagingFolder(target);
    try {
        std::uint64_t written = 0;
        for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i)
            extractEntry(archive.get(), i, staging, written, limits);
        // A missing target takes the whole staging tree in one rename; after that the staging path
        // no longer exists, so nothing is left to remove.
        if (!fs::exists(fs::symlink_status(target))) {
            fs::rename(staging, target);
            return;
        }
        if (!fs::is_directory(fs::symlink_status(target)))
            fail("The target " + target.string() + " is not a folder");
        mergeInto(staging, target);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        throw;
    }
    std::error_code ignored;
    // After a merge the staging folder holds only empty folders, which are removed here.
    fs::remove_all(staging, ignored);
}

} // namespace

bool UnzipFile(const std::string& zipFile, const std::string& folder, const UnzipErrorReporter& reportError,
               const UnzipLimits& limits)
{
    try {
        fs::path target = fs::absolute(fs::path(folder)).lexically_normal();
        // A trailing separator leaves an empty filename. Example: "data/content/" becomes
        // "data/content", so the staging folder is placed beside content and not inside it.
        if (!target.has_filename())
            target = target.parent_path();
        unzipInto(zipFile, target, limits);
        return true;
    } catch (const std::exception& e) {
        if (reportError)
            reportError(e.what());
        else
            writeLog(std::string("UnzipFile: ") + e.what());
        return false;
    }
}

} // namespace qv
