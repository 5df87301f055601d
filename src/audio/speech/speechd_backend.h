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

// Whether a speech-dispatcher accepts a connection on the user's address now
// ($SPEECHD_ADDRESS or its default socket). Never starts one.
bool SpeechDispatcherAnswers();

} // namespace qv::speech
