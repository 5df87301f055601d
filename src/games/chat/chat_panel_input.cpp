// The chat panel's controls and what the user does with them: the history with
// its menu and keys, the message edit with its send menu, Send and Voice.
#include "games/chat/chat_menus.h"
#include "games/chat/chat_panel.h"
#include "games/chat/chat_table.h"
#include "games/state/game.h"

#include "core/funcs_text.h"
#include "core/userinfo.h"
#include "scripthost/api/object_registry.h"
#include "scripthost/controls/control_host.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/crosscontrols_lists.h"
#include "scripthost/controls/crosscontrols_text.h"
#include "scripthost/controls/menu_popup.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

namespace qv {

namespace {

QString toQ(const std::string& s)
{
    return QString::fromStdString(s);
}

// A printable character that starts a message when typed in the history.
bool startsMessage(const QKeyEvent& key)
{
    // Alt, Ctrl and Meta presses are left to short cuts; Shift passes, so a capital letter starts
    // a message too.
    if (key.modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    // Exactly one printable, non-blank character: "a" counts, while a space, Tab or an arrow key
    // (empty text) do not.
    return text.size() == 1 && text[0].isPrint() && !text[0].isSpace();
}

} // namespace

template <typename T>
T* TChatPanel::registered(std::unique_ptr<T> control)
{
    // The raw pointer is taken before the move, because control is empty afterwards; the registry
    // becomes the owner, and m_controls keeps only a QPointer.
    T* raw = control.get();
    m_controls.emplace_back(raw);
    m_table.controlHost().registry().add("chat_panel_" + m_table.uniqueName(), std::move(control));
    return raw;
}

// Puts m_root on the page, fills it with the history above a row of edit, Send and Voice, then
// wires them; wireControls comes last because it uses all four controls.
void TChatPanel::buildControls(QWidget* parent)
{
    ControlHost* host = &m_table.controlHost();
    const std::string unique = m_table.uniqueName();
    m_root = new QWidget(parent);
    m_root->setObjectName(QStringLiteral("ChatRoot"));
    auto* column = new QVBoxLayout(m_root);
    // With no parent, m_root stays a top-level widget and is placed in no layout.
    if (parent) {
        // A page without a layout gets one, so m_root fills it without margins.
        if (!parent->layout())
            new QVBoxLayout(parent);
        parent->layout()->setContentsMargins(0, 0, 0, 0);
        parent->layout()->addWidget(m_root);
    }
    m_history = registered(std::make_unique<TListView>(m_root.data(), "_app_history_of_chat~tgam_" + unique,
                                                       ControlLayout{}, std::string_view{}, host));
    m_edit = registered(std::make_unique<TEdit>(m_root.data(), "~tgam_chat_message_edit_" + unique, ControlLayout{},
                                                std::string_view{}, host));
    m_sendButton = registered(std::make_unique<TButton>(m_root.data(), "_app_send~tgam_chat_message_send_",
                                                        ControlLayout{}, std::string_view{}, host));
    m_voiceButton = registered(std::make_unique<TButton>(m_root.data(), "_app_voice~tgam_chat_message_send_",
                                                         ControlLayout{}, std::string_view{}, host));
    // Stretch 1 gives the history the spare height and, in the row below, gives the edit the spare
    // width.
    column->addWidget(m_history->native(), 1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_edit->native(), 1);
    row->addWidget(m_sendButton->native());
    row->addWidget(m_voiceButton->native());
    column->addLayout(row);
    wireControls();
}

void TChatPanel::wireControls()
{
    m_edit->setHint(m_table.controlHost().lookupCaption("_app_enter_message"));
    m_edit->setText({});
    m_edit->setOnEnter(EventHandler([this](EventArgs&) { m_table.playSound("editor.ogg"); }));
    m_edit->setOnChanged(EventHandler([this](EventArgs&) { updateInputs(); }));
    // Return in the edit sends to everybody, the same as Send.
    connect(m_edit->edit(), &QLineEdit::returnPressed, this, [this] { sendToAll(); });
    m_sendButton->setOnClick(EventHandler([this](EventArgs&) { sendToAll(); }));
    // A null recipient starts a recording for everybody, or stops the running one.
    m_voiceButton->setOnClick(EventHandler([this](EventArgs&) { m_voice->startOrStop(nullptr); }));

    // The menus have no parent; the panel owns them and refills each one as it opens.
    m_historyMenu = std::make_unique<QMenu>();
    m_sendMenu = std::make_unique<QMenu>();
    m_voiceMenu = std::make_unique<QMenu>();
    QTreeWidget* list = m_history->list();
    // Lets eventFilter see the list's key, short cut and focus events before the list does.
    list->installEventFilter(this);
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { clickSelected(); });
    // A list's menu opens where its viewport says.
    popUpOn(list, list->viewport(), [this] { return historyMenu(); });
    popUpOn(m_edit->edit(), m_edit->edit(), [this] { return sendMenu(); });
    popUpOn(m_sendButton->native(), m_sendButton->native(), [this] { return sendMenu(); });
    popUpOn(m_voiceButton->native(), m_voiceButton->native(), [this] { return voiceMenu(); });
    // Sets the first enabled states from the flags' starting values.
    updateInputs();
}

void TChatPanel::popUpOn(QWidget* widget, QWidget* origin, std::function<QMenu*()> menu)
{
    // CustomContextMenu turns the menu key or right click into customContextMenuRequested, with a
    // position in origin's coordinates, which is mapped to the screen; a menu left with no actions
    // does not open.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget, &QWidget::customContextMenuRequested, this, [origin, menu = std::move(menu)](const QPoint& at) {
        QMenu* built = menu();
        if (!built->actions().isEmpty())
            PopUpMenu(*built, origin->mapToGlobal(at));
    });
}

