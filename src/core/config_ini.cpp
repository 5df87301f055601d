/*
 * Keeps an INI file as sections of lines, each storing its original text and, for key lines, the
 * normalised key and decoded value. Parse builds the sections; Read, Write and Delete find the
 * first section whose normalised name matches; Text joins every stored line with CR LF. Section 0
 * holds the lines before the first header and is never found by name.
 */
#include "core/config_ini.h"

#include "core/config_value.h"
#include "core/funcs_text.h"
#include "core/text_lines.h"

#include <QUtf8StringView>

#include <algorithm>

namespace qv {

namespace {

bool needsQuotes(std::string_view value)
{
    if (value.empty())
        return false;
    // Blanks and controls at either end are quoted because Parse runs values through Trim; a
    // leading quote is quoted so DecodeValue does not take a plain value for a quoted one.
    if (value.front() == '"' || static_cast<unsigned char>(value.front()) <= 32
        || static_cast<unsigned char>(value.back()) <= 32)
        return true;
    return std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Lines of only spaces and tabs are skipped; the first header, comment or key line with a
// non-empty key gives true. Lines with NUL bytes or invalid UTF-8 count as content but never
// qualify, so "\0\0" gives false, while empty or all-blank text gives true.
bool IniDocument::LooksLikeSettings(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    bool content = false;
    for (std::string_view raw : SplitTextLines(text)) {
        // NUL bytes count: a file that a crash filled with them is no empty file.
        if (raw.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        content = true;
        if (raw.find('\0') != std::string_view::npos || !QUtf8StringView(raw).isValidUtf8())
            continue;
        const std::string trimmed = Trim(raw);
        const bool header = trimmed.starts_with('[') && trimmed.find(']') != std::string::npos;
        const bool comment = trimmed.starts_with(';') || trimmed.starts_with('#');
        const std::size_t equals = trimmed.find('=');
        if (header || comment || (equals != std::string::npos && equals > 0))
            return true;
    }
    return !content;
}

std::string IniDocument::EncodeValue(std::string_view value)
{
    if (!needsQuotes(value))
        return std::string(value);
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Other control bytes become \x and two hex digits: byte 7 is written as \x07.
            if (static_cast<unsigned char>(c) < 32) {
                out += "\\x";
                out += Hex[(c >> 4) & 0xF];
                out += Hex[c & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string IniDocument::DecodeValue(std::string_view text)
{
    // Only text wrapped in double quotes at both ends is unescaped; anything else, a lone quote
    // included, comes back unchanged.
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return std::string(text);
    const std::string_view inner = text.substr(1, text.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        // A backslash that ends the quoted text has nothing to escape and is kept.
        if (c != '\\' || i + 1 == inner.size()) {
            out += c;
            continue;
        }
        const char next = inner[++i];
        switch (next) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case '\\':
            out += '\\';
            break;
        case '"':
            out += '"';
            break;
        case 'x':
            // i points at the x, so i + 2 < size keeps both digit reads inside inner; a short or
            // invalid sequence keeps the backslash and x as written.
            if (i + 2 < inner.size() && hexDigit(inner[i + 1]) >= 0 && hexDigit(inner[i + 2]) >= 0) {
                out += static_cast<char>(hexDigit(inner[i + 1]) * 16 + hexDigit(inner[i + 2]));
                i += 2;
                break;
            }
            [[fallthrough]];
        default: // not one of ours: kept as written
            out += '\\';
            out += next;
        }
    }
    return out;
}

IniDocument::IniDocument()
{
    m_sections.push_back({}); // the lines before the first section header
}

IniDocument IniDocument::Parse(std::string_view text)
{
    IniDocument document;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    for (std::string_view raw : SplitTextLines(text)) {
        const std::string trimmed = Trim(raw);
        const std::size_t close = trimmed.find(']');
        if (trimmed.starts_with('[') && close != std::string::npos) {
            // The name is what lies between "[" and the first "]", so "[Sound] x" takes "Sound"
            // before normalising. A repeated header makes a second section, and lookups only ever
            // find the first.
            document.m_sections.push_back({NormalizeConfigName(trimmed.substr(1, close - 1)), {}});
            document.m_sections.back().lines.push_back({"", std::string(raw), ""});
            continue;
        }
        Line line{"", std::string(raw), ""};
        const std::size_t equals = trimmed.find('=');
        // Comments and lines with "=" at position 0 stay plain text lines with an empty key, which
        // no lookup matches.
        if (!trimmed.starts_with(';') && !trimmed.starts_with('#') && equals != std::string::npos && equals > 0) {
            line.key = NormalizeConfigName(trimmed.substr(0, equals));
            line.value = DecodeValue(Trim(trimmed.substr(equals + 1)));
        }
        document.m_sections.back().lines.push_back(std::move(line));
    }
    return document;
}

const IniDocument::Section* IniDocument::findSection(std::string_view name) const
{
    const std::string wanted = NormalizeConfigName(name);
    for (std::size_t i = 1; i < m_sections.size(); ++i) {
        if (m_sections[i].name == wanted)
            return &m_sections[i];
    }
    return nullptr;
}

IniDocument::Section* IniDocument::findSection(std::string_view name)
{
    return const_cast<Section*>(static_cast<const IniDocument*>(this)->findSection(name));
}

std::optional<std::string> IniDocument::Read(std::string_view section, std::string_view key) const
{
    const Section* found = findSection(section);
    if (!found)
        return std::nullopt;
    const std::string wanted = NormalizeConfigName(key);
    for (const Line& line : found->lines) {
        if (!line.key.empty() && line.key == wanted)
            return line.value;
    }
    return std::nullopt;
}

bool IniDocument::Write(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string sectionName = NormalizeConfigName(section);
    const std::string keyName = NormalizeConfigName(key);
    const auto unsafe = [](std::string_view name, std::string_view forbidden) {
        return name.empty() || name.find_first_of(forbidden) != std::string_view::npos
               || std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
    };
    // Names are checked after normalising: an empty name, a control byte, a bracket in a section,
    // or "=", "[", ";" or "#" in a key would make a line that parses back differently, so nothing
    // is written and false is returned.
    if (unsafe(sectionName, "[]") || unsafe(keyName, "=[;#"))
        return false;
    Section* found = findSection(sectionName);
    if (!found) {
        m_sections.push_back({sectionName, {{"", "[" + sectionName + "]", ""}}});
        found = &m_sections.back();
    }
    // text carries the encoded value for the file, value the value as given.
    Line line{keyName, keyName + "=" + EncodeValue(value), std::string(value)};
    for (Line& existing : found->lines) {
        // Only the first line with the key is replaced; later duplicates stay.
        if (existing.key == keyName) {
            existing = std::move(line);
            return true;
        }
    }
    // After the section's last key line, so blank lines between sections stay between them.
    auto last = found->lines.begin() + 1;
    // last begins just after the header line that every named section starts with, so in a section
    // without key lines the new line follows the header.
    for (auto it = found->lines.begin(); it != found->lines.end(); ++it) {
        if (!it->key.empty())
            last = it + 1;
    }
    found->lines.insert(last, std::move(line));
    return true;
}

void IniDocument::Delete(std::string_view section, std::string_view key)
{
    Section* found = findSection(section);
    if (!found)
        return;
    const std::string wanted = NormalizeConfigName(key);
    // Every line with the key goes, duplicates included.
    std::erase_if(found->lines, [&](const Line& line) { return !line.key.empty() && line.key == wanted; });
}

std::string IniDocument::Text() const
{
    std::string out;
    for (const Section& section : m_sections) {
        for (const Line& line : section.lines) {
            out += line.text;
            // A document with no lines, such as a new IniDocument, gives an empty string.
            out += "\r\n";
        }
    }
    return out;
}

} // namespace qv
