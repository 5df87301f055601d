/*
 * Maps the program's folder, the per-user XDG folders, the temporary folder and a set of numbered
 * folder codes to plain UTF-8 paths. Each path is taken from Qt's standard locations or the system
 * and passes through withoutTrailingSlash. ensurePrivateDir is separate: it creates a folder or
 * checks an existing one and narrows it to the owner alone.
 */
#include "platform/folders.h"

#include <QDir>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace qv {

namespace {

std::string location(QStandardPaths::StandardLocation which)
{
    return QStandardPaths::writableLocation(which).toStdString();
}

// Strips every trailing "/" but never the last character, so "/home/u//" becomes "/home/u" while
// "/" stays "/".
std::string withoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string executableDir()
{
    char buffer[PATH_MAX];
    // readlink does not add a terminating NUL, so only the returned length is used; one byte is
    // held back from the buffer.
    const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    std::string path(buffer, static_cast<std::size_t>(length));
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // Cuts at the last "/": "/usr/bin/qv" gives "/usr/bin", and "/qv" gives "/" rather than an
    // empty string.
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string userDataHome()
{
    return withoutTrailingSlash(location(QStandardPaths::GenericDataLocation));
}

std::string systemTempDir()
{
    return withoutTrailingSlash(QDir::tempPath().toStdString());
}

std::string specialFolder(int code)
{
    switch (code) {
    case 0:
        return withoutTrailingSlash(location(QStandardPaths::GenericCacheLocation));
    case 1:
        return withoutTrailingSlash(location(QStandardPaths::DesktopLocation));
    case 2:
    case 3:
        return withoutTrailingSlash(location(QStandardPaths::ApplicationsLocation));
    case 4:
        // The autostart folder is a subfolder of the config home, e.g. "~/.config" plus
        // "/autostart".
        return withoutTrailingSlash(location(QStandardPaths::GenericConfigLocation)) + "/autostart";
    case 5:
        return withoutTrailingSlash(location(QStandardPaths::DocumentsLocation));
    case 6:
        return userDataHome();
    case 7:
        return "/usr";
    case 8:
        return "/usr/bin";
    default:
        return {};
    }
}

PrivateDirResult ensurePrivateDir(const std::string& path)
{
    if (path.empty())
        return PrivateDirResult::Failed;
    // An existing path is not an error here; it goes on to the checks below.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return PrivateDirResult::Failed;
    struct stat info { };
    // lstat does not follow a symbolic link, so a link is seen as a non-folder and refused.
    if (::lstat(path.c_str(), &info) != 0)
        return PrivateDirResult::Failed;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return PrivateDirResult::Refused;
    // The mask keeps the setuid, setgid and sticky bits, so e.g. 0755 or 01700 both lead to a
    // chmod to exactly 0700.
    if ((info.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0)
        return PrivateDirResult::Failed;
    return PrivateDirResult::Ready;
}

} // namespace qv
