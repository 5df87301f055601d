// Any text as a PascalScript program, built and run under tight limits:
// whatever the script does, the engine reports errors and never crashes.
#include "engine/script.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qv::engine;
    TfsScript script;
    script.addFunction("procedure Print(const s: string);", [](HostCall&) { return Variant(); });
    script.limits().maxSteps = 20000;
    script.limits().maxStringBytes = 1 << 16;
    script.limits().maxArrayItems = 1 << 12;
    script.limits().maxCallDepth = 200;
    script.setLines(std::string(reinterpret_cast<const char*>(data), size));
    if (script.build())
        script.execute();
    return 0;
}
