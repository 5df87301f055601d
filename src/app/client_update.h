// The pieces of a client update that touch the file system and processes: the
// left-over installer of the last update, and starting a downloaded installer.
#pragma once

#include <string>

namespace qv {

// Deletes path only when it is a regular file (not a link) inside tempDir;
// anything else is left alone. True when a file was deleted.
bool RemoveLeftoverInstaller(const std::string& path, const std::string& tempDir);

// The local name of a downloaded installer: ours, never taken from the address.
std::string InstallerTarget(const std::string& tempDir);

struct InstallerStart {
    bool started = false;
    std::string error; // why not, for the user and the log
};

// Starts the installer with an argument vector ("/SILENT" when silent, then
// "/DIR=" and the installation folder). An installer this system cannot run
// (a Windows program) is refused with a clear error.
InstallerStart StartInstaller(const std::string& path, bool silent, const std::string& installDir);

} // namespace qv
