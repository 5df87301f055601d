#pragma once
// Strings count UTF-8 code points. A string's count is cached in its
// representation, so ASCII text (count == bytes) indexes in constant time.

#include "engine/value/variant.h"

#include <string_view>

namespace qv::engine {

std::size_t utf8Count(std::string_view s);
// Byte offset of code point cp (0-based); s.size() when cp is the count; npos beyond.
std::size_t utf8Offset(std::string_view s, std::size_t cp);
// Code-point length of a string value (any other value: of its text).
std::size_t textLength(const Variant& v);
// Bytes of code points [from, from+count) (0-based, clamped).
std::string_view utf8Slice(std::string_view s, std::size_t from, std::size_t count, bool ascii);
bool isAsciiText(const Variant& v);
// The first code point of s; 0 for "".
std::uint32_t firstCodePoint(std::string_view s);

} // namespace qv::engine
