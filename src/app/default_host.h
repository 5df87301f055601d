// A main-window host of plain defaults: English texts for the window's own
// captions, no sounds, no speech, no connection. It stands in until the
// language, audio and request subsystems are wired into the window.
#pragma once

#include "app/lmain.h"

#include <memory>

namespace qv {

std::unique_ptr<MainFormHost> MakeDefaultMainFormHost();

} // namespace qv
