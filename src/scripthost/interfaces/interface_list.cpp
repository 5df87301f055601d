/*
 * Keeps the interfaces as key and owning pointer pairs in the order they were added; every lookup
 * walks the vector. free and clear move the pointer out of the vector before destroying the
 * interface, so while its destructor runs, find and contains no longer see it.
 */
#include "scripthost/interfaces/interface_list.h"

#include "scripthost/interfaces/custom_interf.h"

namespace qv {

InterfaceList::InterfaceList() = default;

InterfaceList::~InterfaceList()
{
    clear();
}

TCustomInterf& InterfaceList::add(std::string key, std::unique_ptr<TCustomInterf> interf)
{
    // Keys are not checked for duplicates; find returns the first match.
    m_entries.emplace_back(std::move(key), std::move(interf));
    return *m_entries.back().second;
}

void InterfaceList::free(const TCustomInterf* interf)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second.get() == interf) {
            // The loop ends once the entry is erased, before the interface is destroyed.
            auto owned = std::move(it->second);
            m_entries.erase(it);
            owned.reset();
            return;
        }
    }
}

void InterfaceList::clear()
{
    // The size is checked again on every turn rather than walked once.
    while (!m_entries.empty()) {
        auto owned = std::move(m_entries.back().second);
        m_entries.pop_back();
        owned.reset();
    }
}

TCustomInterf* InterfaceList::find(std::string_view key) const
{
    for (const auto& [k, interf] : m_entries) {
        if (k == key)
            return interf.get();
    }
    return nullptr;
}

bool InterfaceList::contains(const TCustomInterf* interf) const
{
    for (const auto& entry : m_entries) {
        if (entry.second.get() == interf)
            return true;
    }
    return false;
}

} // namespace qv
