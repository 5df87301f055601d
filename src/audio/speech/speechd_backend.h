// Speech through speech-dispatcher (libspeechd): the screen-reader modes.
#pragma once

#include "audio/speech/speech_backend.h"
#include "core/clock.h"

#include <memory>
#include <string>

namespace qv::speech {

// socketPath empty = the user's default speech-dispatcher (started when needed).
// Without a daemon, a new connection is tried at most every two seconds of clock.
std::unique_ptr<SpeechBackend> makeSpeechdBackend(std::string socketPath = {},
                                                  const SteadyClock& clock = SteadyClock::system());

// The accessibility bus's "ScreenReaderEnabled" (Orca sets it while it runs),
// asked at most every two seconds.
std::unique_ptr<ReaderProbe> makeAccessibilityBusProbe(const SteadyClock& clock = SteadyClock::system());

} // namespace qv::speech
