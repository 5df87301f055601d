// The self-voiced mode: espeak-ng synthesises into a stream of our own mixer,
// so speech comes out on the chosen output device at the chosen volume.
#pragma once

#include "audio/engine/stream_ring.h"
#include "audio/speech/speech_backend.h"

#include <atomic>
#include <memory>

namespace qv::speech {

// espeak-ng's output rate, known before the stream is made.
inline constexpr int EspeakRate = 22050;

// ring: a mono push stream at EspeakRate; interrupted: set by the speaking
// thread's owner when an interrupting text arrives, so long synthesis stops early.
// Returns nothing when espeak-ng cannot start (no voice data).
std::unique_ptr<SpeechBackend> makeEspeakBackend(std::shared_ptr<audio::StreamRing> ring,
                                                 std::shared_ptr<std::atomic<bool>> interrupted);

} // namespace qv::speech
