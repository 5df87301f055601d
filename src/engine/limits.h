#pragma once
/// \file
/// What one program may use. Scripts come from the network: these caps turn
/// runaway recursion, huge strings and arrays (and, when set, endless loops)
/// into script errors.

#include <cstddef>
#include <cstdint>

namespace qv::engine {

struct Limits {
    int maxCallDepth = 1000;
    std::size_t maxStackBytes = std::size_t{3} << 20;  // of native stack used by nested script calls
    std::size_t maxStringBytes = std::size_t{64} << 20;
    std::size_t maxArrayItems = std::size_t{1} << 22;
    // Loop iterations and calls one run may make; 0 = no limit. A host that
    // must not hang on a runaway script sets it.
    std::uint64_t maxSteps = 0;
};

}  // namespace qv::engine
