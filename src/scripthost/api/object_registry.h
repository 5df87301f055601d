// The registry of script-created objects: the main window's list that owns every
// control and timer a script creates, keyed by the creating interface's unique
// name, so that an interface frees its objects when it unloads or restarts.
// The application implements it; the controls only need these operations.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace qv {

class TControl;
class TScriptObject;

class ScriptObjectRegistry {
public:
    virtual ~ScriptObjectRegistry() = default;

    // Takes ownership of an object under an interface's unique name.
    virtual void add(std::string key, std::unique_ptr<TScriptObject> object) = 0;
    // Hands an object back to the caller and forgets it; null when not registered.
    virtual std::unique_ptr<TScriptObject> take(const TScriptObject* object) = 0;
    // The objects registered under an interface's unique name, in the order
    // they were added.
    virtual std::vector<TScriptObject*> objectsOf(std::string_view key) const = 0;
    // The first registered control, of any interface, whose native widget is `widget`.
    virtual TControl* findScriptControl(const QWidget* widget) const = 0;
};

} // namespace qv
