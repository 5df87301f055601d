/*
 * Splits delimited text into unsigned 32-bit numbers and drops each piece that is empty, not
 * wholly digits or out of range; it also tells whether a text holds only blanks.
 */
#include "games/board/cardinal_list.h"

#include "core/funcs_text.h"

#include <charconv>

namespace qv {

bool IsBlankList(std::string_view text)
{
    return Trim(text).empty();
}

std::vector<std::uint32_t> ParseCardinalList(std::string_view text, std::string_view delim)
{
    std::vector<std::uint32_t> numbers;
    // Each piece must parse in full after trimming: "12x" fails because stop falls short of end.
    const auto take = [&numbers](std::string_view part) {
        const std::string trimmed = Trim(part);
        std::uint32_t value = 0;
        const char* end = trimmed.data() + trimmed.size();
        const auto [stop, error] = std::from_chars(trimmed.data(), end, value);
        if (!trimmed.empty() && error == std::errc() && stop == end)
            numbers.push_back(value);
    };
    if (delim.empty()) {
        take(text);
        return numbers;
    }
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(delim, from);
        // The last piece runs to the end of the text, so a trailing delimiter yields an empty
        // piece that take drops.
        take(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos)
            break;
        from = at + delim.size();
    }
    return numbers;
}

} // namespace qv
