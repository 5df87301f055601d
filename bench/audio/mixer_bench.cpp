// The mixer's cost: N channels playing (with volume, pan and a rate change so
// interpolation runs), mixed one second of audio at a time through the manual
// sink. The counter "core_share" is the share of one core one second of mixing
// takes: well under 0.05 is the aim for 32 channels.
#include "audio/engine/audio_engine.h"
#include "audio/engine/pcm.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace qv::audio;

std::vector<std::byte> sineWav(int frames, int rate)
{
    const std::string header = wavHeader16(rate, 1, static_cast<std::uint32_t>(frames) * 2);
    std::vector<std::byte> out(header.size() + static_cast<std::size_t>(frames) * 2);
    std::memcpy(out.data(), header.data(), header.size());
    for (int i = 0; i < frames; ++i) {
        const auto s = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
        std::memcpy(out.data() + header.size() + static_cast<std::size_t>(i) * 2, &s, 2);
    }
    return out;
}

void BM_MixOneSecond(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    ManualSink* sink = nullptr;
    EngineOptions options;
    options.sinkFactory = [&sink](int, const std::string&) {
        auto s = std::make_unique<ManualSink>();
        sink = s.get();
        return s;
    };
    AudioEngine engine(std::move(options));
    engine.init(-1);
    const auto wav = sineWav(44100 * 2, 44100);
    std::vector<Handle> playing;
    for (int c = 0; c < channels; ++c) {
        const Handle ch = engine.sampleGetChannel(engine.sampleLoadMemory(wav));
        engine.channelSetAttribute(ch, Attribute::Volume, 0.5f);
        engine.channelSetAttribute(ch, Attribute::Pan, c % 2 ? -0.3f : 0.3f);
        engine.channelSetAttribute(ch, Attribute::Freq, 44100.0f * (0.9f + 0.01f * static_cast<float>(c % 20)));
        engine.channelPlay(ch, true);
        playing.push_back(ch);
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (int block = 0; block < 44100 / 512; ++block) {
            auto out = sink->pull(512);
            benchmark::DoNotOptimize(out.data());
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        for (Handle ch : playing)
            engine.channelPlay(ch, true); // keep every channel playing
        state.ResumeTiming();
    }
    const double perSecond = seconds / static_cast<double>(state.iterations());
    state.counters["core_share"] = perSecond;
    state.counters["per_channel_us"] = channels ? perSecond * 1e6 / channels : 0;
}
BENCHMARK(BM_MixOneSecond)->Arg(0)->Arg(1)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMillisecond);

} // namespace
