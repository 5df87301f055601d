#pragma once
// A script run-time error: what try/except catches and what the host reads
// back as the program's error message, unit and position.
//
// Errors are rare events, so they travel as C++ exceptions; the normal control
// flow of a script (break, continue, exit) never throws.

#include "engine/value/variant.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace qv::engine {

struct SourcePos {
    std::int32_t line = 0;
    std::int32_t col = 0;
    std::string text() const { return std::to_string(line) + ":" + std::to_string(col); }
    bool valid() const { return line > 0; }
};

class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const std::string& message)
        : std::runtime_error(message)
    { }
    ScriptError(const std::string& message, std::string unit, SourcePos pos)
        : std::runtime_error(message)
        , unit(std::move(unit))
        , pos(pos)
    { }
    // An error of an exception class other than Exception: EDivByZero, ERangeError, ...
    static ScriptError of(std::string className, const std::string& message)
    {
        ScriptError e(message);
        e.className = std::move(className);
        return e;
    }
    std::string unit; // filled in where the error is first seen with a position
    SourcePos pos;
    std::string className = "Exception"; // the class named by "raise EFoo.Create(...)"
    Variant object;                      // the raised exception object; Empty for run-time errors until a handler asks
    bool budget = false;                 // a budget of the run is spent: no handler catches it
};

} // namespace qv::engine
