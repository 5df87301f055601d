#include "scripthost/api/script_object.h"

#include "core/log.h"
#include "scripthost/api/object_registry.h"
#include "scripthost/controls/control_host.h"

#include <array>

namespace qv {

namespace {

struct KindNames {
    std::string_view toolkit; // what the focus monitor matches
    std::string_view script;  // the class scripts know
};

constexpr std::array<KindNames, ControlKindCount> Names = {{
    {"TBUTTON", "TButton"},
    {"TCHECKBOX", "TCheckBox"},
    {"TLABEL", "TLabel"},
    {"TEDIT", "TEdit"},
    {"TMEMO", "TMemo"},
    {"THTMLVIEWER", "THTMLViewer"},
    {"TDATEEDIT", "TDateEdit"},
    {"TPANEL", "TPanel"},
    {"TSELF", "TSelf"},
    {"TCOMBOBOX", "TComboBox"},
    {"TLISTVIEW", "TListView"},
    {"TTRACKBAR", "TTrackBar"},
    {"TSPANEL", "TSurface"},
    {"TMENU", "TMenu"},
    {"TMENUITEM", "TMenuItem"},
    {"TTIMER", "TTimer"},
    {"TSURFACEANIMATION", "TSurfaceAnimation"},
    {"TBITMAPIMAGE", "TBitmapImage"},
    {"TBOARDREGION", "TBoardRegion"},
    {"TBOARDITEM", "TBoardItem"},
    {"TCARD", "TCard"},
    {"TCUSTOMCARDS", "TCustomCards"},
}};

} // namespace

std::string_view ControlKindClassName(ControlKind kind)
{
    return Names.at(static_cast<std::size_t>(kind)).toolkit;
}

std::string_view ControlKindScriptClass(ControlKind kind)
{
    return Names.at(static_cast<std::size_t>(kind)).script;
}

bool IsNoProcedure(std::string_view name)
{
    return name.empty() || name == "0";
}

TScriptObject::TScriptObject(ControlHost* host)
    : m_host(host)
{ }

TScriptObject::~TScriptObject() = default;

void TScriptObject::markDisposed()
{
    m_disposed = true;
    m_anchor.reset();
}

engine::Variant TScriptObject::scriptValue()
{
    if (m_disposed)
        return engine::Variant::nil();
    if (!m_anchor) {
        // The anchor's instance is the TScriptObject itself, so host handlers
        // cast the engine's instance pointer back to this base class.
        m_anchor =
            std::make_unique<engine::ObjectAnchor>(static_cast<TScriptObject*>(this), std::string(scriptClassName()));
    }
    return m_anchor->value();
}

EventArgs TScriptObject::fire(const EventHandler& handler, EventArgs args)
{
    if (!handler || m_disposed)
        return args;
    args.insert(args.begin(), EventArg{this});
    ++m_firing;
    try {
        handler(args);
    } catch (const std::exception& e) {
        if (m_host)
            m_host->reportError(e.what());
        else
            writeLog(e.what());
    } catch (...) {
        writeLog("Unknown exception in a script event");
    }
    --m_firing;
    if (!args.empty())
        args.erase(args.begin());
    return args;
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
