// The main window's registry of script-created objects (controls, timers, root
// panels), each under its interface's unique name. It owns them; an interface
// frees its own when it unloads, and the shutdown frees the rest, last first.
#pragma once

#include "scripthost/api/object_registry.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qv {

class AppObjectRegistry final : public ScriptObjectRegistry {
public:
    ~AppObjectRegistry() override { clear(); }

    void add(std::string key, std::unique_ptr<TScriptObject> object) override;
    std::unique_ptr<TScriptObject> take(const TScriptObject* object) override;
    std::vector<TScriptObject*> objectsOf(std::string_view key) const override;
    TControl* findScriptControl(const QWidget* widget) const override;
    // Frees every object, the last first (a freed object may still look others up).
    void clear();
    std::size_t size() const { return m_entries.size(); }

private:
    std::vector<std::pair<std::string, std::unique_ptr<TScriptObject>>> m_entries;
};

} // namespace qv
