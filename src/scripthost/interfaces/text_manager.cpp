/*
 * Texts are kept as line lists in a vector of name and lines pairs, searched one by one under a
 * normalized name (controls trimmed, ASCII lower-cased). Get adds an empty entry on a miss, while
 * find, Exists and text never add one. ReadLngStrings turns "name=value" lines into name and value
 * pairs, with names normalized the same way.
 */
#include "scripthost/interfaces/text_manager.h"

#include "service/request/request_text.h"

#include <algorithm>
#include <cctype>

namespace qv {

std::string TTextManager::normalName(std::string_view name)
{
    std::string n(trimControls(name));
    // The unsigned char cast keeps tolower defined for bytes above 127; " Rules.TXT" and
    // "rules.txt" give one key.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return n;
}

const TextLines* TTextManager::find(std::string_view name) const
{
    const std::string key = normalName(name);
    for (const auto& [fileName, lines] : Files) {
        if (fileName == key)
            return lines.get();
    }
    return nullptr;
}

TextLines& TTextManager::Get(std::string_view name)
{
    const std::string key = normalName(name);
    for (auto& [fileName, lines] : Files) {
        if (fileName == key)
            return *lines;
    }
    // Each line list sits behind a unique_ptr, so a reference from Get stays valid when the vector
    // grows.
    Files.emplace_back(key, std::make_unique<TextLines>());
    return *Files.back().second;
}

bool TTextManager::Exists(std::string_view name) const
{
    return find(name) != nullptr;
}

std::string TTextManager::text(std::string_view name) const
{
    std::string out;
    if (const TextLines* lines = find(name)) {
        for (const auto& line : *lines)
            out.append(line).append(CRLF);
    }
    return out;
}

std::map<std::string, std::string, std::less<>> TTextManager::copyTexts() const
{
    std::map<std::string, std::string, std::less<>> texts;
    // The stored names are already normalized, so text() finds each of them again, and Get never
    // stores the same key twice.
    for (const auto& [name, lines] : Files)
        texts.emplace(name, text(name));
    return texts;
}

std::vector<LngString> ReadLngStrings(TextLines& lng)
{
    std::vector<LngString> strings;
    // The lines are rewritten in place: everything from the first "//" on is cut, also inside a
    // value.
    for (std::string& line : lng) {
        const auto comment = line.find("//");
        if (comment != std::string::npos)
            line = std::string(trimControls(std::string_view(line).substr(0, comment)));
        const auto eq = line.find('=');
        // Lines without "=" or with nothing before it are skipped; "Hello=Hi // x" gives the name
        // "hello" and the value "Hi".
        if (eq == std::string::npos || eq == 0)
            continue;
        LngString s{TTextManager::normalName(std::string_view(line).substr(0, eq)),
                    std::string(trimControls(std::string_view(line).substr(eq + 1)))};
        if (!s.name.empty() && !s.value.empty())
            strings.push_back(std::move(s));
    }
    return strings;
}

} // namespace qv
