/*
 * Holds the limit checks and work metering that native standard-library functions share, and
 * builds the standard library. The library is built once and then handed out as the parent of each
 * TfsScript.
 */
#include "engine/stdlib/standard_library.h"

#include "engine/limits.h"
#include "engine/script.h"
#include "engine/value/object_memory.h"

namespace qv::engine {

std::size_t maxStringBytes(HostCall& call)
{
    return call.script.limits().maxStringBytes;
}
std::size_t maxArrayItems(HostCall& call)
{
    return call.script.limits().maxArrayItems;
}

void checkLength(HostCall& call, std::size_t bytes)
{
    if (bytes > maxStringBytes(call))
        throw ScriptError("String too long");
}

// An item count over maxArrayItems fails with an EOutOfMemory error before memory is checked.
// Otherwise the object-memory check gets the array's size plus its string bytes.
void checkStringArray(HostCall& call, std::size_t items, std::size_t stringBytes)
{
    if (items > maxArrayItems(call))
        throw ScriptError::of("EOutOfMemory", "Array too large");
    call.script.objectMemory().check(ObjectMemory::arrayBytes(items) + stringBytes);
}

void WorkMeter::look()
{
    m_units = 0;
    m_script.checkBudget();
}

void WorkMeter::chargeSteps()
{
    // Work is counted in quarter steps; for example 10 quarters charge 2 steps and keep 2 for the
    // next call.
    m_script.spendSteps(m_quarters / 4);
    m_quarters %= 4;
}

std::shared_ptr<const Library> standardLibrary()
{
    // Built once, then only read: programs on any thread share it.
    static const std::shared_ptr<const Library> lib = [] {
        auto l = std::make_shared<Library>();
        registerClasses(*l);
        registerStringFunctions(*l);
        registerMathFunctions(*l);
        registerDateFunctions(*l);
        registerFormatFunctions(*l);
        registerVariantFunctions(*l);
        return std::shared_ptr<const Library>(std::move(l));
    }();
    return lib;
}

} // namespace qv::engine
