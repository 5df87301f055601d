#pragma once
// Text helpers every phase shares: names compare without ASCII case, and
// character codes become UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::engine {

std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);
// The byte offset of the first `pattern` in `text` at or after `from`, or npos;
// an empty pattern is found at `from`. Time linear in the two lengths
// whatever the texts (scripts search texts and patterns that other users send).
std::size_t findText(std::string_view text, std::string_view pattern, std::size_t from = 0);
void appendUtf8(std::string& out, std::uint32_t cp);

} // namespace qv::engine
