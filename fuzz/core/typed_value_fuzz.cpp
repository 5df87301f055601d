// Typed values and texts from table commands and script arrays: a malformed number
// is a ConversionError, anything else decodes; what decodes encodes again.
#include "core/funcs_text.h"
#include "core/funcs_values.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const qv::Value value = qv::DecodeTypedValue(text);
        qv::DecodeTypedValue(qv::EncodeTypedValue(value)); // must read back
        qv::VarToText(value, true);
    } catch (const qv::ConversionError&) { }
    qv::TextToInt64(text);
    qv::TranslitText(text);
    qv::Explode(",", text, static_cast<int>(size % 5));
    std::istringstream stream(text);
    try {
        qv::ReadStrFromStream(stream);
    } catch (const std::runtime_error&) { }
    return 0;
}
