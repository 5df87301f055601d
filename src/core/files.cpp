#include "core/files.h"

#include "core/glob.h"
#include "core/log.h"
#include "core/temp_folder.h"
#include "platform/folders.h"
#include "platform/single_instance.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace qv {

namespace {

// The sub-folders a fresh data folder starts with.
constexpr const char* DataSubFolders[] = {"config", "logs", "cache", "developer", "content"};

std::string withSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// The system's temporary folder when it can be had private to this user, else the
// data folder's "temp", which is this user's own anyway. Each instance has its
// own, so that one instance's shutdown leaves another's files alone.
TTempFolderUse privateTempFolder(const TFolderSources& sources, const std::string& data)
{
    std::string problem;
    if (!sources.TempDir.empty()) {
        TTempFolderUse shared = TTempFolderUse::Take(withSlash(sources.TempDir) + TempFolderName(sources.Instance));
        if (shared.inUse())
            return shared;
        problem = shared.problem() + "; using the data folder's instead";
    }
    // Without a data folder of ours there is no other place.
    if (data.empty())
        return TTempFolderUse::Take(withSlash(sources.TempDir) + TempFolderName(sources.Instance));
    TTempFolderUse fallback = TTempFolderUse::Take(data + "/temp" + InstanceFolderSuffix(sources.Instance));
    if (!problem.empty())
        fallback.addProblem(problem);
    return fallback;
}

bool removeTreeAt(int parentFd, const char* name)
{
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Entries of a folder without write permission cannot be removed; it is ours
    // to delete, so open it up first.
    struct stat info { };
    if (::fstat(fd, &info) == 0 && (info.st_mode & S_IRWXU) != S_IRWXU)
        ::fchmod(fd, info.st_mode | S_IRWXU);
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat entryInfo { };
        const bool isDir =
            ::fstatat(fd, entry->d_name, &entryInfo, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(entryInfo.st_mode);
        if (isDir)
            removeTreeAt(fd, entry->d_name);
        else
            ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(dir); // closes fd as well
    return ::unlinkat(parentFd, name, AT_REMOVEDIR) == 0;
}

enum class OwnCheck {
    Fine,
    Narrowed,
    Foreign
};

// Closes one entry of ours to other users (a folder to 0700, a file to its
// owner's bits); another user's entry is not ours to change. A symbolic link is
// followed: a user may keep the folder elsewhere.
OwnCheck narrowToOwner(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return OwnCheck::Fine;
    if (info.st_uid != ::geteuid())
        return OwnCheck::Foreign;
    if ((info.st_mode & 077) == 0)
        return OwnCheck::Fine;
    const mode_t mode = S_ISDIR(info.st_mode) ? 0700 : (info.st_mode & 0700);
    if (::chmod(path.c_str(), mode) != 0) {
        writeLog("Cannot close " + path + " to other users: " + std::strerror(errno));
        return OwnCheck::Fine;
    }
    return OwnCheck::Narrowed;
}

// Narrows the regular files of a folder; true when one was open to others.
bool narrowFilesIn(const std::string& folder)
{
    bool narrowed = false;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string path = folder + "/" + entry->d_name;
        struct stat info { };
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            narrowed = narrowToOwner(path) == OwnCheck::Narrowed || narrowed;
    }
    ::closedir(dir);
    return narrowed;
}

// Whether other users may pass through every folder from the root down to
// path (its own mode included): only then can they reach what lies in it.
bool othersCanPass(const std::string& path)
{
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved))
        return false;
    std::string folder = resolved;
    for (;;) {
        struct stat info { };
        if (::stat(folder.c_str(), &info) != 0 || (info.st_mode & 011) == 0)
            return false;
        if (folder == "/")
            return true;
        const auto slash = folder.rfind('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
    }
}

