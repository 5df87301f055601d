// A small value type for the helpers that turn script values into texts and back.
// It holds the kinds those conversions tell apart; the script host maps its own
// values onto it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace qv {

struct Value;
using ValueArray = std::vector<Value>;

struct Value {
    using Data = std::variant<std::monostate, bool, std::int32_t, std::uint32_t, std::int64_t, std::uint64_t, float,
                              double, std::string, ValueArray>;
    Data data;

    Value() = default;
    template <typename T>
    requires std::is_constructible_v<Data, T&&>
    Value(T&& value) // NOLINT(google-explicit-constructor): values convert like script values
        : data(std::forward<T>(value))
    { }
    Value(const char* text)
        : data(std::string(text))
    { }

    bool isEmpty() const { return std::holds_alternative<std::monostate>(data); }
    template <typename T>
    bool is() const
    {
        return std::holds_alternative<T>(data);
    }
    template <typename T>
    const T& as() const
    {
        return std::get<T>(data);
    }
};

// Equality as scripts see it: numbers compare by value whatever their kind, a
// text equals a number when it reads as that number, empty equals empty, arrays
// compare element by element.
bool valuesEqual(const Value& a, const Value& b);

} // namespace qv
