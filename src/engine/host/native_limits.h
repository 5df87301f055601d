#pragma once
// What a native operation (a library or host function) may build and how long
// it may work. A result past the program's limits is refused before it is
// built, so that a script's huge request costs neither the time nor the memory
// of building it; work that grows with its input is counted against the run's
// budget as it goes.

#include "engine/host/host_call.h"

#include <cstddef>
#include <cstdint>

namespace qv::engine {

// The limits of the calling program.
std::size_t maxStringBytes(HostCall& call);
std::size_t maxArrayItems(HostCall& call);
// A text of `bytes`: past the limit the call fails with "String too long".
void checkLength(HostCall& call, std::size_t bytes);
// An array of `items` strings built to their lengths, which ObjectMemory counts
// as `stringBytes` (ObjectMemory::freshStringBytes of each): past the item
// limit the call fails with "Array too large" (EOutOfMemory); when holding it
// would pass the memory budget, the run stops as a variable taking it would stop it.
void checkStringArray(HostCall& call, std::size_t items, std::size_t stringBytes);

// Counts the work of a native operation that can take long (a unit is about a
// byte compared or moved) and looks at the run's budget every so much of it,
// so that one call stops at the run's deadline as a step would. What it makes
// is charged as steps, as the script's own loop making it would be: a string
// made (a piece of a split) a step, a piece written into a result (a
// replacement, a joined piece), which takes about a quarter of the time, a
// quarter of one.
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
    void made() { charge(4); }
    void written() { charge(1); }

private:
    static constexpr std::size_t Every = std::size_t{1} << 20; // about a millisecond of work
    static constexpr std::uint64_t QuartersEvery = 4 * 4096;
    void charge(std::uint64_t quarters)
    {
        m_quarters += quarters;
        if (m_quarters >= QuartersEvery)
            chargeSteps();
    }
    void look();
    void chargeSteps();
    TfsScript& m_script;
    std::size_t m_units = 0;
    std::uint64_t m_quarters = 0;
};

} // namespace qv::engine