// The data folder, its sub-folders, the settings and the log, closed to other
// users. Narrowed when others could reach into the folder or read a settings
// file (with the remembered password); what they could not reach anyway (a
// folder inside a closed home, the log in a closed folder) is narrowed without
// a word. Foreign when the data folder belongs to another user: nothing is
// changed then.
OwnCheck secureDataFolder(const std::string& data)
{
    const bool outsideOpen = othersCanPass(ExtractParentDir(data));
    const bool settingsReachable = othersCanPass(data + "/config");
    const OwnCheck folder = narrowToOwner(data);
    if (folder == OwnCheck::Foreign)
        return folder;
    for (const char* sub : DataSubFolders)
        narrowToOwner(data + "/" + sub);
    const bool settingsOpen = narrowFilesIn(data + "/config");
    narrowFilesIn(data + "/logs");
    const bool exposed = (folder == OwnCheck::Narrowed && outsideOpen) || (settingsOpen && settingsReachable);
    return exposed ? OwnCheck::Narrowed : OwnCheck::Fine;
}

} // namespace

TDataFolderNotice DataFolderNotice;

TTempFolderUse InitFolders()
{
    TTempFolderUse temp = InitFoldersFrom({executableDir(), userDataHome(), systemTempDir(), instanceNameOverride()});
    // The log lives in the data folder, which is set by now.
    if (!temp.problem().empty())
        writeLog("Temporary folder: " + temp.problem());
    if (DataFolderNotice.Key == "_app_error_data_folder_foreign")
        writeLog("The data folder " + DataFolderNotice.Path + " belongs to another user: not used; this run keeps "
                 + "its data in " + Dirs.Data);
    else if (!DataFolderNotice.Key.empty())
        writeLog("The data folder " + DataFolderNotice.Path + " was open to other users: closed to them");
    return temp;
}

TTempFolderUse InitFoldersFrom(const TFolderSources& sources)
{
    const std::string programDir = withSlash(sources.ProgramDir);
    const std::string install = ExtractParentDir(programDir);

    // Without a home to keep per-user data in, the installation's folder is the
    // only place left.
    PortableMode = PathIsDir(install + "data") || sources.DataHome.empty();
    const std::string data = PortableMode ? install + "data" : withSlash(sources.DataHome) + std::string(AppFolderName);
    const bool made = PortableMode ? (MakeDir(data) || PathIsDir(data)) : MakeDirs(data);
    DataFolderNotice = {};
    // Checked before anything is made in it: another user's folder stays as it is.
    const OwnCheck check = made ? secureDataFolder(data) : OwnCheck::Fine;
    const bool foreign = check == OwnCheck::Foreign;
    if (made && !foreign && !PortableMode) {
        for (const char* sub : DataSubFolders)
            MakeDir(data + "/" + sub);
    }
    TTempFolderUse temp = PortableMode ? TTempFolderUse::Take(install + "temp" + InstanceFolderSuffix(sources.Instance))
                                       : privateTempFolder(sources, foreign ? std::string() : data);
    Dirs.Temp = temp.inUse() ? temp.path() : std::string();
    std::string used = data;
    if (foreign) {
        // Nothing of it is read, changed or removed; this run keeps its data
        // in its own temporary folder, which goes when it ends.
        used = Dirs.Temp.empty() ? std::string() : Dirs.Temp + "/data";
        if (!used.empty() && (MakeDir(used) || PathIsDir(used))) {
            for (const char* sub : DataSubFolders)
                MakeDir(used + "/" + sub);
        }
        DataFolderNotice = {"_app_error_data_folder_foreign", data};
    } else if (check == OwnCheck::Narrowed) {
        DataFolderNotice = {"_app_error_data_folder_open", data};
    }
    Dirs.Data = used;
    Dirs.Developer = used.empty() ? std::string() : used + "/developer";
    Dirs.Cache = used.empty() ? std::string() : used + "/cache";
    Dirs.Logs = used.empty() ? std::string() : used + "/logs";
    Dirs.Sounds = install + "sounds";
    Dirs.Langs = install + "langs/";
    Dirs.Root = programDir;
    return temp;
}

std::string SpecialFolder(int code)
{
    return specialFolder(code);
}

std::string TempFolder()
{
    return withSlash(systemTempDir());
}

