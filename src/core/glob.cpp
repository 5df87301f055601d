#include "core/glob.h"

namespace qv {

TDirs Dirs;

} // namespace qv
