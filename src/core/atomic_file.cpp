/*
 * Replaces a file through a hidden temporary in the same folder: mkostemp creates it, every byte
 * is written and fsynced, it is closed, then renamed over the target (or handed to the caller's
 * RenameStep), and the folder is synced last. Any failure before the folder sync raises
 * runtime_error with path, step and errno text, after closing and unlinking the temporary.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace qv {

namespace {

[[noreturn]] void failWith(const std::filesystem::path& path, const std::string& what, int error)
{
    throw std::runtime_error("Cannot write " + path.string() + ": " + what + ": " + std::strerror(error));
}

void writeAll(int fd, std::string_view bytes, const std::filesystem::path& path)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // write may store fewer bytes than asked; the loop resumes with the rest and retries on
        // EINTR.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            failWith(path, "write", errno);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The rename itself must reach the disk too, or a crash may bring the old name back.
void syncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, const RenameStep& rename)
{
    // A bare file name has an empty parent; "." keeps the temporary on the target's file system,
    // where rename can replace the target.
    const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC); // created with mode 0600
    if (fd < 0)
        failWith(path, "temporary file", errno);
    const std::filesystem::path temporary = pattern;
    bool open = true;
    try {
        writeAll(fd, bytes, path);
        if (::fsync(fd) != 0)
            failWith(path, "flush", errno);
        // Cleared before close so the catch block never closes fd a second time.
        open = false;
        if (::close(fd) != 0)
            failWith(path, "close", errno);
        if (rename) {
            rename(temporary, path);
        } else if (::rename(temporary.c_str(), path.c_str()) != 0) {
            failWith(path, "rename", errno);
        }
    } catch (...) {
        if (open)
            ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    syncFolder(folder);
}

} // namespace qv
