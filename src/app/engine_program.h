// An interface's engine program: the script engine behind the interface's
// program seam.
#pragma once

#include "scripthost/interface_seams.h"

#include <memory>

namespace qv {

std::unique_ptr<IScriptProgram> MakeEngineProgram();

} // namespace qv
