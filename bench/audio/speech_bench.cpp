// The delay from a Speak call on the main thread to the text reaching the back
// end on the speech thread (the aim is well under 5 ms).
#include "audio/screenreader.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

class Probe : public qv::speech::ReaderProbe {
public:
    bool readerRunning() override { return true; }
};

// Notes when each text arrived.
class Stamping : public qv::speech::SpeechBackend {
public:
    explicit Stamping(std::atomic<std::int64_t>& arrived)
        : m_arrived(arrived)
    { }
    void speak(const std::string&) override { m_arrived.store(Clock::now().time_since_epoch().count()); }
    void cancel() override { }

private:
    std::atomic<std::int64_t>& m_arrived;
};

void BM_SpeakHandOver(benchmark::State& state)
{
    std::atomic<std::int64_t> arrived{0};
    qv::ScreenReaderParts parts;
    parts.makeReaderBackend = [&arrived] { return std::make_unique<Stamping>(arrived); };
    parts.probe = std::make_unique<Probe>();
    qv::ScreenReader reader(std::move(parts));
    reader.SetSpeechMode(1);
    reader.waitIdle();
    double total = 0;
    double worst = 0;
    for (auto _ : state) {
        arrived = 0;
        const auto start = Clock::now();
        reader.Speak("The table is ready", true);
        while (arrived.load() == 0) { }
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::duration(arrived.load()) - start.time_since_epoch())
                .count();
        total += ms;
        worst = std::max(worst, ms);
    }
    state.counters["handover_ms"] = total / static_cast<double>(state.iterations());
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_SpeakHandOver)->Unit(benchmark::kMicrosecond);

} // namespace
