/*
 * Reads an optional first-line "#language" directive, picks the dialect it names or else
 * defaultDialect, and runs that dialect's parser over the rest of the text. An empty dialect falls
 * back to PascalScript. JScript and C++Script share one parser that is told its flavor. A
 * SyntaxError from any parser is rethrown as a ScriptError with the same message and position.
 */
#include "engine/front/front_end.h"

#include "engine/front/basic_parser.h"
#include "engine/front/c_parser.h"
#include "engine/front/lexer.h"
#include "engine/front/pascal_parser.h"

namespace qv::engine {

NodePtr parseSource(std::string_view text, std::string_view defaultDialect)
{
    std::string dialect(defaultDialect);
    std::int32_t firstLine = 1;
    constexpr std::string_view kLanguage = "#language";
    if (text.size() >= kLanguage.size() && equalsNoCase(text.substr(0, kLanguage.size()), kLanguage)) {
        std::size_t end = text.find_first_of("\r\n");
        // The text after the directive word, up to the line end: "#language JScript\r\n" gives "
        // JScript", which is trimmed of spaces and tabs to "JScript" below.
        std::string_view line =
            text.substr(kLanguage.size(), end == std::string_view::npos ? text.npos : end - kLanguage.size());
        std::size_t b = line.find_first_not_of(" \t");
        std::size_t e = line.find_last_not_of(" \t");
        // A directive line holding only blanks gives an empty dialect, which selects PascalScript
        // below.
        dialect = b == std::string_view::npos ? std::string() : std::string(line.substr(b, e - b + 1));
        // Blank out the line instead of cutting it, so positions stay those of the file.
        if (end == std::string_view::npos) {
            text = {};
        } else {
            std::size_t next = end + 1;
            if (text[end] == '\r' && next < text.size() && text[next] == '\n')
                ++next;
            text = text.substr(next);
            firstLine = 2;
        }
    }
    try {
        if (equalsNoCase(dialect, "PascalScript") || dialect.empty())
            return PascalParser(text, firstLine).parseUnit();
        if (equalsNoCase(dialect, "JScript"))
            return CParser(text, firstLine, CFlavor::JScript).parseUnit();
        if (equalsNoCase(dialect, "C++Script"))
            return CParser(text, firstLine, CFlavor::CppScript).parseUnit();
        if (equalsNoCase(dialect, "BasicScript"))
            return BasicParser(text, firstLine).parseUnit();
    } catch (const SyntaxError& e) {
        throw ScriptError(e.what(), "", e.pos);
    }
    // Reached only when no dialect name matched, case-insensitively; the position points at the
    // directive's line.
    throw ScriptError("Unknown script dialect '" + dialect + "'", "", SourcePos{1, 1});
}

} // namespace qv::engine