std::string TChatPanel::editText() const
{
    // Before buildControls there is no edit, and the text is empty.
    return m_edit ? m_edit->text() : std::string();
}

void TChatPanel::updateInputs()
{
    // Before the controls exist there is nothing to set.
    if (!m_edit || !m_edit->native())
        return;
    const bool usable = m_chatEnabled && !m_inputDisabled;
    m_edit->setEnabled(usable);
    // Offline, the edit stays enabled but read-only, so a draft can still be read; only Send and
    // Voice go off.
    m_edit->setReadOnly(!m_online);
    // Send also needs text that is not blank: "   " trims to empty and keeps it disabled.
    m_sendButton->setEnabled(usable && m_online && !Trim(editText()).empty());
    m_voiceButton->setEnabled(usable && m_online);
}

bool TChatPanel::focus()
{
    QWidget* list = m_history ? m_history->native() : nullptr;
    // Any hidden part (window, root or list) gives false, and nothing takes the focus.
    if (!list || !m_table.windowShowing() || !m_root->isVisible() || !list->isVisible())
        return false;
    // The page opens on what was said last, as a chat does.
    if (m_history->count() > 0)
        m_history->setItemIndex(m_history->count() - 1);
    list->setFocus(Qt::OtherFocusReason);
    return true;
}

// ---- The history's menu and keys --------------------------------------------

ChatEntryFacts TChatPanel::selectedEntryFacts() const
{
    const TChatMessage* entry = selectedEntry();
    // With no entry, or one without a sender, the facts claim an own text line, so the menu and
    // keys offer only what needs no other user.
    if (!entry || !entry->sender)
        return {ChatKind::Text, true, false}; // no entry: only what needs none
    const bool own = entry->sender->ID == m_users.ownId();
    // The friend list is consulted only for another user's line.
    return {entry->kind, own, !own && m_table.friendExists(entry->sender->name)};
}

QMenu* TChatPanel::historyMenu()
{
    // clear deletes the menu's old actions, and their connections go with them.
    m_historyMenu->clear();
    const ChatEntryFacts facts = selectedEntryFacts();
    const std::string context = "~tablegame_chat_message_list_menu_" + m_table.uniqueName();
    for (const ChatMenuItem& item : HistoryMenuItems(facts)) {
        QAction* action = m_historyMenu->addAction(toQ(m_table.controlHost().lookupCaption(item.key)));
        action->setObjectName(toQ(item.key + context));
        if (!item.shortCut.empty())
            action->setShortcut(QKeySequence(toQ(item.shortCut), QKeySequence::PortableText));
        // Shown in the menu; the list itself answers the keys.
        action->setShortcutContext(Qt::WidgetShortcut);
        const int which = static_cast<int>(item.action);
        // runAction reads the selection again when the item is chosen, so it acts on the entry
        // selected at that moment.
        connect(action, &QAction::triggered, this, [this, which] { runAction(which); });
    }
    return m_historyMenu.get();
}

