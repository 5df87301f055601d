// Plays a chat's voice messages, one at a time: a message not stored yet is
// streamed from its address while its bytes are kept; a stored one plays from
// memory. A second play of the message now playing stops it. Main thread only.
#pragma once

#include "audio/engine/audio_engine.h"

#include <functional>
#include <memory>

namespace qv {

class VoiceClip;

class VoicePlayer {
public:
    enum class Source { None, Memory, Stream };

    // volume: the playback volume in force (0..1, passed on unchanged).
    VoicePlayer(audio::AudioEngine& engine, std::function<float()> volume);
    ~VoicePlayer();
    VoicePlayer(const VoicePlayer&) = delete;
    VoicePlayer& operator=(const VoicePlayer&) = delete;

    // True when playback started.
    bool play(const std::shared_ptr<VoiceClip>& clip);
    void stop();
    // A channel plays (or waits for its stream's bytes).
    bool playing() const;
    const VoiceClip* current() const { return m_clip.get(); }
    // Where the last play that started took its sound from.
    Source lastSource() const { return m_lastSource; }

private:
    audio::AudioEngine& m_engine;
    std::function<float()> m_volume;
    std::shared_ptr<VoiceClip> m_clip;
    audio::Handle m_channel = 0;
    audio::Handle m_sample = 0;
    bool m_stream = false;
    Source m_lastSource = Source::None;
};

} // namespace qv
