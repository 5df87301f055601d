/*
 * Loads language tables and formats their strings. TLang scans the languages folder into
 * Languages, with the built-in "en" entry ahead of the sorted ".lng" files. Init builds Table by
 * laying a file's lines over the English resource that LangUnitInit adds. Lookup, get, GetNumDecl
 * and SecondsAgo read that table. Lookup tries an interface's own strings before Table, and
 * ApplyForms then picks a bracketed alternative by form number. LangUnitInit has to run before
 * Init; otherwise the English base is an empty table.
 */
#include "core/lang.h"

#include "core/config_value.h"
#include "core/files.h"
#include "core/funcs_text.h"
#include "core/glob.h"
#include "core/log.h"
#include "core/resources.h"
#include "core/text_lines.h"

#include <QUtf8StringView>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace qv {

namespace embedded {
// The built-in English language text and its length in bytes, which LangUnitInit copies into a
// resource.
extern const unsigned char EnglishLanguageText[];
extern const std::size_t EnglishLanguageTextSize;
} // namespace embedded

namespace fs = std::filesystem;

namespace {

// A language file is a few dozen kilobytes; this bound only keeps a wrong file out.
constexpr std::size_t MaxLanguageFileBytes = 4 * 1024 * 1024;

// The text of a language file; throws when the file is not UTF-8 text.
std::string readLanguageFile(const fs::path& path)
{
    std::string text = ReadRegularFile(path.string(), MaxLanguageFileBytes);
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    // A NUL byte or invalid UTF-8 rejects the file; Init catches the exception, logs it and keeps
    // English.
    if (text.find('\0') != std::string::npos || !QUtf8StringView(text).isValidUtf8())
        throw std::runtime_error("\"" + path.string() + "\" is not UTF-8 text");
    return text;
}

std::map<std::string, std::string> builtInEnglish()
{
    // An empty table when the resource was never added.
    return NormalizeLangLines(FindResource("LNG", "en").value_or(std::string()));
}

// Splits at every '|' and keeps empty pieces, so the count is bars + 1: "a||b" gives "a", "", "b",
// and "" gives one empty piece. For the last piece bar is npos, and substr takes the rest.
std::vector<std::string> splitAlternatives(std::string_view inner)
{
    std::vector<std::string> alternatives;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = inner.find('|', start);
        alternatives.emplace_back(inner.substr(start, bar - start));
        if (bar == std::string_view::npos)
            return alternatives;
        start = bar + 1;
    }
}

// Under the default rounding mode nearbyint rounds halves to even: 2.5 gives 2 and 3.5 gives 4.
std::int64_t roundHalfEven(double value)
{
    return static_cast<std::int64_t>(std::nearbyint(value));
}

} // namespace

std::map<std::string, std::string> NormalizeLangLines(std::string_view text)
{
    std::map<std::string, std::string> table;
    for (std::string_view line : SplitTextLines(text)) {
        // Only the first '=' splits, so a value keeps any later '='. Lines without '=' are
        // skipped.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string key = NormalizeConfigName(line.substr(0, equals));
        std::string value = Trim(line.substr(equals + 1));
        if (!key.empty() && !value.empty())
            table.emplace(std::move(key), std::move(value));
    }
    return table;
}

std::string ReadLanguageName(const std::string& path)
{
    std::string result = fs::path(path).filename().string();
    std::ifstream in(path, std::ios::binary);
    std::string line;
    bool first = true;
    while (in && std::getline(in, line)) {
        if (first && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3);
        first = false;
        // getline splits at LF only; a CR alone also ends a line.
        for (std::string_view part : SplitTextLines(line)) {
            const std::size_t open = part.find('[');
            const std::size_t close = part.find(']');
            // The '[' must come before the first ']' of the same line: "Name [Deutsch]" gives
            // "Deutsch". This test runs before the msgid test, so a msgid line with brackets still
            // yields them.
            if (open != std::string_view::npos && close != std::string_view::npos && open < close)
                return std::string(part.substr(open + 1, close - open - 1));
            if (part.starts_with("msgid"))
                return result;
        }
    }
    return result;
}

