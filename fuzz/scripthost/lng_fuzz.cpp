// The "lng" file of an interface package: comments cut, "name=value" pairs
// kept. Every string that comes out has a trimmed, lower-case name without "="
// and a trimmed value, and neither holds a comment.
#include "scripthost/interfaces/text_manager.h"

#include "../fuzz_fields.h"
#include "service/request/request_text.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace qv;
    TextLines lng = splitLines(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const LngString& s : ReadLngStrings(lng)) {
        const bool sound = !s.name.empty() && !s.value.empty() && fuzz::trimmed(s.name) && fuzz::trimmed(s.value)
                           && s.name.find('=') == std::string::npos && s.name.find("//") == std::string::npos
                           && s.value.find("//") == std::string::npos && TTextManager::normalName(s.name) == s.name;
        if (!sound)
            std::abort();
    }
    return 0;
}
