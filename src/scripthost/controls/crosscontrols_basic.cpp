#include "scripthost/controls/crosscontrols_basic.h"

#include "scripthost/api/object_registry.h"
#include "scripthost/controls/control_host.h"
#include "scripthost/controls/key_codes.h"
#include "scripthost/controls/script_menus.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

namespace qv {

namespace {

// Enter and Esc for a whole window, as users of dialog boxes expect: a key press
// that no focused control took reaches the window, which presses its default
// (Enter) or cancel (Esc) button.
class DialogKeys final : public QObject {
public:
    static DialogKeys* of(QWidget* window)
    {
        static constexpr char Name[] = "qvDialogKeys";
        auto* keys = window->findChild<DialogKeys*>(QLatin1String(Name), Qt::FindDirectChildrenOnly);
        if (!keys) {
            keys = new DialogKeys(window);
            keys->setObjectName(QLatin1String(Name));
        }
        return keys;
    }

    void set(QPushButton* button, ControlHost* host, bool isDefault, bool on)
    {
        auto& list = isDefault ? m_default : m_cancel;
        std::erase_if(list, [button](const Entry& e) { return !e.button || e.button == button; });
        if (on)
            list.push_back({button, host});
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier)
            return false;
        // Enter in a list is the list's (it opens the item the user is on),
        // even when the list lets it pass.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return !qobject_cast<QAbstractItemView*>(QApplication::focusWidget())
                   && press(m_default, IsScreenReaderKey(*key));
        if (key->key() == Qt::Key_Escape)
            return press(m_cancel, false);
        return false;
    }

private:
    explicit DialogKeys(QWidget* window)
        : QObject(window)
    {
        window->installEventFilter(this);
    }

    struct Entry {
        QPointer<QPushButton> button;
        ControlHost* host = nullptr;
    };

    // A running screen reader's own key (its where-am-I) presses nothing.
    static bool press(const std::vector<Entry>& list, bool readerKey)
    {
        for (const auto& e : list) {
            if (e.button && e.button->isVisible() && e.button->isEnabled()) {
                if (!(readerKey && e.host && e.host->readerReadsScreen()))
                    e.button->click();
                return true;
            }
        }
        return false;
    }

    std::vector<Entry> m_default;
    std::vector<Entry> m_cancel;
};

bool isLeftRelease(QEvent* event)
{
    return event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
}

} // namespace

TButton::TButton(ControlOwner owner, std::string_view name, const ControlLayout& layout, std::string_view onClick,
                 ControlHost* host)
    : TControl(owner, new QPushButton, name, layout, host)
{
    markKind();
    // Enter on a focused button presses it, as on every other desktop.
    button()->setAutoDefault(true);
    connect(button(), &QPushButton::clicked, this, &TControl::ClickGuard);
    setOnClick(bindEvent(onClick));
}

QPushButton* TButton::button() const
{
    return static_cast<QPushButton*>(native());
}

void TButton::setDefault(bool value)
{
    m_default = value;
    if (!button())
        return;
    button()->setDefault(value);
    DialogKeys::of(button()->window())->set(button(), host(), true, value);
}

void TButton::setCancel(bool value)
{
    m_cancel = value;
    if (button())
        DialogKeys::of(button()->window())->set(button(), host(), false, value);
}

bool TButton::nativeEvent(QEvent* event)
{
    // The toolkit presses a focused button on either Enter; a running screen
    // reader's where-am-I is the keypad's.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    return IsScreenReaderKey(*static_cast<QKeyEvent*>(event)) && host() && host()->readerReadsScreen();
}

void TButton::SetFocus()
{
    QWidget* w = native();
    if (w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus)
        w->setFocus(Qt::OtherFocusReason);
}

TCheckBox::TCheckBox(ControlOwner owner, std::string_view name, bool checked, const ControlLayout& layout,
                     std::string_view onClick, ControlHost* host)
    : TControl(owner, new QCheckBox, name, layout, host)
{
    markKind();
    static_cast<QCheckBox*>(native())->setChecked(checked);
    // Like the toolkit it stands in for, a change of the check mark is a click,
    // whether the user or the script made it.
    connect(static_cast<QCheckBox*>(native()), &QCheckBox::toggled, this, &TControl::ClickGuard);
    setOnClick(bindEvent(onClick));
}