TLang::TLang(std::string systemLanguage, std::optional<std::string> langsFolder)
    : Code(std::move(systemLanguage))
    , m_langsFolder(langsFolder ? std::move(*langsFolder) : Dirs.Langs)
{
    ScanLanguages();
    const int index = IndexOfCode(Code);
    if (index > 0) {
        // Copied, not referenced, because erase would invalidate a reference to the element. Index
        // 0 is the built-in "en", so an English system language already stands first.
        const TLanguageEntry entry = Languages[static_cast<std::size_t>(index)];
        Languages.erase(Languages.begin() + index);
        Languages.insert(Languages.begin(), entry);
    }
}

void TLang::ScanLanguages()
{
    Languages.clear();
    // The built-in English entry is always index 0 after a scan. A missing or unreadable folder
    // leaves it alone, because the error_code overloads do not throw.
    Languages.push_back({"en", "English"});
    std::error_code error;
    if (m_langsFolder.empty() || !fs::is_directory(m_langsFolder, error))
        return;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(m_langsFolder, error)) {
        const fs::path& path = entry.path();
        // The name must be longer than the four-character extension, so the code taken from it is
        // never empty.
        if (path.extension() == ".lng" && path.filename().string().size() > 4 && entry.is_regular_file(error))
            files.push_back(path);
    }
    // Sorted, so that the order of the "language" setting does not depend on the file system.
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        const std::string name = path.filename().string();
        Languages.push_back({name.substr(0, name.size() - 4), ReadLanguageName(path.string())});
    }
}

