/*
 * Splits a reply into three parts: the file bundle between [INTERF_BEGIN] and [INTERF_END], the
 * descriptor's key=value lines between [CONTS_BEGIN] and [CONTS_END], and every other line joined
 * into the reply. Markers are matched after trimControls; all other lines are kept as they came.
 * UnpackFiles then turns the bundle's "name=count" sections into texts in a TTextManager, and
 * refuses the whole bundle at the first bad header.
 */
#include "scripthost/interfaces/interface_package.h"

#include "core/outside_names.h"
#include "service/request/request_text.h"

#include <charconv>

namespace qv {

namespace {

enum class Mode {
    Outside,
    Bundle,
    Descriptor
};

template <typename Int>
Int toNumber(std::string_view text)
{
    Int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12x", "" or an out-of-range value give 0, and so does "-5"
    // for an unsigned type.
    return (ec == std::errc() && end == text.data() + text.size()) ? value : Int(0);
}

void readDescriptorLine(std::string_view line, ContentDescriptor& content)
{
    // Splits at the first '=', so "u=a=b" keeps the url "a=b"; lines without '=' and unknown keys
    // are ignored.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return;
    const auto key = line.substr(0, eq);
    const auto value = line.substr(eq + 1);
    if (key == "h")
        content.hash = value;
    else if (key == "u")
        content.url = value;
    else if (key == "m")
        content.stamp = value;
    else if (key == "s")
        content.size = toNumber<std::uint32_t>(value); // a bad size is no content
    else if (key == "c")
        content.count = toNumber<std::int32_t>(value);
}

} // namespace

void ContentDescriptor::reset()
{
    url.clear();
    size = 0;
    count = 0;
    stamp.clear();
}

ParsedPackage ParsePackageText(std::string_view text, ContentDescriptor& content)
{
    // Only "h" survives the reset, so a reply without a descriptor leaves the content incomplete.
    content.reset();
    ParsedPackage package;
    // The reply lines go straight into the reply: a reply of millions of short
    // lines must not become millions of strings first.
    CrLfJoiner reply;
    Mode mode = Mode::Outside;
    forEachLine(text, [&](std::string_view line) {
        const auto marker = trimControls(line);
        // A second [INTERF_BEGIN] clears the bundle, so only the last block is kept.
        if (marker == "[INTERF_BEGIN]") {
            package.bundle.clear();
            package.found = true;
            mode = Mode::Bundle;
        } else if (marker == "[INTERF_END]" || marker == "[CONTS_END]") {
            mode = Mode::Outside;
        } else if (marker == "[CONTS_BEGIN]") {
            mode = Mode::Descriptor;
        } else if (mode == Mode::Bundle) {
            package.bundle.emplace_back(line);
        } else if (mode == Mode::Descriptor) {
            readDescriptorLine(line, content);
        } else {
            // Lines outside both blocks go into the reply, including those after an end marker;
            // marker lines never do.
            reply.add(line);
        }
    });
    package.reply = std::move(reply.text);
    return package;
}

std::string UnpackFiles(const std::vector<std::string>& bundle, TTextManager& texts)
{
    texts.Clear();
    std::size_t i = 0;
    // Each header is followed by its lines: {"a=2","x","y","b=0"} gives "a" the lines x and y, and
    // "b" none.
    while (i < bundle.size()) {
        const std::string& header = bundle[i++];
        const auto eq = header.find('=');
        // A line with no '=', an empty name or an empty count is passed over, not refused.
        if (eq == std::string::npos || eq == 0 || eq + 1 == header.size())
            continue;
        const std::string_view name = std::string_view(header).substr(0, eq);
        const std::string_view countText = std::string_view(header).substr(eq + 1);
        std::size_t count = 0;
        const auto [end, ec] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
        std::string error;
        if (ec != std::errc() || end != countText.data() + countText.size())
            error = "the line count of \"" + std::string(name) + "\" is not a number";
        else if (count > bundle.size() - i)
            error = "\"" + std::string(name) + "\" claims more lines than the package holds";
        else if (!isPlainName(TTextManager::normalName(name)))
            error = "the file name \"" + std::string(name) + "\" is not allowed";
        if (!error.empty()) {
            // A refusal also drops the files already taken, so texts end up empty.
            texts.Clear();
            return error;
        }
        TextLines& lines = texts.Get(name);
        // assign replaces whatever lines the returned text held, so a repeated name keeps its last
        // section.
        lines.assign(bundle.begin() + static_cast<std::ptrdiff_t>(i),
                     bundle.begin() + static_cast<std::ptrdiff_t>(i + count));
        i += count;
    }
    return {};
}

} // namespace qv
