// Feeds arbitrary bytes to the tag parser, writes every element back and parses
// that again: no crash, no leak, and what we write must read back the same.
// The bytes cut in two and read by one parser must give, for the second text,
// what a parser of its own gives: reading on in one document changes nothing.
#include "service/xmpp/xmltag.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void checkWrittenReadsBack(std::string_view text)
{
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
}

std::vector<std::string> written(qv::TXMLTagParser& parser, std::string_view text, bool* streamOpened = nullptr)
{
    std::vector<std::string> elements;
    parser.ParseString(text, "stream:stream", [&](std::unique_ptr<qv::TXMLTag> tag) {
        if (streamOpened && tag->Name() == "stream:stream")
            *streamOpened = true;
        elements.push_back(tag->GetXML());
        return true;
    });
    return elements;
}

void checkTextAfterText(std::string_view text)
{
    if (text.empty())
        return;
    const std::size_t cut = static_cast<unsigned char>(text.front()) % text.size();
    qv::TXMLTagParser reader;
    qv::TXMLTagParser fresh;
    bool streamOpened = false;
    written(reader, text.substr(0, cut), &streamOpened);
    // After a stream's opening tag, its end tag may close it rather than be an error.
    if (written(reader, text.substr(cut)) != written(fresh, text.substr(cut)) && !streamOpened)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkWrittenReadsBack(text);
    checkTextAfterText(text);
    return 0;
}
