// Folder and file routines on UTF-8 paths with "/" as delimiter, and the choice
// of the data folders at start.
#pragma once

#include <cstddef>
#include <string>

namespace qv {

class TTempFolderUse;

// Where the folders come from; `InitFolders` asks the system, tests pass their own.
struct TFolderSources {
    std::string ProgramDir; // folder of the executable
    std::string DataHome;   // per-user data home (XDG)
    std::string TempDir;    // system temporary folder
    std::string Instance;   // the instance's name; empty for the default one
};

// Fills `Dirs` and `PortableMode`. Portable mode only when the installation folder
// (the parent of the program's folder) holds a "data" folder, or when the user has
// no data home at all; otherwise the data live in the per-user folder, created with
// its sub-folders. The temporary folder is "temp" in the installation folder in
// portable mode, else a folder of this user only in the system temporary folder
// (the data folder's "temp" when that one cannot be made private); a named
// instance adds its name to it. The caller keeps the returned use of the
// temporary folder while the program runs and ends it at shutdown; `InitFolders`
// logs why the temporary folder was refused, if it was.
TTempFolderUse InitFolders();
TTempFolderUse InitFoldersFrom(const TFolderSources& sources);

// What the start found wrong with the data folder, for the user to hear once:
// a folder other users could reach is closed to them (0700 folders, 0600
// settings and log files); a folder of another user is left as it is, and the
// data of this run go to a folder in the temporary one instead.
struct TDataFolderNotice {
    std::string Key;  // the language text; empty: nothing to tell
    std::string Path; // the folder it is about
};
// Set by InitFoldersFrom; whoever tells it clears it.
extern TDataFolderNotice DataFolderNotice;

// The per-user folder standing for a shell folder code 0..8; "" for other codes.
std::string SpecialFolder(int code);
// The system temporary folder with a trailing "/".
std::string TempFolder();

// Drops one trailing "/" and keeps the text up to and including the last "/":
// "/a/b/" and "/a/b" both give "/a/".
std::string ExtractParentDir(const std::string& path);

bool PathIsFile(const std::string& path);
bool PathIsDir(const std::string& path);
// Creates one folder (readable by the user only); true on success.
bool MakeDir(const std::string& path);
// Creates the folder and every missing parent; true when the folder exists after.
bool MakeDirs(const std::string& path);
bool RemoveFile(const std::string& path);
// Removes a folder with everything in it. Symbolic links are removed as links and
// never followed, so nothing outside the folder is touched; a `path` that is itself
// a link is refused. True when the folder itself was removed.
bool RemoveTree(const std::string& path);

// An open file; closed when it goes out of scope.
class TFileHandle {
public:
    TFileHandle() = default;
    explicit TFileHandle(int fd)
        : m_fd(fd)
    { }
    ~TFileHandle();
    TFileHandle(TFileHandle&& other) noexcept
        : m_fd(other.release())
    { }
    TFileHandle& operator=(TFileHandle&& other) noexcept;
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int release();

private:
    int m_fd = -1;
};

// Opens an existing file; the low two bits of `mode` choose the access (0 read,
// 1 write, 2 read and write, 3 none). Sharing bits exist for other systems: files
// here are never locked against other readers or writers.
TFileHandle OpenFileShared(const std::string& name, int mode);

// The whole content of a regular file of at most `maxBytes` bytes. Never blocks
// on a FIFO and never reads a device: anything but a regular file (after
// following links), a larger file or a read error throws std::runtime_error with
// the path and the reason.
std::string ReadRegularFile(const std::string& path, std::size_t maxBytes);

// Reads the next line from the file's position. CR LF, LF CR, CR CR and LF LF
// each count as one line end. True when a line end was found; at the end of the
// file without one, false with the text read so far in `line`.
bool ReadTextLine(TFileHandle& file, std::string& line);

} // namespace qv
