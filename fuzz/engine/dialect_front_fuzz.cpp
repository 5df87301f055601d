// Any text as a JScript, C++Script or BasicScript source (the first byte picks
// the dialect): parse and build, never crash or hang.
#include "engine/script.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kDialects[] = {"JScript", "C++Script", "BasicScript"};
    qv::engine::TfsScript script;
    script.setSyntaxType(kDialects[data[0] % 3]);
    script.addFunction("procedure Print(const s: string);",
                       [](qv::engine::HostCall&) { return qv::engine::Variant(); });
    script.setLines(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    script.build();
    return 0;
}
