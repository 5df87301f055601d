/*
 * Plays one VoiceClip at a time on the audio engine. It uses the clip's stored bytes when there
 * are any, else it streams the URL into a new download that may fill the clip's memory for later
 * plays. Every failure path and every new play go through stop(), which frees the channel or
 * sample this player made.
 */
#include "games/voice/voice_player.h"

#include "games/voice/voice_clip.h"

#include <span>

namespace qv {

VoicePlayer::VoicePlayer(audio::AudioEngine& engine, std::function<float()> volume)
    : m_engine(engine), m_volume(std::move(volume))
{
}

VoicePlayer::~VoicePlayer() { stop(); }

bool VoicePlayer::playing() const
{
    return m_channel != 0 && m_engine.channelIsActive(m_channel) != audio::ActiveState::Stopped;
}

bool VoicePlayer::play(const std::shared_ptr<VoiceClip>& clip)
{
    if (!clip)
        return false;
    // Playing the clip that is already sounding stops it instead, so the same call toggles.
    if (clip == m_clip && playing()) {
        stop();
        return false;
    }
    stop();
    const std::string& stored = clip->memory();
    Source source = Source::Memory;
    if (stored.empty()) {
        auto download = clip->beginDownload();
        m_channel = m_engine.streamCreateUrl(
            clip->url(), [download](const void* data, std::size_t bytes) { download->append(data, bytes); },
            [download](bool complete) { download->end(complete); });
        // Only a stream channel is freed with streamFree in stop; a memory play is freed through
        // its sample.
        m_stream = m_channel != 0;
        source = Source::Stream;
    } else {
        m_sample = m_engine.sampleLoadMemory(std::as_bytes(std::span(stored.data(), stored.size())));
        m_channel = m_sample ? m_engine.sampleGetChannel(m_sample) : 0;
    }
    if (m_channel == 0) {
        stop();
        return false;
    }
    // The volume is read at each play start; without a volume hook it is 1.0.
    m_engine.channelSetAttribute(m_channel, audio::Attribute::Volume, m_volume ? m_volume() : 1.0f);
    if (!m_engine.channelPlay(m_channel, true)) {
        stop();
        return false;
    }
    m_clip = clip;
    m_lastSource = source;
    return true;
}

void VoicePlayer::stop()
{
    m_clip.reset();
    if (m_channel) {
        m_engine.channelStop(m_channel);
        if (m_stream)
            m_engine.streamFree(m_channel);
    }
    if (m_sample)
        m_engine.sampleFree(m_sample);
    // Zeroed after freeing so that a second stop does not free the same handles again.
    m_channel = m_sample = 0;
    m_stream = false;
}

} // namespace qv
