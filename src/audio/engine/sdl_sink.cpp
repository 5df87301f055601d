/*
 * Plays the mixer through an SDL output device. start opens the named device, or the default one,
 * and SDL then pulls float frames at the mixer's rate through a static callback. stop closes the
 * device. Every open and close holds the shared SDL device lock.
 */
#include "audio/engine/sdl_audio.h"
#include "audio/engine/sinks.h"

#include <SDL.h>

namespace qv::audio {

namespace {

class SdlSink : public AudioSink {
public:
    SdlSink(std::string name, SdlAudio& sdl)
        : m_name(std::move(name))
        , m_sdl(sdl)
    { }
    ~SdlSink() override { stop(); }

    bool start(Mixer& mixer) override
    {
        // Closing any device that is still open lets start be called again to reopen without
        // leaving the old device open.
        stop();
        if (!m_sdl.ready())
            return false;
        // Set before the device is unpaused, so the callback never runs without a mixer.
        m_mixer = &mixer;
        SDL_AudioSpec want{};
        want.freq = mixer.outputRate();
        want.format = AUDIO_F32SYS;
        want.channels = MixerOutputChannels;
        want.samples = 512;
        want.callback = &SdlSink::callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // Held until the function returns, so it covers both the open and the unpause.
        std::lock_guard lock(SdlDeviceLock());
        // No changes allowed: SDL converts to whatever the device wants.
        m_device = SDL_OpenAudioDevice(m_name.empty() ? nullptr : m_name.c_str(), 0, &want, &have, 0);
        if (m_device == 0)
            return false;
        // Devices open paused. Passing 0 unpauses, and from then on SDL's thread calls callback.
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    void threadEnding() override { m_sdl.threadEnding(); }

    void stop() override
    {
        if (m_device != 0) {
            std::lock_guard lock(SdlDeviceLock());
            SDL_CloseAudioDevice(m_device);
            m_device = 0;
        }
        m_mixer = nullptr;
    }

private:
    static void callback(void* user, Uint8* stream, int len)
    {
        auto* self = static_cast<SdlSink*>(user);
        // len is in bytes, so with two output channels 4096 bytes is 4096/(4*2) = 512 frames.
        self->m_mixer->render(reinterpret_cast<float*>(stream),
                              static_cast<std::size_t>(len) / (sizeof(float) * MixerOutputChannels));
    }

    std::string m_name;
    SdlAudio& m_sdl;
    Mixer* m_mixer = nullptr;
    SDL_AudioDeviceID m_device = 0;
};

} // namespace

std::unique_ptr<AudioSink> makeSdlSink(std::string deviceName, SdlAudio& sdl)
{
    // The concrete type stays in this file; callers see only AudioSink.
    return std::make_unique<SdlSink>(std::move(deviceName), sdl);
}

} // namespace qv::audio
