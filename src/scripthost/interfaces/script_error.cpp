/*
 * The logged report and the spoken sentence are built from the same four parts, and where() gives
 * both the "place: unit" text.
 */
#include "scripthost/interfaces/script_error.h"

#include "service/request/request_text.h"

namespace qv {

namespace {

std::string where(std::string_view place, std::string_view unit)
{
    // With place "Compile" and an empty unit the text is "Compile: Main Unit"; an empty place
    // leaves only the unit.
    std::string text(trimControls(unit));
    if (text.empty())
        text = "Main Unit";
    if (!place.empty())
        text = std::string(place) + ": " + text;
    return text;
}

// One line for the voice: line breaks and other control characters become blanks.
std::string oneLine(std::string_view text)
{
    std::string line;
    for (char c : trimControls(text)) {
        // A run of control characters becomes a single blank, and the text never begins with one.
        const bool control = static_cast<unsigned char>(c) < 32;
        if (!control)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    return line;
}

void replaceNext(std::string& text, std::size_t& from, std::string_view with)
{
    const std::size_t at = text.find("%s", from);
    if (at == std::string::npos)
        return;
    text.replace(at, 2, with);
    // The search goes on after the inserted text, so a "%s" inside a message is never filled in.
    from = at + with.size();
}

} // namespace

std::string ScriptErrorReport(std::string_view place, std::string_view unit, std::string_view message,
                              std::string_view position)
{
    std::string report = where(place, unit);
    report.append(1, CR).append(message).append(1, CR).append(position);
    return std::string(trimControls(report));
}

std::string ScriptErrorParts::spoken(std::string_view sentence) const
{
    std::string said = oneLine(message);
    // Trailing dots are cut from the message.
    while (!said.empty() && said.back() == '.')
        said.pop_back();
    std::string at = where(place, unit);
    if (const std::string line = oneLine(position); !line.empty())
        at += ", " + line;
    // With no message, the place is said in both slots.
    if (said.empty())
        said = at;
    std::string text(sentence);
    // A sentence without places for them still leaves nothing unsaid.
    if (text.find("%s") == std::string::npos)
        text += text.empty() ? "%s, %s" : " %s, %s";
    std::size_t from = 0;
    replaceNext(text, from, said);
    replaceNext(text, from, at);
    return text;
}

} // namespace qv