std::string ExtractParentDir(const std::string& path)
{
    std::string trimmed = path;
    if (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? std::string() : trimmed.substr(0, slash + 1);
}

bool PathIsFile(const std::string& path)
{
    struct stat info { };
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool PathIsDir(const std::string& path)
{
    struct stat info { };
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeDir(const std::string& path)
{
    return !path.empty() && ::mkdir(path.c_str(), 0700) == 0;
}

bool MakeDirs(const std::string& path)
{
    if (path.empty())
        return false;
    if (PathIsDir(path))
        return true;
    const std::string parent = ExtractParentDir(path);
    if (!parent.empty() && parent != path && parent != "/")
        MakeDirs(parent);
    return MakeDir(path) || PathIsDir(path);
}

bool RemoveFile(const std::string& path)
{
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool RemoveTree(const std::string& path)
{
    std::string dir = path;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return !dir.empty() && removeTreeAt(AT_FDCWD, dir.c_str());
}

TFileHandle::~TFileHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

int TFileHandle::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

TFileHandle OpenFileShared(const std::string& name, int mode)
{
    int flags = O_CLOEXEC;
    switch (mode & 3) {
    case 0:
        flags |= O_RDONLY;
        break;
    case 1:
        flags |= O_WRONLY;
        break;
    case 2:
        flags |= O_RDWR;
        break;
    default:
        flags |= O_PATH;
        break;
    }
    return TFileHandle(name.empty() ? -1 : ::open(name.c_str(), flags));
}

std::string ReadRegularFile(const std::string& path, std::size_t maxBytes)
{
    const auto fail = [&](const std::string& why) {
        return std::runtime_error("Cannot read \"" + path + "\": " + why);
    };
    // Non-blocking, so that opening a FIFO returns at once.
    const TFileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen())
        throw fail(std::strerror(errno));
    struct stat info { };
    if (::fstat(file.fd(), &info) != 0)
        throw fail(std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        throw fail("not a regular file");
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        throw fail("larger than " + std::to_string(maxBytes) + " bytes");
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    for (;;) {
        // One byte of room beyond the limit shows a file that grew meanwhile.
        if (filled == text.size())
            text.resize(std::min(text.size() + 4096, maxBytes + 1));
        const ssize_t got = ::read(file.fd(), text.data() + filled, text.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw fail(std::strerror(errno));
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
        if (filled > maxBytes)
            throw fail("larger than " + std::to_string(maxBytes) + " bytes");
    }
    text.resize(filled);
    return text;
}

bool ReadTextLine(TFileHandle& file, std::string& line)
{
    // Lines beyond this are cut: the only readers look at short header lines.
    constexpr std::size_t MaxLine = 64 * 1024;
    constexpr std::size_t Block = 4096;
    line.clear();
    if (!file.isOpen())
        return false;
    off_t position = ::lseek(file.fd(), 0, SEEK_CUR);
    if (position < 0)
        return false;
    char buffer[Block + 1];
    for (;;) {
        // One byte more than a block, so a CR LF pair across the block end is seen.
        const ssize_t got = ::pread(file.fd(), buffer, Block + 1, position);
        if (got <= 0)
            return false;
        const std::size_t scan = std::min<std::size_t>(static_cast<std::size_t>(got), Block);
        for (std::size_t i = 0; i < scan; ++i) {
            if (buffer[i] != '\r' && buffer[i] != '\n')
                continue;
            line.append(buffer, std::min(i, MaxLine - std::min(MaxLine, line.size())));
            std::size_t end = i + 1;
            if (end < static_cast<std::size_t>(got) && (buffer[end] == '\r' || buffer[end] == '\n'))
                ++end;
            ::lseek(file.fd(), position + static_cast<off_t>(end), SEEK_SET);
            return true;
        }
        line.append(buffer, std::min(scan, MaxLine - std::min(MaxLine, line.size())));
        position += static_cast<off_t>(scan);
        ::lseek(file.fd(), position, SEEK_SET);
    }
}

} // namespace qv
