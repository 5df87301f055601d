// Whether a screen reader runs, decided from what is there. The accessibility
// bus's "ScreenReaderEnabled" flag is set only by the desktop's own switch:
// Orca started from a terminal, an autostart entry or a bare window manager
// leaves it off. So a known screen reader connected to the accessibility bus
// counts as well, and, for the screen-reader speech modes, a speech-dispatcher
// that answers now.
#pragma once

#include "audio/speech/speech_backend.h"
#include "core/clock.h"

#include <memory>
#include <string>
#include <string_view>

namespace qv::speech {

// Whether a process is a screen reader, by its kernel name ("comm") and its
// first two arguments (a reader run by an interpreter).
bool IsScreenReaderProcess(std::string_view comm, std::string_view argv0, std::string_view argv1);

// The accessibility bus's flag or a screen reader on that bus; both asked at
// most every two seconds. sessionBusAddress empty = the user's session bus.
std::unique_ptr<ReaderProbe> makeAccessibilityBusProbe(const SteadyClock& clock = SteadyClock::system(),
                                                       std::string sessionBusAddress = {});

} // namespace qv::speech
