// The manager's settings page of a new table, on the window's config panel:
// one row per visible setting of the game, then a row with the check box
// that hides the table, OK (the default button) and Cancel (the cancel
// button). Every control is registered under the table's unique name, so it
// goes with the table's script objects.
#pragma once

#include "games/table/table_views.h"

#include <QPointer>

#include <string>

class QWidget;

namespace qv {

class ControlHost;
class TButton;
class TCheckBox;
class TPanel;

class TableSettingsPageView {
public:
    // Builds the page filling configPanel; ownerKey is the table's unique name.
    TableSettingsPageView(QWidget& configPanel, ControlHost& host, const std::string& ownerKey,
                          TableSettingsPage page);
    // A page built again replaces this one: its controls go with it.
    ~TableSettingsPageView();

    void hide();
    // Gives the focus to the first control of the page.
    void focusFirst();

    TPanel* panel() const { return m_panel.data(); }
    TCheckBox* hideCheck() const { return m_hide.data(); }
    TButton* okButton() const { return m_ok.data(); }
    TButton* cancelButton() const { return m_cancel.data(); }

private:
    ControlHost& m_host;
    TableSettingsPage m_page;
    QPointer<TPanel> m_panel;
    QPointer<TCheckBox> m_hide;
    QPointer<TButton> m_ok, m_cancel;
    QPointer<QWidget> m_first;
};

} // namespace qv
