// The self-deleting scratch folder with its paths as QString, for tests that
// build file names the Qt way.
#pragma once

#include "support/scratch_dir.h"

#include <QString>

#include <filesystem>

namespace qv::test {

class QtScratchDir {
public:
    // Private to the user, as a home is: qv tells about a data folder that
    // other users could reach, and a test's home is no such place.
    QtScratchDir() { std::filesystem::permissions(m_dir.path(), std::filesystem::perms::owner_all); }

    QString path() const { return QString::fromStdString(m_dir.str()); }
    QString filePath(const QString& name) const { return path() + "/" + name; }

private:
    ScratchDir m_dir;
};

} // namespace qv::test