bool TChatPanel::historyKey(QKeyEvent& key)
{
    // Tried in order: the history's own keys, then plain Return or Enter as a click, then a
    // printable character moved into the edit; anything else goes on to the list.
    if (ChatAction action{}; HistoryKeyAction(selectedEntryFacts(), key, action)) {
        runAction(static_cast<int>(action));
        return true;
    }
    if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && key.modifiers() == Qt::NoModifier) {
        clickSelected();
        return true;
    }
    // The typed character replaces any draft; the cursor goes to its end, so typing "h" leaves "h"
    // with the cursor at 1 and further keys append.
    if (startsMessage(key) && m_edit->native()->isEnabled() && !m_edit->readOnly()) {
        m_edit->setText(key.text().toStdString());
        m_edit->edit()->setFocus(Qt::OtherFocusReason);
        m_edit->edit()->setCursorPosition(static_cast<int>(m_edit->edit()->text().size()));
        return true;
    }
    return false;
}

bool TChatPanel::eventFilter(QObject* watched, QEvent* event)
{
    // An unhandled key returns false and reaches the list as usual.
    if (m_history && watched == m_history->native() && event->type() == QEvent::KeyPress)
        return historyKey(static_cast<QKeyEvent&>(*event));
    // The history's own keys come to it before any of the window's short cuts
    // (F11 is the window's status bar key elsewhere).
    if (m_history && watched == m_history->native() && event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as a KeyPress to the list instead of
        // firing a window short cut, but only for keys HistoryKeyAction knows.
        if (ChatAction action{}; HistoryKeyAction(selectedEntryFacts(), static_cast<QKeyEvent&>(*event), action)) {
            event->accept();
            return true;
        }
    }
    // The focus event is not consumed: it still reaches the list.
    if (m_history && watched == m_history->native() && event->type() == QEvent::FocusIn)
        hintHowToPlay();
    return QObject::eventFilter(watched, event);
}

// A newcomer only watches until he switches "viewer only" off himself, and
// nothing else tells him so: the first time the history has the focus, the
// chat says it with the key, once.
void TChatPanel::hintHowToPlay()
{
    const TUserInfo* own = m_users.own();
    // Once per panel, and only for an own user who is viewer only and not the manager.
    if (m_playHintGiven || !own || !own->ViewerOnly() || m_table.isManager())
        return;
    // Set before the delay, so a second focus within it schedules nothing; if the check after the
    // delay fails, the hint is never given.
    m_playHintGiven = true;
    QTimer::singleShot(PlayHintDelayMs, this, [this] {
        // Checked again after the delay: the user may have switched viewer only off, or the window
        // may have gone, in the meantime.
        const TUserInfo* now = m_users.own();
        if (now && now->ViewerOnly() && m_table.windowShowing())
            m_table.speak(playHint());
    });
}

std::string TChatPanel::playHint() const
{
    std::string key;
    // If several items match, the last one wins; if none does, the key stays empty and the hint
    // ends in ": ".
    for (const ChatMenuItem& item : HistoryKeysOnEveryLine())
        if (item.action == ChatAction::ToggleViewerOnly)
            key = QKeySequence::fromString(toQ(item.shortCut), QKeySequence::PortableText)
                      .toString(QKeySequence::NativeText)
                      .toStdString();
    return m_table.text("_app_you", 0) + " " + m_table.text("_app_set_viewer_only", 2) + ". "
           + m_table.text("_app_setunset_viewer_only", 0) + ": " + key;
}

void TChatPanel::clickSelected()
{
    TChatMessage* entry = selectedEntry();
    if (!entry)
        return;
    // Only the lines below act on Enter or a double click; every other kind does nothing.
    switch (entry->kind) {
    case ChatKind::Voice:
        runAction(static_cast<int>(ChatAction::Play));
        break;
    case ChatKind::ViewerOnlyOn:
    case ChatKind::ViewerOnlyOff:
        runAction(static_cast<int>(ChatAction::ToggleViewerOnly));
        break;
    case ChatKind::ChatOn:
    case ChatKind::ChatOff:
        runAction(static_cast<int>(ChatAction::ToggleChat));
        break;
    case ChatKind::CapOn:
    case ChatKind::CapOff:
        // A cap line acts only when it is the own user's; the viewer-only and chat lines switch
        // the own setting whoever's line it is.
        if (entry->sender && m_users.isOwn(*entry->sender))
            runAction(static_cast<int>(ChatAction::ToggleCap));
        break;
    default:
        break;
    }
}

