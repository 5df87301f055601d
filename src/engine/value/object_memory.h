#pragma once
/// \file
/// What the objects a program's script made hold, against the program's budget.
///
/// Each object is capped on its own (a string, an array, a list); this adds up
/// all of them, so that many objects each under its cap cannot exhaust the
/// machine. Objects charge what they add and credit what they drop; the total
/// passing `Limits::maxObjectBytes` is a script error.

#include "engine/limits.h"

#include <cstddef>
#include <string>

namespace qv::engine {

class ObjectMemory {
public:
    /// `limits` and `programName` belong to the program and outlive this.
    ObjectMemory(const Limits& limits, const std::string& programName) : m_limits(limits), m_programName(programName) {}
    ObjectMemory(const ObjectMemory&) = delete;
    ObjectMemory& operator=(const ObjectMemory&) = delete;

    /// Throws ScriptError, and charges nothing, when the total would pass the budget.
    void charge(std::size_t bytes);
    void credit(std::size_t bytes) noexcept { m_used -= bytes < m_used ? bytes : m_used; }
    std::size_t used() const noexcept { return m_used; }

private:
    const Limits& m_limits;
    const std::string& m_programName;
    std::size_t m_used = 0;
};

/// The text of a spent budget: the program's name (when it has one) and what ran out.
std::string budgetMessage(const std::string& programName, const std::string& what);

}  // namespace qv::engine
