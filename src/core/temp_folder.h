// The program's temporary folder: private to the user and the instance, and
// removed at the end only by the last process that uses it.
#pragma once

#include "core/files.h"

#include <string>

namespace qv {

// What a named instance adds to its temporary folder's name: "" for the
// default instance, else "-" and the name with every character that is not a
// letter, digit, ".", "_" or "-" written as "%XX" (a long name is replaced by
// its hash), so that it stays one path element.
std::string InstanceFolderSuffix(const std::string& instance);

// The temporary folder's name inside the system temporary folder: the data
// folder's name, the user's id and the instance's suffix.
std::string TempFolderName(const std::string& instance);

// This process's use of the temporary folder: a shared lock on the folder held
// while the program runs. Two processes of one instance name (possible when the
// single-instance check could not be made) hold it together, and only the last
// one to end removes it.
class TTempFolderUse {
public:
    TTempFolderUse() = default;

    // Makes `path` a private folder (mode 0700, a real folder owned by the
    // user) and starts using it. `problem()` says why when that fails.
    static TTempFolderUse Take(const std::string& path);

    const std::string& path() const { return m_path; }
    bool inUse() const { return m_folder.isOpen(); }
    const std::string& problem() const { return m_problem; }
    // Adds what went wrong before this folder was chosen.
    void addProblem(const std::string& earlier)
    {
        m_problem = m_problem.empty() ? earlier : earlier + "; " + m_problem;
    }

    // Ends the use; removes the folder unless another process still uses it.
    // True when the folder was removed.
    bool EndAndRemove();

private:
    std::string m_path;
    TFileHandle m_folder;
    std::string m_problem;
};

} // namespace qv
