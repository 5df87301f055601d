// Any bytes as a compiled form: load and build, never crash.
#include "engine/script.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qv::engine::TfsScript script;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    script.loadCompiled(in);
    return 0;
}
