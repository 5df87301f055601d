/*
 * Script-facing menus and items built on Qt actions. A TMenu owns its items in m_items and creates
 * its native menu on the first attach. Each item owns a new QAction, or borrows a main-window
 * action through AddItemA. Only owned actions are deleted, put in radio groups or disconnected.
 * Teardown runs in both directions: Clear detaches items and hands them for disposal, and an item
 * destroyed alone removes itself from its menu through release.
 */
#include "scripthost/controls/script_menus.h"

#include "scripthost/controls/control_host.h"
#include "scripthost/controls/control_names_p.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace qv {

namespace {

// The length is passed explicitly, so the view need not end in a null character.
QString toQ(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// A short-cut text in Qt's portable syntax; anything Qt cannot read fully gives none.
QKeySequence parseShortCut(std::string_view text)
{
    const QKeySequence sequence = QKeySequence::fromString(toQ(text), QKeySequence::PortableText);
    // One unreadable key voids the whole sequence, so a partly parsed short cut is never bound.
    for (int i = 0; i < sequence.count(); ++i)
        if (sequence[i].key() == Qt::Key_unknown || sequence[i].key() == 0)
            return {};
    return sequence;
}

QString captionFor(ControlHost* host, std::string_view name)
{
    // Without a host, the caption key itself becomes the caption.
    const std::string key = controls_p::CaptionKeyOf(name);
    return QString::fromStdString(host ? host->lookupCaption(key) : key);
}

QString itemName(std::string_view name)
{
    // AddItemA later replaces this "m" object name with an "a" name.
    return QStringLiteral("m") + QString::fromStdString(controls_p::ControlNameOf(name));
}

} // namespace

TMenu::TMenu(QWidget* nativeMenu, Kind kind, ControlHost* host)
    : TScriptObject(host)
    , m_native(nativeMenu)
    , m_kind(kind)
{ }

TMenu::TMenu(std::function<QWidget*()> makeNativeMenu, Kind kind, ControlHost* host)
    : TScriptObject(host)
    , m_makeNative(std::move(makeNativeMenu))
    , m_kind(kind)
{ }

TMenu::~TMenu()
{
    markDisposed();
    Clear();
}

TMenuItem* TMenu::item(int index) const
{
    // Valid indexes run from 0 to count() - 1; anything else raises a script error that names the
    // index.
    if (index < 0 || index >= count())
        throw TScriptError("Menu item index out of bounds (" + std::to_string(index) + ")");
    return m_items[static_cast<std::size_t>(index)].get();
}

TMenuItem* TMenu::AddItem(TMenuItem* parent, std::string_view name, std::string_view onClick,
                          const MenuItemOptions& options)
{
    auto item = std::unique_ptr<TMenuItem>(new TMenuItem(this, host()));
    // The action is created without a parent; m_ownsAction makes the item responsible for deleting
    // it.
    auto* action = new QAction(captionFor(host(), name));
    action->setObjectName(itemName(name));
    action->setShortcut(parseShortCut(options.shortCut));
    // Radio items are checkable even when unchecked, so they can become checked later.
    action->setCheckable(options.checked || options.radio);
    action->setChecked(options.checked);
    action->setEnabled(options.enabled);
    action->setVisible(options.visible);
    item->m_action = action;
    item->m_ownsAction = true;
    item->m_tag = options.tag;
    TMenuItem* raw = attach(std::move(item), parent, options);
    connect(action, &QAction::triggered, raw, &TMenuItem::click);
    // The handler is looked up only when onClick names a procedure and a host exists; otherwise
    // click does nothing.
    if (!IsNoProcedure(onClick) && host())
        raw->m_onClick = host()->findScriptEvent(onClick);
    return raw;
}

TMenuItem* TMenu::AddItemA(TMenuItem* parent, std::string_view name, std::string_view onClick,
                           const MenuItemOptions& options, EventHandler hostHandler)
{
    const bool clickIsNone = onClick == "0" || static_cast<bool>(hostHandler);
    // A named item with no short cut and no script click reuses the main-window action "a" plus
    // its caption key. That borrowed action is not owned: it is never deleted or put in a radio
    // group, and it gets no click connection.
    if (!name.empty() && options.shortCut.empty() && clickIsNone && host()) {
        const std::string actionName = "a" + controls_p::CaptionKeyOf(name);
        if (QAction* existing = host()->findMainWindowAction(actionName)) {
            auto item = std::unique_ptr<TMenuItem>(new TMenuItem(this, host()));
            item->m_action = existing;
            item->m_tag = options.tag;
            return attach(std::move(item), parent, options);
        }
    }
    // When a host handler is given, the script procedure name is dropped so that AddItem looks
    // nothing up; the handler is set below.
    TMenuItem* raw = AddItem(parent, name, hostHandler ? std::string_view() : onClick, options);
    QAction* action = raw->action();
    action->setObjectName(QStringLiteral("a") + QString::fromStdString(controls_p::ControlNameOf(name)));
    // The item still counts as owner of the action after it is reparented.
    if (host() && host()->actionOwner()) {
        // Window-wide, so that its short cut works wherever the focus is.
        action->setParent(host()->actionOwner());
        host()->actionOwner()->addAction(action);
    }
    if (hostHandler)
        raw->m_onClick = std::move(hostHandler);
    return raw;
}

TMenuItem* TMenu::AddSubmenu(TMenuItem* parent, std::string_view name, bool visible, bool enabled, int tag)
{
    if (m_kind != Kind::MainMenu)
        throw TScriptError("Context menu do not have addSubmenu function!");
    MenuItemOptions options;
    options.visible = visible;
    options.enabled = enabled;
    options.tag = tag;
    // A submenu is an item without a click; its QMenu appears when the first child attaches.
    return AddItem(parent, name, {}, options);
}

TMenuItem* TMenu::attach(std::unique_ptr<TMenuItem> item, TMenuItem* parent, const MenuItemOptions& options)
{
    QAction* action = item->m_action;
    // std::exchange clears the factory, so the native menu is built at most once.
    if (!m_native && m_makeNative)
        m_native = std::exchange(m_makeNative, nullptr)();
    QWidget* target = m_native;
    // A child goes into its parent's submenu only when that parent belongs to this menu and has an
    // action; otherwise it goes to the top level.
    if (parent && parent->m_menu == this && parent->m_action)
        target = parent->subMenu();
    if (target && action)
        target->addAction(action);
    if (options.radio && action && item->m_ownsAction) {
        // Groups are keyed by parent item and radioIndex, so the same index under two parents
        // gives two separate groups.
        auto& group = m_radioGroups[{parent, options.radioIndex}];
        if (!group)
            group = new QActionGroup(m_native);
        group->addAction(action);
    }
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

void TMenu::Clear()
{
    while (!m_items.empty()) {
        // Each item leaves m_items before disposal, so the release call in its destructor finds
        // nothing left to erase.
        std::unique_ptr<TMenuItem> last = std::move(m_items.back());
        m_items.pop_back();
        last->detach();
        last->m_menu = nullptr; // it may outlive the menu when it waits for deletion
        DisposeScriptObject(std::move(last));
    }
    // The groups are deleted only after the loop above has detached every action from them.
    for (auto& [key, group] : m_radioGroups)
        delete group.data();
    m_radioGroups.clear();
}

void TMenu::release(TMenuItem* item)
{
    // Called from the item's destructor; the unique_ptr is released rather than reset, so the item
    // is not deleted twice.
    std::erase_if(m_items, [item](std::unique_ptr<TMenuItem>& p) {
        if (p.get() != item)
            return false;
        (void)p.release(); // already being destroyed
        return true;
    });
}

TMenuItem::TMenuItem(TMenu* menu, ControlHost* host)
    : TScriptObject(host)
    , m_menu(menu)
{ }

TMenuItem::~TMenuItem()
{
    markDisposed();
    detach();
    if (m_menu)
        m_menu->release(this);
    if (m_ownsAction)
        delete m_action.data();
}

void TMenuItem::detach()
{
    // Out of every menu now, even when the item itself has to wait for deletion.
    if (!m_action)
        return;
    // An owned action leaves every widget and its radio group, and its connection to this item is
    // cut. A borrowed action only leaves this menu's native widget.
    if (m_ownsAction) {
        for (QObject* w : m_action->associatedObjects())
            if (auto* widget = qobject_cast<QWidget*>(w))
                widget->removeAction(m_action);
        if (QActionGroup* group = m_action->actionGroup())
            group->removeAction(m_action);
        m_action->disconnect(this);
    } else if (m_menu && m_menu->nativeMenu()) {
        m_menu->nativeMenu()->removeAction(m_action);
    }
    if (m_subMenu) {
        // The submenu is unlinked from the action before it is destroyed.
        m_action->setMenu(static_cast<QMenu*>(nullptr));
        m_subMenu.reset();
    }
}

QMenu* TMenuItem::subMenu()
{
    if (!m_subMenu) {
        m_subMenu = std::make_unique<QMenu>();
        m_action->setMenu(m_subMenu.get());
    }
    return m_subMenu.get();
}

std::string TMenuItem::caption() const
{
    return m_action ? m_action->text().toStdString() : std::string();
}

void TMenuItem::setCaption(const std::string& caption)
{
    if (m_action)
        m_action->setText(QString::fromStdString(caption));
}

bool TMenuItem::enabled() const
{
    return m_action && m_action->isEnabled();
}

void TMenuItem::setEnabled(bool enabled)
{
    if (m_action)
        m_action->setEnabled(enabled);
}

void TMenuItem::click()
{
    // A trigger that arrives after disposal is ignored.
    if (!m_onClick || isDisposed())
        return;
    // While any interface is loading, the click is dropped rather than queued, and the host says a
    // wait message instead.
    if (host() && host()->anyInterfaceLoading()) {
        host()->sayText("_app_please_wait");
        return;
    }
    fire(m_onClick);
}

} // namespace qv
