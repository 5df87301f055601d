// Numbers and values as texts: always with "." as decimal separator, whatever the
// locale; variant-to-text conversion; the typed value text of table commands; the
// layout-position sets as script arrays.
#pragma once

#include "core/value.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv {

// A malformed number in a text that must hold one.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Shortest text that reads back as the same double: fixed notation for decimal
// exponents -4..14, else "1.5E20" / "1E-5".
std::string FloatToText(double value);
// Same, for the value rounded to single precision (fewer digits).
std::string SingleToText(float value);
// A whole text as a number with "." as decimal separator; nothing when malformed.
std::optional<double> TextToFloat(std::string_view text);

// The text of a string value, else "".
std::string VarToStrOrEmpty(const Value& v);
// The text of any value: integers of up to 32 bits and singles as a signed 32-bit
// integer, 64-bit integers in full, doubles rounded to single precision, booleans
// "true"/"false". An empty text with `emptyMark` becomes one zero character.
std::string VarToText(const Value& v, bool emptyMark = false);

// "i:42", "l:-5", "q:5", "d:0.5", "b:1", "s:hello".
std::string EncodeTypedValue(const Value& v);
// The value of an encoded text; any text that is not one is a string. Throws
// ConversionError when the kind letter is known but the number is malformed.
Value DecodeTypedValue(std::string_view text);

// The text as a 32-bit integer, or `defaultValue` when it is none.
std::int32_t TextToInt(std::string_view text, std::int32_t defaultValue);
// The longest tail of the text that reads as a 64-bit integer ("abc123" gives
// 123, "12ab" gives 0); 0 when there is none.
std::int64_t TextToInt64(std::string_view text);
// 2 to the power n; 0 for n < 0, the largest 64-bit value when it does not fit.
std::int64_t Pow2Int(int n);
// How often the value can be halved while it is above 1.
int Log2Int(std::uint32_t a);
// Seconds since 1970-01-01 00:00 UTC, rounded to the nearest, halves to even.
std::int64_t ToUnixTime(std::chrono::system_clock::time_point time);

// True when some element equals `val` (see valuesEqual).
bool arrayValueExists(const Value& val, const ValueArray& arr);

// Layout-position sets: bits 0..8 relative to the parent, 0..12 relative to the
// anchor. A script holds a set as an array whose elements are 2^bit.
std::uint16_t VarArrayToParentPos(const Value& v);
std::uint16_t VarArrayToAnchorPos(const Value& v);
ValueArray ParentPosToVarArray(std::uint16_t set);
ValueArray AnchorPosToVarArray(std::uint16_t set);

} // namespace qv
