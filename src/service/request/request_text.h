// The texts of the request channel: the request a script sends, the envelope it
// travels in, the header lines at the top of a reply and the unwrapping of a
// push. Pure functions over strings; packing and I/O are the caller's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr char CR = '\r';
inline constexpr std::string_view CRLF = "\r\n";

// Removes leading and trailing blanks and control characters (every byte up to
// and including the space).
std::string_view trimControls(std::string_view text);

// The hash line of a "get": the trimmed content hash (or "*" when there is none)
// and, when extra is neither empty nor "*", "#" and extra.
std::string hashLine(std::optional<std::string_view> hashFileText, std::string_view extra);

// Module, version line, action, the hash line for the exact action "get", and
// the parameters; CR between lines and none after the last.
std::string composeRequestText(std::string_view module, std::string_view action,
                               std::optional<std::string_view> hashLineText, const std::vector<std::string>& params);

// Language, CR, kind, CR, request text; every LF turned into CR; trimmed. The
// result is what gets packed and sent.
std::string buildEnvelope(std::string_view language, std::string_view kind, std::string_view requestText);

// A push, unpacked: every "[%u13%]" becomes CR and the whole is trimmed.
std::string unwrapPush(std::string_view unpacked);

// Calls visit with each line of text, split at CR LF, CR or LF; a line break at
// the very end starts no further line. Walks the text without copying it, so
// replies of millions of short lines cost no allocation per line.
template <typename Visit>
void forEachLine(std::string_view text, Visit&& visit)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        visit(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        visit(text.substr(start));
}

// Gathers lines into one text with CR LF between them (none after the last).
struct CrLfJoiner {
    std::string text;
    bool any = false;
    void add(std::string_view line)
    {
        if (any)
            text.append(CRLF);
        text.append(line);
        any = true;
    }
};

// Splits as forEachLine does.
std::vector<std::string> splitLines(std::string_view text);

// The folder name of a module's content: every "/" replaced by "_".
std::string contentFolderName(std::string_view module);

} // namespace qv
