#pragma once
// The standard library: functions, constants and classes every program sees
// through its parent. Each part registers itself into the library.

#include "engine/host/library.h"

namespace qv::engine {

void registerStringFunctions(Library& lib);
void registerMathFunctions(Library& lib);
void registerDateFunctions(Library& lib);
void registerFormatFunctions(Library& lib);
void registerVariantFunctions(Library& lib);
void registerClasses(Library& lib);
void registerStrings(Library& lib); // TStrings, TStringList

// Shared by the parts: the limits of the calling program.
std::size_t maxStringBytes(HostCall& call);
std::size_t maxArrayItems(HostCall& call);
void checkLength(HostCall& call, std::size_t bytes);
// Counts the work of a native operation that can take long (a sort, a bulk
// insert into a sorted list; a unit is about a byte compared or moved) and
// looks at the run's budget every so much of it, so that one call stops at
// the run's deadline as a step would.
class WorkMeter {
public:
    explicit WorkMeter(TfsScript& script)
        : m_script(script)
    { }
    void add(std::size_t units)
    {
        m_units += units;
        if (m_units >= Every)
            look();
    }

private:
    static constexpr std::size_t Every = std::size_t{1} << 20; // about a millisecond of work
    void look();
    TfsScript& m_script;
    std::size_t m_units = 0;
};
// Format(fmt, args) as the script function computes it.
std::string formatText(HostCall& call, std::string_view fmt, const std::vector<Variant>& args);

} // namespace qv::engine
