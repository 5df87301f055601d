// The INI document under a configuration manager's file: sections of "key=value"
// lines, looked up without regard to case. Lines that no parameter names
// (unknown keys, comments) are kept as they were, in their place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class IniDocument {
public:
    IniDocument();
    static IniDocument Parse(std::string_view text);

    std::optional<std::string> Read(std::string_view section, std::string_view key) const;
    // Replaces the key's line in place, or appends it to its section (appending the
    // section when missing). Returns false for a name that cannot be written
    // without breaking the file ("=" or a line break in a key, "]" in a section).
    bool Write(std::string_view section, std::string_view key, std::string_view value);
    void Delete(std::string_view section, std::string_view key);
    // The whole document, CR LF after every line.
    std::string Text() const;
    // False when the text has content but not one line a settings file would
    // hold (a section header, "key=value" or a comment, in valid UTF-8 without
    // NUL bytes): binary junk, a file of another encoding. A few odd lines
    // among good ones are no reason to refuse the good ones.
    static bool LooksLikeSettings(std::string_view text);

    // Values with line breaks, control characters, blanks at either end or a
    // leading double quote are written between double quotes with backslash
    // escapes; every other value is written as it is.
    static std::string EncodeValue(std::string_view value);
    static std::string DecodeValue(std::string_view text);

private:
    struct Line {
        std::string key;   // normalised; empty for a line that is not "key=value"
        std::string text;  // the line as written
        std::string value; // decoded value of a key line
    };
    struct Section {
        std::string name; // normalised; empty for the lines before the first header
        std::vector<Line> lines;
    };

    const Section* findSection(std::string_view name) const;
    Section* findSection(std::string_view name);

    std::vector<Section> m_sections;
};

} // namespace qv
