// Cuts one fuzzer input into the several texts a target needs: fields end at a
// NUL byte, missing fields are empty, the last field takes the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::fuzz {

inline std::vector<std::string_view> fields(const std::uint8_t* data, std::size_t size, std::size_t count)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> out;
    while (out.size() + 1 < count) {
        const auto nul = rest.find('\0');
        out.push_back(rest.substr(0, nul));
        rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    }
    out.push_back(rest);
    return out;
}

// True when text has no blank or control character at either end.
inline bool trimmed(std::string_view text)
{
    return text.empty()
           || (static_cast<unsigned char>(text.front()) > ' ' && static_cast<unsigned char>(text.back()) > ' ');
}

} // namespace qv::fuzz
