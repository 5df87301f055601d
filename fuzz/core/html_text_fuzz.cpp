// HTML from the service rendered as text: any bytes, no crash, no hang.
#include "core/funcs_system.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qv::HTMLToTXT(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
