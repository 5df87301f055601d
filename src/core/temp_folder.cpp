#include "core/temp_folder.h"

#include "core/glob.h"
#include "platform/folders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

namespace qv {

namespace {

// Longer instance names are replaced by their hash: a file name has room for
// 255 bytes only.
constexpr std::size_t MaxInstancePart = 64;

std::string escapedInstance(const std::string& instance)
{
    std::string escaped;
    for (const unsigned char c : instance) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
                           || c == '_' || c == '-';
        if (plain) {
            escaped += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            escaped += hex;
        }
    }
    if (escaped.size() <= MaxInstancePart)
        return escaped;
    char hash[24];
    std::snprintf(hash, sizeof hash, "%016zx", std::hash<std::string>{}(instance));
    return hash;
}

bool sameFolder(int fd, const std::string& path)
{
    struct stat held { };
    struct stat named { };
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev
           && held.st_ino == named.st_ino;
}

bool lockFolder(int fd, int operation)
{
    while (::flock(fd, operation) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

std::string InstanceFolderSuffix(const std::string& instance)
{
    return instance.empty() ? std::string() : "-" + escapedInstance(instance);
}

std::string TempFolderName(const std::string& instance)
{
    return std::string(AppFolderName) + "-" + std::to_string(::geteuid()) + InstanceFolderSuffix(instance);
}

TTempFolderUse TTempFolderUse::Take(const std::string& path)
{
    TTempFolderUse use;
    use.m_path = path;
    // The last user of the folder may be removing it right now: once the lock is
    // ours, the folder must still be the one under the name, else it is made anew.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const PrivateDirResult made = ensurePrivateDir(path);
        if (made != PrivateDirResult::Ready) {
            use.m_problem = made == PrivateDirResult::Refused
                                ? "the temporary folder " + path
                                      + " is not a folder of this user only (a link, or another owner); refused"
                                : "the temporary folder " + path + " cannot be made: " + std::strerror(errno);
            return use;
        }
        TFileHandle folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.isOpen() || !lockFolder(folder.fd(), LOCK_SH))
            continue;
        if (sameFolder(folder.fd(), path)) {
            use.m_folder = std::move(folder);
            return use;
        }
    }
    use.m_problem = "the temporary folder " + path + " keeps disappearing; refused";
    return use;
}

bool TTempFolderUse::EndAndRemove()
{
    if (!m_folder.isOpen())
        return false;
    // The exclusive lock is had only when nobody else holds the shared one; it
    // then keeps a starting process waiting until the folder is gone.
    const bool last = ::flock(m_folder.fd(), LOCK_EX | LOCK_NB) == 0;
    const bool removed = last && sameFolder(m_folder.fd(), m_path) && RemoveTree(m_path);
    m_folder = TFileHandle();
    return removed;
}

} // namespace qv
