// Speech through speech-dispatcher (libspeechd): the screen-reader modes.
#pragma once

#include "audio/speech/speech_backend.h"

#include <memory>
#include <string>

namespace qv::speech {

// socketPath empty = the user's default speech-dispatcher (started when needed).
std::unique_ptr<SpeechBackend> makeSpeechdBackend(std::string socketPath = {});

// The accessibility bus's "ScreenReaderEnabled" (Orca sets it while it runs),
// asked at most every two seconds.
std::unique_ptr<ReaderProbe> makeAccessibilityBusProbe();

} // namespace qv::speech
