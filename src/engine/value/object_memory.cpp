#include "engine/value/object_memory.h"

#include "engine/value/script_error.h"

#include <algorithm>

namespace qv::engine {

namespace {

// Arrays inside arrays are counted this deep on their first count; deeper ones
// when a variable takes them.
constexpr int kMaxHoldDepth = 64;

// What a text holds: its characters, by whole 64 bytes (so that appending a
// short piece seldom changes the count) but never more than its room. A text
// grown by appending keeps up to as much again spare for the next appends,
// which is not counted, so that the budget's worth of text fits; a larger
// spare (a long text cut short in place) is counted in their stead, so what is
// held is never more than twice what is counted.
std::size_t textBytes(std::size_t size, std::size_t room)
{
    return std::max(std::min((size + 63) & ~std::size_t{63}, room), room - size);
}

} // namespace

void ObjectMemory::spent(const char* what) const
{
    const std::size_t limit = m_limits.maxObjectBytes;
    const std::string size =
        limit >= (1u << 20) ? std::to_string(limit >> 20) + " MB" : std::to_string(limit) + " bytes";
    ScriptError e(budgetMessage(m_programName, std::string("the script's ") + what + " would hold more than " + size));
    e.budget = true;
    throw e;
}

void ObjectMemory::charge(std::size_t bytes)
{
    const std::size_t limit = m_limits.maxObjectBytes;
    if (limit && (bytes > limit || used() > limit - bytes))
        spent("objects");
    m_used += bytes;
}

void ObjectMemory::check(std::size_t bytes, const char* what) const
{
    const std::size_t limit = m_limits.maxObjectBytes;
    if (limit && (bytes > limit || used() > limit - bytes))
        spent(what);
}

std::size_t ObjectMemory::freshStringBytes(std::size_t length)
{
    static const std::size_t inPlace = std::string().capacity(); // what a short string holds without the heap
    return sizeof(StrRep) + textBytes(length, std::max(length, inPlace));
}

void ObjectMemory::chargeHeld(HeldMemory*& held, std::size_t& heldBytes, std::size_t bytes)
{
    if (held && held != m_held)
        return; // another program's: counted there
    if (held && bytes <= heldBytes)
        return;
    const std::size_t more = bytes - (held ? heldBytes : 0);
    const std::size_t limit = m_limits.maxObjectBytes;
    if (limit && (more > limit || used() > limit - more))
        spent("strings and arrays");
    m_held->used += more;
    if (!held) {
        held = m_held;
        ++m_held->refs;
    }
    heldBytes = bytes;
}

void ObjectMemory::holdValue(const Variant& v, int depth)
{
    if (v.type() == VType::String) {
        StrRep& s = *v.rawStr();
        chargeHeld(s.held, s.heldBytes, sizeof(StrRep) + textBytes(s.text.size(), s.text.capacity()));
        return;
    }
    if (v.type() != VType::Array)
        return;
    ArrayRep& a = *v.rawArray();
    const bool first = !a.held;
    chargeHeld(a.held, a.heldBytes, sizeof(ArrayRep) + a.items.capacity() * sizeof(Variant));
    if (first && depth < kMaxHoldDepth)
        for (const Variant& item : a.items)
            holdValue(item, depth + 1);
}

std::string budgetMessage(const std::string& programName, const std::string& what)
{
    if (programName.empty()) {
        std::string text = what;
        if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
            text[0] = static_cast<char>(text[0] - 'a' + 'A');
        return text;
    }
    return "Interface \"" + programName + "\": " + what;
}

} // namespace qv::engine
