// Feeds arbitrary bytes to the tag parser, writes every element back and parses
// that again: no crash, no leak, and what we write must read back the same.
#include "service/xmpp/xmltag.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    qv::TXMLTagParser parser;
    parser.ParseString(text, "stream:stream");
    while (auto tag = parser.PopTag()) {
        if (tag->Name() == "stream:stream")
            continue; // written back it would be a whole (empty) element, not an opening tag
        const std::string written = tag->GetXML();
        qv::TXMLTagParser again;
        if (again.ParseString(written, "") != qv::TXMLTagParser::Outcome::Ok)
            std::abort();
        auto reread = again.PopTag();
        if (!reread || reread->GetXML() != written)
            std::abort();
    }
    return 0;
}
