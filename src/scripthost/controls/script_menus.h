// TMenu and TMenuItem: a script's handle on one native menu (a window's menu bar
// or a control's popup menu) and the items it adds. The menu owns its items;
// every rebuild empties it, so handles kept by a script from an earlier build
// become invalid.
//
// Short-cut texts use Qt's portable key-sequence syntax: modifiers and one key
// joined by "+", case-insensitive, for example "Ctrl+N", "Shift+F10", "Alt+Enter",
// "F5" or "Ctrl+Shift+S". A text Qt cannot read gives no short cut.
#pragma once

#include "scripthost/api/script_object.h"

#include <QPointer>

#include <functional>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QWidget;

namespace qv {

class TMenuItem;

// The options of a new item, with the scripts' defaults.
struct MenuItemOptions {
    std::string shortCut;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    bool radio = false;
    int radioIndex = 0;
    int tag = 0;
};

class TMenu : public TScriptObject {
    Q_OBJECT
public:
    enum class Kind {
        MainMenu,
        Context
    };

    // `nativeMenu` is a QMenuBar (a window's main menu) or a QMenu (a popup); not owned.
    TMenu(QWidget* nativeMenu, Kind kind, ControlHost* host);
    // A main menu whose menu bar is made when its first item is added: a window
    // whose scripts add no menu then has no menu bar to make.
    TMenu(std::function<QWidget*()> makeNativeMenu, Kind kind, ControlHost* host);
    ~TMenu() override;
    ControlKind kind() const override { return ControlKind::Menu; }

    // A plain item calling the script procedure `onClick` (by name).
    TMenuItem* AddItem(TMenuItem* parent, std::string_view name, std::string_view onClick,
                       const MenuItemOptions& options = {});
    // An item bound to an action: an existing action of the main window when the
    // name is one and neither short cut nor click procedure is given, else a new one.
    TMenuItem* AddItemA(TMenuItem* parent, std::string_view name, std::string_view onClick,
                        const MenuItemOptions& options = {}, EventHandler hostHandler = {});
    // A plain item to add other items under; only on a window's main menu.
    TMenuItem* AddSubmenu(TMenuItem* parent, std::string_view name, bool visible = true, bool enabled = true,
                          int tag = 0);
    // Free every item, last first.
    void Update() { Clear(); }
    void Clear();

    int count() const { return static_cast<int>(m_items.size()); }
    TMenuItem* item(int index) const;
    QWidget* nativeMenu() const { return m_native.data(); }
    Kind menuKind() const { return m_kind; }

private:
    friend class TMenuItem;
    TMenuItem* attach(std::unique_ptr<TMenuItem> item, TMenuItem* parent, const MenuItemOptions& options);
    void release(TMenuItem* item);

    QPointer<QWidget> m_native;
    std::function<QWidget*()> m_makeNative;
    Kind m_kind;
    std::vector<std::unique_ptr<TMenuItem>> m_items;
    std::map<std::pair<const TMenuItem*, int>, QPointer<QActionGroup>> m_radioGroups;
};

class TMenuItem : public TScriptObject {
    Q_OBJECT
public:
    ~TMenuItem() override;
    ControlKind kind() const override { return ControlKind::MenuItem; }

    std::string caption() const;
    void setCaption(const std::string& caption);
    bool enabled() const;
    void setEnabled(bool enabled);
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    TMenuItem* getSelf() { return this; }
    const EventHandler& onClick() const { return m_onClick; }
    void setOnClick(EventHandler handler) { m_onClick = std::move(handler); }

    // The item's click: "please wait" while an interface loads, else onClick.
    void click();
    QAction* action() const { return m_action.data(); }
    TMenu* menu() const { return m_menu; }

private:
    friend class TMenu;
    TMenuItem(TMenu* menu, ControlHost* host);
    void detach();
    // The sub-menu that items added under this one go into.
    QMenu* subMenu();

    TMenu* m_menu;
    QPointer<QAction> m_action;
    bool m_ownsAction = false;
    std::unique_ptr<QMenu> m_subMenu;
    EventHandler m_onClick;
    int m_tag = 0;
};

} // namespace qv