bool TCheckBox::checked() const
{
    return native() && static_cast<QCheckBox*>(native())->isChecked();
}

void TCheckBox::setChecked(bool checked)
{
    if (native())
        static_cast<QCheckBox*>(native())->setChecked(checked);
}

void TCheckBox::SetFocus()
{
    if (native())
        native()->setFocus(Qt::OtherFocusReason);
}

TLabel::TLabel(ControlOwner owner, std::string_view name, const ControlLayout& layout, ControlHost* host)
    : TControl(
        owner, new QLabel, name,
        [&] {
            ControlLayout l = layout;
            l.enabled = true;
            return l;
        }(),
        host)
{
    markKind();
    // A caption may come from another player: it is shown as written, never laid
    // out as rich text.
    label()->setTextFormat(Qt::PlainText);
}

QLabel* TLabel::label() const
{
    return static_cast<QLabel*>(native());
}

bool TLabel::nativeEvent(QEvent* event)
{
    if (isLeftRelease(event))
        ClickGuard();
    return false;
}

TAlignment TLabel::alignment() const
{
    if (!label())
        return taLeft;
    const auto a = label()->alignment();
    return (a & Qt::AlignRight) ? taRight : (a & Qt::AlignHCenter) ? taCenter : taLeft;
}

void TLabel::setAlignment(TAlignment alignment)
{
    if (!label())
        return;
    const Qt::Alignment h = alignment == taRight    ? Qt::AlignRight
                            : alignment == taCenter ? Qt::AlignHCenter
                                                    : Qt::AlignLeft;
    label()->setAlignment(h | Qt::AlignVCenter);
}

bool TLabel::wordWrap() const
{
    return label() && label()->wordWrap();
}

void TLabel::setWordWrap(bool wrap)
{
    if (label())
        label()->setWordWrap(wrap);
}

TControl* TLabel::focusControl() const
{
    if (!label() || !label()->buddy() || !host())
        return nullptr;
    return host()->registry().findScriptControl(label()->buddy());
}

void TLabel::setFocusControl(TControl* control)
{
    if (!label())
        return;
    TControl* former = focusControl();
    label()->setBuddy(control ? control->native() : nullptr);
    if (former && former != control)
        former->refreshAccessibleName(); // no longer named by this label
    if (control)
        control->setNamingLabel(label());
}

namespace {

// A panel's natural size is the extent of the children placed in it. A plain
// frame has none, and one made without a parent starts at a window's default
// size (640 x 480), which then counts as its content for the layout.
class PanelFrame : public QFrame {
public:
    QSize sizeHint() const override
    {
        QRect extent;
        for (const QObject* child : children()) {
            const auto* w = qobject_cast<const QWidget*>(child);
            if (w && !w->isWindow() && !w->isHidden())
                extent |= w->geometry();
        }
        const int frame = 2 * frameWidth();
        return {std::max(0, extent.right() + 1) + frame, std::max(0, extent.bottom() + 1) + frame};
    }
};

} // namespace

TPanel::TPanel(ControlOwner owner, const ControlLayout& layout, ControlHost* host)
    : TControl(owner, new PanelFrame, {}, layout, host)
{
    markKind();
}

namespace {

ControlLayout rootLayout()
{
    ControlLayout l;
    l.width = lpMatchParent;
    l.height = lpMatchParent;
    l.visible = false;
    return l;
}

} // namespace

TSelf::TSelf(QWidget* parentPanel, ControlHost* host)
    : TPanel(parentPanel, rootLayout(), host)
{
    markKind();
}

void TSelf::setEvent(SelfEvent which, EventHandler handler)
{
    m_events[static_cast<std::size_t>(which)] = std::move(handler);
}

void TSelf::fireEvent(SelfEvent which, EventArgs args)
{
    fire(eventHandler(which), std::move(args));
}

void TSelf::DoMainMenu(TMenu& menu)
{
    menu.Clear();
    for (const EventHandler& h : std::vector<EventHandler>(m_mainMenu))
        menu.fire(h);
}

void TSelf::DoFriendsMenu(TMenu& menu)
{
    menu.Clear();
    for (const EventHandler& h : std::vector<EventHandler>(m_friendsMenu))
        menu.fire(h);
}

} // namespace qv
