// Where the system keeps things: the program's own folder, the per-user folders of
// the XDG base-directory rules and the temporary folder. Paths are UTF-8 with "/".
#pragma once

#include <string>

namespace qv {

// The folder of the running executable, without a trailing "/"; empty when the
// system does not tell.
std::string executableDir();

// $XDG_DATA_HOME, or ~/.local/share; no trailing "/".
std::string userDataHome();

// $TMPDIR or /tmp; no trailing "/".
std::string systemTempDir();

// The per-user folder standing for a Windows shell folder code (0..8): 0 cache,
// 1 desktop, 2 and 3 the application menu entries, 4 autostart, 5 documents,
// 6 data home, 7 and 8 the system's program folders. Any other code gives "".
std::string specialFolder(int code);

enum class PrivateDirResult {
    Ready,
    Refused,
    Failed
};

// Makes `path` a folder that only the current user can enter (mode 0700): creates
// it when missing; an existing folder must be a real folder (not a symbolic link)
// owned by the user, and is then narrowed to 0700. Anything else is refused, so a
// folder that another user prepared in a shared place is never used.
PrivateDirResult ensurePrivateDir(const std::string& path);

} // namespace qv