void TChatPanel::runAction(int which)
{
    // The own switches, the table's visibility and recording need no entry: a
    // user who has not selected one (an empty history) can still use them.
    TChatMessage* entry = selectedEntry();
    // An entry without a sender counts as none, so the name and isOwn below never read a missing
    // user.
    if (entry && !entry->sender)
        entry = nullptr;
    const std::string name = entry ? entry->sender->name : std::string();
    switch (static_cast<ChatAction>(which)) {
    case ChatAction::Play:
        if (entry && entry->kind == ChatKind::Voice)
            m_voice->playOrStop(*entry);
        break;
    case ChatAction::ToggleViewerOnly:
        // The switches change the table's record of the own user, not the chat's copy.
        if (TUserInfo* me = m_table.ownTableUser())
            me->SetViewerOnly(!me->ViewerOnly());
        break;
    case ChatAction::ToggleChat:
        if (TUserInfo* me = m_table.ownTableUser())
            me->SetChatEnabled(!me->ChatEnabled());
        break;
    case ChatAction::ToggleCap:
        // Uses the signed-in user's record, not the table's; with none, nothing happens.
        if (TUserInfo* me = m_table.signedInUser())
            me->SetInvisible(!me->Invisible());
        break;
    case ChatAction::RemoveFriend:
    case ChatAction::AddFriend:
        // Needs another user's line: "+Bob" adds Bob as a friend, "-Bob" removes him.
        if (entry && !m_users.isOwn(*entry->sender))
            m_table.queueFriend((which == static_cast<int>(ChatAction::AddFriend) ? "+" : "-") + name);
        break;
    case ChatAction::ShowOnSite: {
        const std::string web = m_table.webAddress();
        // Needs another user's line and a known web address, otherwise nothing happens, not even
        // the sound.
        if (!entry || m_users.isOwn(*entry->sender) || web.empty())
            break;
        m_table.playSound("request.ogg");
        // The name is a query value: its "&", "#" or blanks must not make another address.
        m_table.openUrl(web + "/index.php?link1=timeline&u=" + QUrl::toPercentEncoding(toQ(name)).toStdString());
        break;
    }
    case ChatAction::HideOrShowTable:
        m_table.hideOrShowTable();
        break;
    case ChatAction::Voice:
        m_voice->startOrStop(nullptr);
        break;
    }
}

// ---- The send menu -----------------------------------------------------------

QMenu* TChatPanel::sendMenu()
{
    m_sendMenu->clear();
    const std::string unique = m_table.uniqueName();
    // Sending to everybody is offered only while the edit can be typed in; the private items below
    // follow the recipients alone.
    if (m_edit->native()->isEnabled() && !m_edit->readOnly()) {
        QAction* all = m_sendMenu->addAction(toQ(m_table.controlHost().lookupCaption("_app_send")));
        all->setObjectName(toQ("_app_send~tablegame_chat_message_send_menu_" + unique));
        // Return is only shown here; with WidgetShortcut the menu does not take the key from the
        // edit.
        all->setShortcut(QKeySequence(Qt::Key_Return));
        all->setShortcutContext(Qt::WidgetShortcut);
        connect(all, &QAction::triggered, this, [this] { sendToAll(); });
    }
    for (const TUserInfo* user : recipients()) {
        const std::string name = m_table.displayName(*user);
        // "Send privately for Bob": a bare name would not say what choosing it does.
        const std::string caption =
            m_table.controlHost().lookupCaption("_app_send") + " "
            + FormatFirst(m_table.text("_app_private_for", static_cast<int>(user->Gender)), name);
        QAction* item = m_sendMenu->addAction(toQ(caption));
        // The id in the object name keeps items apart when two users share a display name.
        item->setObjectName(toQ(name + "~tablegame_chat_message_send_menu_" + std::to_string(user->ID) + "_" + unique));
        // The user is named by id: the list may change before the choice.
        const std::uint32_t id = user->ID;
        connect(item, &QAction::triggered, this, [this, id] { sendPrivately(id); });
    }
    return m_sendMenu.get();
}

QMenu* TChatPanel::voiceMenu()
{
    m_voiceMenu->clear();
    const std::string unique = m_table.uniqueName();
    for (const TUserInfo* user : recipients()) {
        const std::string name = m_table.displayName(*user);
        QAction* item = m_voiceMenu->addAction(toQ(name));
        item->setObjectName(toQ(name + "~tablegame_chat_voice_send_menu_" + std::to_string(user->ID) + "_" + unique));
        const std::uint32_t id = user->ID;
        connect(item, &QAction::triggered, this, [this, id] {
            // Only a new recording gets a recipient; a running one is not redirected.
            if (TUserInfo* to = recipient(id); to && !m_voice->recording())
                m_voice->startOrStop(to);
        });
    }
    return m_voiceMenu.get();
}

} // namespace qv
