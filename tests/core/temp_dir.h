// A scratch folder addressed by plain text paths.
#pragma once

#include "scratch_dir.h"

#include <string>

namespace qv::test {

class TempDir {
public:
    // The folder, without a trailing "/".
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    ScratchDir m_dir;
    std::string m_path = m_dir.str();
};

} // namespace qv::test
