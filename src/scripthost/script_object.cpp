/*
 * Maps control kinds to class names and runs a script object's event handlers. fire puts the
 * object first in the arguments, counts handlers in progress and sends any exception to the host's
 * report or the log. free takes the object from its host's registry and passes it to
 * DisposeScriptObject, which marks it disposed and defers deletion to the Qt loop while a handler
 * of it runs.
 */
#include "scripthost/script_object.h"

#include "core/log.h"
#include "scripthost/control_host.h"
#include "scripthost/object_registry.h"

#include <array>

namespace qv {

std::string_view ControlKindClassName(ControlKind kind)
{
    static constexpr std::array<std::string_view, 18> Names = {
        "TBUTTON", "TCHECKBOX", "TLABEL", "TEDIT", "TMEMO", "THTMLVIEWER", "TDATEEDIT", "TPANEL",
        "TSELF", "TCOMBOBOX", "TLISTVIEW", "TTRACKBAR", "TSPANEL", "TMENU", "TMENUITEM", "TTIMER",
        "TSURFACEANIMATION", "TBITMAPIMAGE"};
    // at throws std::out_of_range for a kind past the 18 names.
    return Names.at(static_cast<std::size_t>(kind));
}

bool IsNoProcedure(std::string_view name)
{
    return name.empty() || name == "0";
}

TScriptObject::TScriptObject(ControlHost *host) : m_host(host) {}

TScriptObject::~TScriptObject() = default;

void TScriptObject::fire(const EventHandler &handler, EventArgs args)
{
    // A disposed object fires nothing.
    if (!handler || m_disposed)
        return;
    args.insert(args.begin(), EventArg{this});
    ++m_firing;
    try {
        handler(args);
    } catch (const std::exception &e) {
        if (m_host)
            m_host->reportError(e.what());
        else
            writeLog(e.what());
    } catch (...) {
        writeLog("Unknown exception in a script event");
    }
    --m_firing;
}

void TScriptObject::free()
{
    if (!m_host)
        return;
    if (auto owned = m_host->registry().take(this))
        DisposeScriptObject(std::move(owned));
}

void DisposeScriptObject(std::unique_ptr<TScriptObject> object)
{
    if (!object)
        return;
    object->markDisposed();
    // Deleting an object inside its own event would pull the ground from under
    // the code that fired it; Qt deletes it once control is back in the loop.
    if (object->isFiring())
        object.release()->deleteLater();
}

} // namespace qv
