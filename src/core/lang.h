// Language strings: a key ("_app_...") maps to a text of the current language;
// alternatives in square brackets are chosen by grammatical gender or by the
// plural form of a number, and "%d" takes the number. Languages come from
// "<code>.lng" files in the languages folder, English from the built-in text.
// Main thread only.
#pragma once

#include "core/glob.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The strings of an interface, consulted before the language table.
class TLangStrings {
public:
    virtual ~TLangStrings() = default;
    // The interface's text for the (trimmed, lower-case) key, or "".
    virtual std::string FindLangString(std::string_view key) const = 0;
};

struct TLanguageEntry {
    std::string Code; // the file name without ".lng"
    std::string Name; // the display name
};

class TLang {
public:
    // Code := systemLanguage; scans langsFolder (by default Dirs.Langs) and puts the
    // system language first when a file for it exists.
    explicit TLang(std::string systemLanguage, std::optional<std::string> langsFolder = std::nullopt);

    std::string Code;
    std::vector<TLanguageEntry> Languages;
    // key (lower case) -> text; none until the first Init.
    std::optional<std::map<std::string, std::string>> Table;

    void ScanLanguages();
    // Makes language number index current. False (and no change) when its code is
    // not in the list; an index outside the list raises std::out_of_range. Keys the
    // language's file lacks keep their built-in English text; a file that cannot be
    // read, or is not UTF-8 text, is logged and leaves English alone; Code switches.
    bool Init(int index);
    int IndexOfCode(std::string_view code) const;
    // The display names in list order (the items of the "language" setting).
    std::vector<std::string> LanguageNames() const;

    std::string Lookup(std::string_view key, const TLangStrings* interf = nullptr) const;
    static std::string ApplyForms(std::string text, int form, bool numeric);
    std::string get(std::string_view key, int form = 0, const TLangStrings* interf = nullptr,
                    bool numeric = false) const;
    // gender 0 uses the first form order (one, few, many = 0, 1, 2), any other the
    // second (-2, -3, -1).
    std::string GetNumDecl(std::string_view key, int gender, std::int64_t number,
                           const TLangStrings* interf = nullptr) const;
    std::string SecondsAgo(std::uint32_t seconds) const;

private:
    std::string m_langsFolder;
};

// The display name of a language file: the text in the first "[...]" before any
// "msgid" line; the file's name when there is none.
std::string ReadLanguageName(const std::string& path);

// Lines "key=value" to a table: keys trimmed and lower-cased, values trimmed;
// lines with an empty key or value are dropped; the first of equal keys wins.
std::map<std::string, std::string> NormalizeLangLines(std::string_view text);

// Adds the built-in English text as resource "en" of type "LNG"; main() calls it
// at start-up.
void LangUnitInit();

} // namespace qv
