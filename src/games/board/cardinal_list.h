// The number lists the service sends to keep a region's items in step: unsigned
// 32-bit decimal numbers between delimiters. A malformed element (not a number,
// negative, too large) is skipped, so one bad element never loses the rest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Only blanks (or nothing).
bool IsBlankList(std::string_view text);
// The numbers of the list in order; an empty delimiter reads the whole text as one element.
std::vector<std::uint32_t> ParseCardinalList(std::string_view text, std::string_view delim);

} // namespace qv
