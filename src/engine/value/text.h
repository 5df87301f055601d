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
void appendUtf8(std::string& out, std::uint32_t cp);

} // namespace qv::engine
