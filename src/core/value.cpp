/*
 * Compares two script values by visiting both alternatives at once: numbers by value, a number
 * against a text through TextToFloat, arrays element by element, and anything else only when both
 * hold the same kind.
 */
#include "core/value.h"

#include "core/funcs_values.h"

#include <algorithm>
#include <utility>

namespace qv {

namespace {

// Bool is left out, so true and 1 are of different kinds and compare unequal.
template <typename T>
constexpr bool IsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;
template <typename T>
constexpr bool IsNumber = IsInteger<T> || std::is_floating_point_v<T>;

template <typename A, typename B>
bool numbersEqual(A a, B b)
{
    // std::cmp_equal compares integers of mixed sign exactly: int32 -1 against uint32 4294967295
    // is false, where a plain == would convert both and say true.
    if constexpr (IsInteger<A> && IsInteger<B>)
        return std::cmp_equal(a, b);
    else
        return static_cast<double>(a) == static_cast<double>(b);
}

template <typename N>
bool numberEqualsText(N number, const std::string& text)
{
    const auto parsed = TextToFloat(text);
    // A text that does not parse never equals a number.
    return parsed && static_cast<double>(number) == *parsed;
}

} // namespace

bool valuesEqual(const Value& a, const Value& b)
{
    return std::visit(
        [](const auto& x, const auto& y) -> bool {
            using X = std::decay_t<decltype(x)>;
            using Y = std::decay_t<decltype(y)>;
            if constexpr (IsNumber<X> && IsNumber<Y>)
                return numbersEqual(x, y);
            else if constexpr (IsNumber<X> && std::is_same_v<Y, std::string>)
                return numberEqualsText(x, y);
            else if constexpr (std::is_same_v<X, std::string> && IsNumber<Y>)
                return numberEqualsText(y, x);
            else if constexpr (std::is_same_v<X, ValueArray> && std::is_same_v<Y, ValueArray>)
                return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), valuesEqual);
            else if constexpr (std::is_same_v<X, Y>)
                return x == y;
            else
                return false;
        },
        a.data, b.data);
}

} // namespace qv
