#include "engine/value/object_memory.h"

#include "engine/value/script_error.h"

namespace qv::engine {

void ObjectMemory::charge(std::size_t bytes)
{
    const std::size_t limit = m_limits.maxObjectBytes;
    if (limit && (bytes > limit || m_used > limit - bytes)) {
        const std::string size = limit >= (1u << 20) ? std::to_string(limit >> 20) + " MB" : std::to_string(limit) + " bytes";
        throw ScriptError(budgetMessage(m_programName, "the script's objects would hold more than " + size));
    }
    m_used += bytes;
}

std::string budgetMessage(const std::string& programName, const std::string& what)
{
    if (programName.empty()) {
        std::string text = what;
        if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
        return text;
    }
    return "Interface \"" + programName + "\": " + what;
}

}  // namespace qv::engine
