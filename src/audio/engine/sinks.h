// Where the mixer's output goes. A sink drives Mixer::render() from its own
// thread (SDL's audio thread, the null sink's pacing thread) or, for tests, from
// the thread that pulls it.
#pragma once

#include "audio/engine/mixer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv::audio {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // Starts feeding the device from the mixer; false when the device cannot be had.
    virtual bool start(Mixer& mixer) = 0;
    // Stops; after it returns the sink never calls the mixer again.
    virtual void stop() = 0;
    // Main thread, after commands were posted to the mixer; play: one of them
    // starts a sound (or a fed stream has more to say). A sink that closes its
    // device at rest opens it again here.
    virtual void commandsPosted(bool /*play*/) { }
    // On a thread that started, readied or stopped the sink, as that thread
    // ends: lets go of what the library keeps for the thread.
    virtual void threadEnding() { }
};

// "No sound": nothing is heard but playback advances in real time, so sounds end.
std::unique_ptr<AudioSink> makeNullSink();

class SdlAudio;

// An SDL output device; an empty name is SDL's default device. Starting it
// starts SDL's audio when nothing has yet.
std::unique_ptr<AudioSink> makeSdlSink(std::string deviceName, SdlAudio& sdl);

// Keeps the inner sink's device open only while the mixer has something to
// play and for `grace` after the last sound ended, so a program at rest neither
// wakes for silence nor holds the sound device. The first start opens the
// device once to learn that it can be had.
std::unique_ptr<AudioSink> makeIdleSink(std::unique_ptr<AudioSink> inner,
                                        std::chrono::milliseconds grace = std::chrono::seconds(2));

// The same without the first start's try: the device is first opened for the
// first sound, on the sink's thread. When it
// cannot be opened then, `fallback` (the null sink) plays that sound instead,
// so nothing waits for a sound that never ends; the next sound after rest
// tries the device again.
std::unique_ptr<AudioSink> makeLazyIdleSink(std::unique_ptr<AudioSink> inner, std::unique_ptr<AudioSink> fallback,
                                            std::chrono::milliseconds grace = std::chrono::seconds(2));

// For tests and benchmarks: the caller pulls the output frame by frame.
class ManualSink : public AudioSink {
public:
    bool start(Mixer& mixer) override
    {
        m_mixer = &mixer;
        return true;
    }
    void stop() override { m_mixer = nullptr; }
    bool running() const { return m_mixer != nullptr; }

    // Renders frames stereo frames; empty when the sink is not running.
    std::vector<float> pull(std::size_t frames)
    {
        std::vector<float> out(frames * MixerOutputChannels);
        if (!m_mixer)
            return {};
        m_mixer->render(out.data(), frames);
        return out;
    }

private:
    Mixer* m_mixer = nullptr;
};

// Makes the sink for an output device number (-1 default, 0 no sound, n the
// n-th device). The engine's default opens SDL devices; tests pass their own.
using SinkFactory = std::function<std::unique_ptr<AudioSink>(int device, const std::string& deviceName)>;

} // namespace qv::audio
