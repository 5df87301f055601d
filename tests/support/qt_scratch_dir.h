// The self-deleting scratch folder with its paths as QString, for tests that
// build file names the Qt way.
#pragma once

#include "support/scratch_dir.h"

#include <QString>

namespace qv::test {

class QtScratchDir {
public:
    QString path() const { return QString::fromStdString(m_dir.str()); }
    QString filePath(const QString& name) const { return path() + "/" + name; }

private:
    ScratchDir m_dir;
};

} // namespace qv::test
