// Our own float mixer. The main thread posts commands; whichever thread drives
// the output (SDL's audio thread, the null sink's thread, a test pulling frames)
// calls render(), which drains the commands and mixes every playing voice into
// interleaved stereo float. render() never allocates, locks, logs or decodes.
#pragma once

#include "audio/engine/pcm.h"
#include "audio/engine/spsc_queue.h"
#include "audio/engine/stream_ring.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace qv::audio {

inline constexpr int MixerVoices = 1024;
inline constexpr int MixerOutputChannels = 2;

struct MixerCommand {
    enum class Op : std::uint8_t {
        Attach,
        Detach,
        Play,
        Pause,
        Stop,
        Volume,
        Pan,
        Freq
    };
    Op op = Op::Stop;
    std::uint16_t voice = 0;
    bool restart = false;
    std::uint32_t serial = 0;   // Play: identifies this start for the end report
    float value = 0;            // Volume, Pan, Freq
    const Pcm* pcm = nullptr;   // Attach: a sample's data
    StreamRing* ring = nullptr; // Attach: a stream's ring
    // Attach: a stream whose producer wakes the output when it has more, so
    // the stream waiting for data does not keep the output busy.
    bool idleWhenStarved = false;
};

class Mixer {
public:
    explicit Mixer(int outputRate);

    int outputRate() const { return m_outputRate; }

    // Main thread. False when the queue is full (the output is stuck).
    bool post(const MixerCommand& command);
    // Main thread: commands posted so far, and how many the mixer has taken.
    std::uint64_t posted() const { return m_posted; }
    std::uint64_t processed() const { return m_processed.load(std::memory_order_acquire); }

    // The serial of the last Play of this voice that ran to its end.
    std::uint32_t endedSerial(int voice) const { return m_shared[voice].endedSerial.load(std::memory_order_acquire); }
    // A stream voice that waits for data.
    bool stalled(int voice) const { return m_shared[voice].stalled.load(std::memory_order_acquire); }
    // Any thread: the last render had a voice with something to play.
    bool busy() const { return m_busy.load(std::memory_order_acquire); }

    // Output thread: mixes frames stereo frames into out.
    void render(float* out, std::size_t frames);

private:
    struct Voice {
        const Pcm* pcm = nullptr;
        StreamRing* ring = nullptr;
        double position = 0; // in source frames (samples)
        float freq = 0;      // source frames per second; 0 = the source's own rate
        float volume = 1;
        float pan = 0;
        bool playing = false;
        bool idleWhenStarved = false;
        std::uint32_t serial = 0;
        // Streams: the two frames around the read position.
        std::array<float, 2> current{};
        std::array<float, 2> next{};
        bool primed = false;
        bool hasNext = false;
    };
    struct SharedVoice {
        std::atomic<std::uint32_t> endedSerial{0};
        std::atomic<bool> stalled{false};
    };

    void apply(const MixerCommand& c);
    void mixSample(Voice& v, int index, float* out, std::size_t frames);
    void mixStream(Voice& v, int index, float* out, std::size_t frames);
    void end(Voice& v, int index);

    int m_outputRate;
    SpscQueue<MixerCommand> m_queue;
    std::uint64_t m_posted = 0;
    std::atomic<std::uint64_t> m_processed{0};
    std::atomic<bool> m_busy{false};
    std::unique_ptr<Voice[]> m_voices;
    std::unique_ptr<SharedVoice[]> m_shared;
};

} // namespace qv::audio
