// The text files of one interface package (scripts, "lng", "main.ini"), kept in
// memory by name from unpacking until the program is built.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

using TextLines = std::vector<std::string>;

class TTextManager {
public:
    // The lines of the file of that name (trimmed, lower-cased); a missing file
    // is created empty, so a caller can fill a new file by getting it.
    TextLines& Get(std::string_view name);
    bool Exists(std::string_view name) const;
    void Clear() { Files.clear(); }
    bool empty() const { return Files.empty(); }

    // The file's text: its lines each followed by CR LF; empty when absent.
    std::string text(std::string_view name) const;
    const TextLines* find(std::string_view name) const;

    // Every file's text by name, copied (for a compile on another thread).
    std::map<std::string, std::string, std::less<>> copyTexts() const;

    static std::string normalName(std::string_view name);

private:
    // Insertion order is kept; few files per package, so a list is enough.
    std::vector<std::pair<std::string, std::unique_ptr<TextLines>>> Files;
};

// One declared interface string: name lower-cased and trimmed, value trimmed.
struct LngString {
    std::string name, value;
};

// Reads the "lng" file: cuts each line at its first "//" (in the file, as the
// engine sees it afterwards) and returns the "name=value" pairs that declare
// something, in file order.
std::vector<LngString> ReadLngStrings(TextLines& lng);

} // namespace qv
