// The request channel's texts for a 100 KB request body: composing the request
// text and its envelope, packing it for the wire and unpacking it back.
#include "core/packing.h"
#include "service/request_text.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Lines of mixed words, as a long message or a list a script sends.
std::string body100K()
{
    std::string text;
    for (int i = 0; text.size() < 100 * 1024; ++i)
        text += "line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog " + std::to_string(i * 7919 % 1000) + "\r\n";
    text.resize(100 * 1024);
    return text;
}

void bytes(benchmark::State& state, std::size_t size)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void BM_BuildRequest100K(benchmark::State& state)
{
    const std::vector<std::string> params{body100K()};
    for (auto _ : state) {
        const std::string text = qv::composeRequestText("dlgs/messages", "send", std::nullopt, params);
        const std::string envelope = qv::buildEnvelope("en", "interf", text);
        benchmark::DoNotOptimize(envelope.data());
    }
    bytes(state, params[0].size());
}

void BM_PackText100K(benchmark::State& state)
{
    const std::string text = body100K();
    for (auto _ : state) {
        const std::string packed = qv::PackText(text);
        benchmark::DoNotOptimize(packed.data());
    }
    bytes(state, text.size());
}

void BM_UnpackText100K(benchmark::State& state)
{
    const std::string text = body100K();
    const std::string packed = qv::PackText(text);
    for (auto _ : state) {
        const std::string unpacked = qv::UnpackText(packed);
        benchmark::DoNotOptimize(unpacked.data());
    }
    bytes(state, text.size());
    state.counters["packed_bytes"] = static_cast<double>(packed.size());
}

} // namespace

BENCHMARK(BM_BuildRequest100K);
BENCHMARK(BM_PackText100K);
BENCHMARK(BM_UnpackText100K);
