// Applying a received configuration text: the time must grow with the text's
// length, not with its square (a text of many items arrives on the main thread).
#include "core/config_manager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

void BM_ApplyRemoteTextOfManyItems(benchmark::State& state)
{
    qv::TConfigManager manager("game");
    manager.Sections("m__").RegisterRemoteParam("bet", qv::cpInt, std::int32_t{0});
    std::string items;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        items += (i > 0 ? ",{bet," : "{bet,") + std::to_string(i % 1000) + "}";
    const std::string text = "{game,[{m__,[" + items + "]}]}.";
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.Deserialize(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ApplyRemoteTextOfManyItems)->RangeMultiplier(10)->Range(1000, 100000)->Complexity();

} // namespace
