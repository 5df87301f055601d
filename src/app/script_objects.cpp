/*
 * Holds the script-created objects in one vector of key and owner pairs, kept in insertion order.
 * Each lookup scans this vector from the start.
 */
#include "app/script_objects.h"

#include "scripthost/api/script_object.h"
#include "scripthost/controls/crosscontrols.h"

namespace qv {

void AppObjectRegistry::add(std::string key, std::unique_ptr<TScriptObject> object)
{
    m_entries.emplace_back(std::move(key), std::move(object));
}

// Compares by address and hands ownership back to the caller. Returns null when the object is not
// registered.
std::unique_ptr<TScriptObject> AppObjectRegistry::take(const TScriptObject* object)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->second.get() == object) {
            auto owned = std::move(it->second);
            m_entries.erase(it);
            return owned;
        }
    }
    return nullptr;
}

std::vector<TScriptObject*> AppObjectRegistry::objectsOf(std::string_view key) const
{
    // The pointers do not own their objects, and they are listed in the order the objects were
    // added.
    std::vector<TScriptObject*> found;
    for (const auto& [k, object] : m_entries)
        if (k == key)
            found.push_back(object.get());
    return found;
}

TControl* AppObjectRegistry::findScriptControl(const QWidget* widget) const
{
    for (const auto& [key, object] : m_entries)
        if (auto* control = qobject_cast<TControl*>(object.get()); control && control->native() == widget)
            return control;
    return nullptr;
}

void AppObjectRegistry::clear()
{
    while (!m_entries.empty()) {
        // The object is moved out and popped before it is destroyed. Its destructor therefore no
        // longer finds it in the registry, while the earlier objects can still be looked up.
        auto last = std::move(m_entries.back().second);
        m_entries.pop_back();
        last.reset();
    }
}

} // namespace qv
