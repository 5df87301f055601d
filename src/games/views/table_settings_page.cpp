/*
 * Builds a table's settings page as a panel that fills the config panel. The page has the setting
 * rows from BuildSettingsUI, then one centred row with the hide check box, OK and Cancel, each
 * placed to the right of the one before. The panel and every control are handed to the host's
 * registry under ownerKey, and the view keeps only QPointers to them. OK passes the check box's
 * state to the page's onOk and Cancel calls onCancel. The constructor ends by focusing the first
 * visible control that takes Tab.
 */
#include "games/views/table_settings_page.h"

#include "core/config_manager.h"
#include "games/views/view_controls.h"
#include "scripthost/api/object_registry.h"
#include "scripthost/controls/control_host.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/settings_panel.h"
#include "scripthost/controls/tab_selection.h"

#include <QLineEdit>

#include <memory>

namespace qv {

namespace {

// Places a control to the right of its anchor with their tops aligned; OK follows the check box
// and Cancel follows OK with it.
constexpr PositionSet RightOf = PositionSet(PositionBit(raToRightOf) | PositionBit(raAlignTop));

} // namespace

TableSettingsPageView::TableSettingsPageView(QWidget& configPanel, ControlHost& host, const std::string& ownerKey,
                                             TableSettingsPage page)
    : m_host(host)
    , m_page(std::move(page))
{
    auto panel = std::make_unique<TPanel>(&configPanel, ControlLayout{lpMatchParent, lpMatchParent}, &host);
    // The raw pointer is taken before the unique_ptr moves into the registry, which owns the panel
    // from then on.
    m_panel = panel.get();
    panel->FillParent();
    panel->Init();
    host.registry().add(ownerKey, std::move(panel));

    SettingsChain chain;
    if (m_page.settings)
        BuildSettingsUI(*m_page.settings, *m_panel, host, ownerKey, true, chain);
    // The bottom row goes below the last setting row when the settings built one; with no
    // settings, or none built, it sits centred at the top of the panel.
    TControl* lastRow = chain.last.data();
    ControlLayout rowLayout = lastRow ? WrapLayout(PositionBit(rpCenterHorizontal), PositionBit(raBelow), lastRow)
                                      : WrapLayout(PositionSet(PositionBit(rpCenterHorizontal) | PositionBit(rpTop)));
    auto* row = MakeRegistered<TPanel>(host, ownerKey, m_panel.data(), rowLayout, &host);
    // The check box and both buttons get their first string argument from a fixed key plus this
    // suffix, which carries the table's key.
    const std::string suffix = "~tablegame_" + ownerKey;
    m_hide = MakeRegistered<TCheckBox>(host, ownerKey, row, "_app_hide_game_table" + suffix, m_page.hideTicked,
                                       WrapLayout(PositionSet(PositionBit(rpTop) | PositionBit(rpLeft))),
                                       std::string_view{}, &host);
    m_ok = MakeRegistered<TButton>(host, ownerKey, row, "_app_ok" + suffix, WrapLayout(0, RightOf, m_hide.data()),
                                   std::string_view{}, &host);
    m_cancel = MakeRegistered<TButton>(host, ownerKey, row, "_app_cancel" + suffix, WrapLayout(0, RightOf, m_ok.data()),
                                       std::string_view{}, &host);
    m_ok->setDefault(true);
    m_cancel->setCancel(true);
    // A page without onOk ignores the click; if the check box is already freed, its QPointer is
    // null and OK reports false.
    m_ok->setOnClick(EventHandler([this](EventArgs&) {
        if (m_page.onOk)
            m_page.onOk(m_hide && m_hide->checked());
    }));
    m_cancel->setOnClick(EventHandler([this](EventArgs&) {
        if (m_page.onCancel)
            m_page.onCancel();
    }));
    // The page starts at its first control that takes the keyboard: the
    // first setting's, else the check box.
    for (QWidget* w : m_panel->native()->findChildren<QWidget*>()) {
        // Widgets that take focus only by click, and hidden ones, are skipped; when none
        // qualifies, m_first stays null and focusFirst does nothing.
        if ((w->focusPolicy() & Qt::TabFocus) && !w->isHidden()) {
            m_first = w;
            break;
        }
    }
    // What is typed there replaces the setting, as in a field reached by Tab.
    if (auto* edit = qobject_cast<QLineEdit*>(m_first.data()))
        SelectOnNextFocus(*edit);
    focusFirst();
}

// A panel already freed leaves m_panel null, so the registry is not asked to take it back.
TableSettingsPageView::~TableSettingsPageView()
{
    if (m_panel)
        DisposeScriptObject(m_host.registry().take(m_panel.data()));
}

void TableSettingsPageView::hide()
{
    if (m_panel)
        m_panel->setVisible(false);
}

void TableSettingsPageView::focusFirst()
{
    if (m_first)
        m_first->setFocus(Qt::OtherFocusReason);
}

} // namespace qv