int TLang::IndexOfCode(std::string_view code) const
{
    // Linear search where the first match wins, so with an "en.lng" file the built-in entry is
    // found.
    for (std::size_t i = 0; i < Languages.size(); ++i) {
        if (Languages[i].Code == code)
            return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::string> TLang::LanguageNames() const
{
    std::vector<std::string> names;
    for (const TLanguageEntry& entry : Languages)
        names.push_back(entry.Name);
    return names;
}

bool TLang::Init(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= Languages.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    const TLanguageEntry& entry = Languages[static_cast<std::size_t>(index)];
    // An entry with an empty display name, such as a file whose first brackets are "[]", loads
    // English.
    const std::string code = entry.Name.empty() ? "en" : entry.Code;
    if (IndexOfCode(code) < 0)
        return false;
    // English underlies every language, so a key a translation lacks reads in
    // English rather than as the bare key.
    std::map<std::string, std::string> table = builtInEnglish();
    if (code != "en") {
        try {
            // insert_or_assign lets each translated key replace its English text, while
            // untranslated keys keep it.
            for (auto& [key, text] : NormalizeLangLines(readLanguageFile(fs::path(m_langsFolder) / (code + ".lng"))))
                table.insert_or_assign(key, std::move(text));
        } catch (const std::exception& e) {
            writeLog(std::string("Language \"") + code + "\" not loaded, English is used: " + e.what());
        }
    }
    // Table and Code are replaced only here, so a false result leaves both untouched.
    Table = std::move(table);
    Code = code;
    return true;
}

std::string TLang::Lookup(std::string_view key, const TLangStrings* interf) const
{
    if (interf) {
        // The interface sees the normalized key and its text is trimmed; Table is searched with
        // the key only lower-cased.
        std::string own = Trim(interf->FindLangString(NormalizeConfigName(key)));
        if (!own.empty())
            return own;
    }
    std::string result;
    if (Table) {
        const auto it = Table->find(LowerCase(key));
        if (it != Table->end())
            result = it->second;
    } else {
        result = std::string(key);
    }
    // A key absent from the table also reads as itself. GetNumDecl relies on this when it passes
    // finished text back through get as a key.
    return result.empty() ? std::string(key) : result;
}

std::string TLang::ApplyForms(std::string text, int form, bool numeric)
{
    for (std::size_t open = text.find('['); open != std::string::npos; open = text.find('[')) {
        // A '[' with no later ']' stops the processing and leaves the rest of the text as it is.
        const std::size_t close = text.find(']', open);
        if (close == std::string::npos)
            break;
        const std::string group = text.substr(open, close - open + 1);
        const std::vector<std::string> alternatives =
            splitAlternatives(std::string_view(group).substr(1, group.size() - 2));
        const auto n = static_cast<std::int64_t>(alternatives.size());
        // Wide, so that any form a script passes is a position or none (no overflow).
        std::int64_t i = form;
        // Negative forms -1, -2, -3 become 0, 1, 2, and with three or more alternatives they
        // rotate to 2, 0, 1. For "[a|b|c]" both form 2 and form -1 end at i = 3 and pick "c".
        if (form < 0) {
            i = -i - 1;
            if (n > 2 && i <= 2)
                i = (i + 2) % 3; // 0 -> 2, 1 -> 0, 2 -> 1
        }
        // With more than two alternatives, i becomes 1-based. With two it stays 0-based for plain
        // text ("[he|she]", form 1, gives "she"), while numeric text needs i of 1 or 2. A position
        // outside the alternatives yields "", and the group is removed.
        if (n > 2)
            ++i;
        std::string replacement;
        if (i > 0 && n == 1)
            replacement = alternatives[0];
        else if (!numeric && i == 0 && n == 2)
            replacement = alternatives[0];
        else if (!numeric && i == 1 && n == 2)
            replacement = alternatives[1];
        else if (i > 0 && n >= i)
            replacement = alternatives[static_cast<std::size_t>(i - 1)];
        text = ReplaceAll(text, group, replacement); // every copy of the group at once; the text only shrinks
    }
    return text;
}

std::string TLang::get(std::string_view key, int form, const TLangStrings* interf, bool numeric) const
{
    return ApplyForms(Lookup(key, interf), form, numeric);
}

std::string TLang::GetNumDecl(std::string_view key, int gender, std::int64_t number, const TLangStrings* interf) const
{
    const std::uint64_t magnitude =
        number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    const std::uint64_t units = magnitude % 10;
    const std::uint64_t tens = magnitude % 100;
    enum {
        One,
        Few,
        Many
    } plural = Many;
    // 21 is One, 22 is Few, while 12, 111 and 0 are Many.
    if (units == 1 && tens != 11)
        plural = One;
    else if (units >= 2 && units <= 4 && (tens < 12 || tens > 14))
        plural = Few;
    static constexpr int FirstOrder[] = {0, 1, 2};
    static constexpr int SecondOrder[] = {-2, -3, -1};
    const int form = gender == 0 ? FirstOrder[plural] : SecondOrder[plural];

    std::string text = Lookup(key, interf);
    const std::size_t first = text.find("%d");
    // "%d" is replaced only when it occurs exactly once, by the signed number.
    if (first != std::string::npos && text.find("%d", first + 2) == std::string::npos)
        text.replace(first, 2, std::to_string(number));
    return get(text, form, interf, true);
}

std::string TLang::SecondsAgo(std::uint32_t seconds) const
{
    // Example: 3000 s gives minutes = 50, so "about an hour". 100 s gives 1 minute, which is
    // declined with the second form order.
    if (seconds < 45)
        return get("_app_time_just_now");
    if (seconds < 90)
        return get("_app_time_about_a_minute_ago");
    const std::uint32_t minutes = seconds / 60;
    if (minutes < 45)
        return GetNumDecl("_app_time_minute_ago", 1, minutes);
    if (minutes < 90)
        return get("_app_time_about_an_hour_ago");
    const std::uint32_t hours = minutes / 60;
    if (hours < 24)
        return GetNumDecl("_app_time_hours_ago", 0, hours);
    if (hours < 42)
        return get("_app_time_a_day_ago");
    // From at least 42 hours: 60 hours gives 2.5, which rounds to 2 days.
    const std::int64_t days = roundHalfEven(hours / 24.0);
    if (days < 30)
        return GetNumDecl("_app_time_a_days_ago", 0, days);
    if (days < 45)
        return get("_app_time_about_a_month_ago");
    // Whole months by truncation: 200 days gives 6.
    if (days < 365)
        return GetNumDecl("_app_time_months_ago", 0, days / 30);
    if (days < 500)
        return get("_app_time_about_a_year_ago");
    return GetNumDecl("_app_time_years_ago", 0, roundHalfEven(days / 365.0));
}

void LangUnitInit()
{
    // Built with an explicit size, so the text needs no terminator and may hold any byte.
    AddResource(
        "LNG", "en",
        std::string(reinterpret_cast<const char*>(embedded::EnglishLanguageText), embedded::EnglishLanguageTextSize));
}

} // namespace qv
