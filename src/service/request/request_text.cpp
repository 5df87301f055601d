/*
 * Builds and reads the plain texts of the request channel. composeRequestText lays out module,
 * version line, action, optional hash line and parameters; buildEnvelope puts language and kind in
 * front and turns LF into CR; unwrapPush restores the CRs of a push. The functions keep no state.
 */
#include "service/request/request_text.h"

#include "core/glob.h"

namespace qv {

std::string_view trimControls(std::string_view text)
{
    // Bytes are compared as unsigned, so bytes above 127 are kept; as signed char they would be
    // negative and be trimmed.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

std::string hashLine(std::optional<std::string_view> hashFileText, std::string_view extra)
{
    std::string line;
    if (hashFileText)
        line = trimControls(*hashFileText);
    // An absent or all-blank hash text reads as "*". Example: hashLine("  ab12\n", "x") gives
    // "ab12#x", and hashLine(nullopt, "*") gives "*".
    if (line.empty())
        line = "*";
    if (!extra.empty() && extra != "*") {
        line += '#';
        line += extra;
    }
    return line;
}

std::string composeRequestText(std::string_view module, std::string_view action,
                               std::optional<std::string_view> hashLineText, const std::vector<std::string>& params)
{
    std::string text;
    text.append(module).append(1, CR);
    text.append(AppVersion).append(".").append(AppPlatform).append(AppChannel).append(1, CR);
    text.append(action).append(1, CR);
    // Only the exact action "get" carries a hash line. When no hash line is given, it is "*".
    if (action == "get")
        text.append(hashLineText.value_or("*")).append(1, CR);
    // With params {"a","b"} the text ends "...\ra\rb". With no params it ends in a CR, which
    // buildEnvelope trims.
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (i > 0)
            text += CR;
        text += params[i];
    }
    return text;
}

std::string buildEnvelope(std::string_view language, std::string_view kind, std::string_view requestText)
{
    std::string envelope;
    envelope.reserve(language.size() + kind.size() + requestText.size() + 2);
    envelope.append(language).append(1, CR).append(kind).append(1, CR).append(requestText);
    // This runs after joining, so a CR LF inside a parameter becomes two CRs.
    for (char& c : envelope) {
        if (c == '\n')
            c = CR;
    }
    return std::string(trimControls(envelope));
}

std::string unwrapPush(std::string_view unpacked)
{
    static constexpr std::string_view marker = "[%u13%]";
    std::string text;
    text.reserve(unpacked.size());
    while (true) {
        const auto at = unpacked.find(marker);
        // When no marker is left, at is npos, so substr appends the whole rest.
        text.append(unpacked.substr(0, at));
        if (at == std::string_view::npos)
            break;
        text += CR;
        unpacked.remove_prefix(at + marker.size());
    }
    return std::string(trimControls(text));
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    forEachLine(text, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string contentFolderName(std::string_view module)
{
    std::string name(module);
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    return name;
}

} // namespace qv
