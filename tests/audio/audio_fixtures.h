// Shared helpers of the audio tests: an engine on a manual sink, and synthetic
// sounds written to memory or disk.
#pragma once

#include "audio/engine/audio_engine.h"
#include "audio/engine/pcm.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace qv::audio::test {

// An engine whose output the test pulls frame by frame.
struct ManualEngine {
    ManualSink* sink = nullptr;
    std::unique_ptr<AudioEngine> engine;

    explicit ManualEngine(int rate = 44100)
    {
        EngineOptions options;
        options.outputRate = rate;
        options.sinkFactory = [this](int, const std::string&) {
            auto s = std::make_unique<ManualSink>();
            sink = s.get();
            return s;
        };
        engine = std::make_unique<AudioEngine>(std::move(options));
        engine->init(-1);
    }
    std::vector<float> pull(std::size_t frames) { return sink->pull(frames); }
};

// A 16-bit PCM WAV image of the given samples (mono unless channels says otherwise).
inline std::vector<std::byte> wavBytes(const std::vector<std::int16_t>& samples, int rate, int channels = 1)
{
    const std::string header = wavHeader16(rate, channels, static_cast<std::uint32_t>(samples.size() * 2));
    std::vector<std::byte> out(header.size() + samples.size() * 2);
    std::memcpy(out.data(), header.data(), header.size());
    std::memcpy(out.data() + header.size(), samples.data(), samples.size() * 2); // little-endian host
    return out;
}

// n samples of constant value (a DC level is easy to check after mixing).
inline std::vector<std::int16_t> constant(std::size_t n, std::int16_t value)
{
    return std::vector<std::int16_t>(n, value);
}

// A ramp 0, 1, 2 ... scaled so sample k is k * step.
inline std::vector<std::int16_t> ramp(std::size_t n, std::int16_t step)
{
    std::vector<std::int16_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::int16_t>(static_cast<int>(i) * step);
    return v;
}

} // namespace qv::audio::test
