// Any text as a PascalScript source: parse and build, never crash or hang.
#include "engine/script.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qv::engine::TfsScript script;
    script.addFunction("procedure Print(const s: string);",
                       [](qv::engine::HostCall&) { return qv::engine::Variant(); });
    script.setLines(std::string(reinterpret_cast<const char*>(data), size));
    script.build();
    return 0;
}
