#pragma once
/// \file
/// What the objects a program's script made, and the strings and arrays its
/// variables hold, take against the program's budget.
///
/// Each object, string and array is capped on its own; this adds up all of
/// them, so that many each under its cap cannot exhaust the machine. Objects
/// charge what they add and credit what they drop; strings and arrays are
/// counted when a variable takes them (`hold`) and give their bytes back when
/// freed. The total passing `Limits::maxObjectBytes` is a script error.

#include "engine/limits.h"
#include "engine/value/variant.h"

#include <cstddef>
#include <string>

namespace qv::engine {

class ObjectMemory {
public:
    /// `limits` and `programName` belong to the program and outlive this.
    ObjectMemory(const Limits& limits, const std::string& programName)
        : m_limits(limits)
        , m_programName(programName)
        , m_held(new HeldMemory)
    { }
    ~ObjectMemory() { forgetHeld(m_held, 0); }
    ObjectMemory(const ObjectMemory&) = delete;
    ObjectMemory& operator=(const ObjectMemory&) = delete;

    /// Throws ScriptError, and charges nothing, when the total would pass the budget.
    void charge(std::size_t bytes);
    void credit(std::size_t bytes) noexcept { m_used -= bytes < m_used ? bytes : m_used; }
    /// A string or array a variable now holds: counted once, and again by what
    /// it grew since. Arrays counted for the first time count their items too.
    /// Throws ScriptError when the total would pass the budget.
    void hold(const Variant& v)
    {
        if (v.type() == VType::String || v.type() == VType::Array)
            holdValue(v, 0);
    }
    /// Throws the same ScriptError, and charges nothing, when `bytes` more would
    /// pass the budget: a native operation checks its result before building it.
    /// `what` names them in the message: "strings and arrays" or "objects".
    void check(std::size_t bytes, const char* what = "strings and arrays") const;
    /// What a string built to its length (not grown by appends) is counted for when held.
    static std::size_t freshStringBytes(std::size_t length);
    /// What an array of `items` is counted for when held, its items apart.
    static std::size_t arrayBytes(std::size_t items) { return sizeof(ArrayRep) + items * sizeof(Variant); }
    /// Objects, strings and arrays together.
    std::size_t used() const noexcept { return m_used + m_held->used; }

private:
    void holdValue(const Variant& v, int depth);
    void chargeHeld(HeldMemory*& held, std::size_t& heldBytes, std::size_t bytes);
    [[noreturn]] void spent(const char* what) const;

    const Limits& m_limits;
    const std::string& m_programName;
    std::size_t m_used = 0;
    HeldMemory* m_held;
};

/// The text of a spent budget: the program's name (when it has one) and what ran out.
std::string budgetMessage(const std::string& programName, const std::string& what);

} // namespace qv::engine
