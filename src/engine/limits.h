#pragma once
/// \file
/// What one program may use. Scripts come from the network: these caps turn
/// runaway recursion, huge strings and arrays and endless loops into script
/// errors. A spent budget (steps, processor time, memory) stops the run: the
/// script cannot catch it.

#include <cstddef>
#include <cstdint>

namespace qv::engine {

class BudgetWatch;

struct Limits {
    int maxCallDepth = 1000;
    std::size_t maxStackBytes = std::size_t{3} << 20; // of native stack used by nested script calls
    std::size_t maxStringBytes = std::size_t{64} << 20;
    std::size_t maxArrayItems = std::size_t{1} << 22;
    // Loop iterations and calls one run (the main block, one event handler, one
    // timer) may make; 0 = no limit. Far above what any interface needs (a busy
    // handler makes thousands), and spent by an endless loop within about a
    // second, so a runaway script stops with an error instead of freezing qv.
    static constexpr std::uint64_t DefaultMaxSteps = 20'000'000;
    std::uint64_t maxSteps = DefaultMaxSteps;
    // Processor time one run may take; 0 = no limit. Catches what steps do
    // not measure well (steps that each take long): the watch ends the run at
    // the first step after the deadline. Without a watch the clock is read
    // every 65,536 steps, so a run of slow steps overruns its deadline.
    static constexpr std::uint32_t DefaultMaxCpuMilliseconds = 2000;
    std::uint32_t maxCpuMilliseconds = DefaultMaxCpuMilliseconds;
    // Not owned: whoever runs the script owns it, and it outlives the runs.
    BudgetWatch* watch = nullptr;
    // What all objects the script made may hold together (string lists, lists);
    // 0 = no limit.
    std::size_t maxObjectBytes = std::size_t{256} << 20;
};

} // namespace qv::engine
