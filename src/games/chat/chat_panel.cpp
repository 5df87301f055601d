/*
 * Keeps a table chat's history: copies of the users in m_users, entries in m_entries, each shown
 * as a row of m_history whose object is the entry. Users arrive through addUser, removeUser,
 * userChanged and userInvisibleChanged; once bound, a copy reports its viewer-only, cap, chat and
 * away changes through its callbacks. Each change removes that user's older lines of the same kind
 * before adding the new one, so a user keeps at most one line of each switch. announce plays a
 * sound and speaks the line only when canAnnounce lets it. Switching the own chat moves the
 * table's page, and sending goes out as a "msgtxt" request numbered from the shared counter.
 */
#include "games/chat/chat_panel.h"

#include "core/funcs_text.h"
#include "core/userinfo.h"
#include "games/chat/chat_lines.h"
#include "games/chat/chat_table.h"
#include "games/table/tgam_interf.h"
#include "scripthost/api/object_registry.h"
#include "scripthost/controls/control_host.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/crosscontrols_lists.h"
#include "scripthost/controls/crosscontrols_text.h"

#include <QMenu>
#include <QTreeWidget>

#include <algorithm>

namespace qv {

// The voice starts as NoChatVoice, so m_voice is never null.
TChatPanel::TChatPanel(IChatTable& table, QWidget* parent, ChatCounter& counter)
    : m_table(table)
    , m_counter(counter)
    , m_users(table.ownUserId())
    , m_voice(std::make_unique<NoChatVoice>())
{
    buildControls(parent);
}

TChatPanel::~TChatPanel()
{
    // Order matters: the voice goes first, then every copy is unbound so user changes no longer
    // reach the panel, then the menus, then the widgets' filters and connections.
    m_voice.reset();
    for (TUserInfo* copy : m_users.all())
        unbindCallbacks(*copy);
    m_historyMenu.reset();
    m_sendMenu.reset();
    m_voiceMenu.reset();
    // Nothing the widgets do while they go may reach this half-gone panel.
    for (const QPointer<TScriptObject>& object : m_controls) {
        const auto* control = qobject_cast<const TControl*>(object.data());
        if (QWidget* w = control ? control->native() : nullptr) {
            w->removeEventFilter(this);
            disconnect(w, nullptr, this, nullptr);
        }
    }
    // The widget pointers go to null before the controls are deleted.
    m_history = nullptr, m_edit = nullptr, m_sendButton = nullptr, m_voiceButton = nullptr;
    // The controls leave the registry and go, the last made first.
    ScriptObjectRegistry& registry = m_table.controlHost().registry();
    for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
        if (*it)
            registry.take(it->data()).reset();
    delete m_root.data();
}

void TChatPanel::setVoice(std::unique_ptr<IChatVoice> voice)
{
    // A null voice falls back to NoChatVoice, keeping m_voice non-null.
    m_voice = voice ? std::move(voice) : std::make_unique<NoChatVoice>();
}

// ---- Entries ---------------------------------------------------------------

std::string TChatPanel::lineOf(const TChatMessage& entry) const
{
    const TUserInfo* me = m_table.signedInUser();
    const ChatWords words{[this](std::string_view key, int form) { return m_table.text(key, form); },
                          [this](const TUserInfo& user) { return m_table.displayName(user); }};
    // Role 0 applies when nobody is signed in, so no platforms are shown.
    return ChatLine(entry, m_users.ownId(), me ? me->Role : 0, words);
}

TChatMessage& TChatPanel::addEntry(ChatKind kind, TUserInfo* sender, TUserInfo* recipient, std::string text)
{
    // The number comes from the counter shared by every table, so no two entries of the program
    // share one.
    m_entries.push_back(std::make_unique<TChatMessage>(m_counter.take(), kind, sender, recipient, std::move(text)));
    TChatMessage& entry = *m_entries.back();
    const int row = m_history->Add({lineOf(entry)}, &entry);
    // A list entered for the first time starts on a line, not on nothing.
    if (m_history->itemIndex() < 0)
        m_history->setItemIndex(row);
    return entry;
}

bool TChatPanel::canAnnounce(const TUserInfo& user, ChatKind kind) const
{
    const auto k = static_cast<int>(kind);
    const bool own = m_users.isOwn(user);
    // For the own user the kinds numbered below 2 or above 8 (Joined, Left, CapOn, CapOff, Away,
    // Back) are never spoken.
    if (own && (k < 2 || k > 8))
        return false;
    if (!m_root || !m_root->isEnabled() || m_table.appClosing() || !m_table.windowShowing())
        return false;
    // With the chat off, others' lines are spoken only for joins, leaves and viewer-only switches,
    // before the game starts, and only to the manager.
    if (!m_chatEnabled && !own) {
        const bool tableLine = kind == ChatKind::Joined || kind == ChatKind::Left || kind == ChatKind::ViewerOnlyOn
                               || kind == ChatKind::ViewerOnlyOff;
        return tableLine && !m_table.gameStarted() && m_table.isManager();
    }
    return true;
}

void TChatPanel::announce(const TChatMessage& entry, std::string_view sound)
{
    // Entries without a sender are never spoken.
    if (!entry.sender || !canAnnounce(*entry.sender, entry.kind))
        return;
    if (!sound.empty())
        m_table.playSound(sound);
    m_table.speak(lineOf(entry));
}

void TChatPanel::addAndAnnounce(ChatKind kind, TUserInfo& user, std::string_view sound)
{
    announce(addEntry(kind, &user), sound);
}

void TChatPanel::removeOlder(const TUserInfo& user, std::initializer_list<ChatKind> kinds)
{
    // Removes each of the user's entries of the given kinds, its row first; erase returns the next
    // iterator, so no entry is skipped.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        TChatMessage& e = **it;
        if (e.sender != &user || std::find(kinds.begin(), kinds.end(), e.kind) == kinds.end()) {
            ++it;
            continue;
        }
        const int row = m_history->indexOfObject(&e);
        if (row >= 0)
            m_history->Delete(row);
        it = m_entries.erase(it);
    }
}

TChatMessage* TChatPanel::selectedEntry() const
{
    const int row = m_history->itemIndex();
    // A row whose object is not a chat message gives nullptr.
    return row < 0 ? nullptr : qobject_cast<TChatMessage*>(m_history->object(row));
}

// ---- Users -----------------------------------------------------------------

bool TChatPanel::visibleOrOwn(const TUserInfo& copy) const
{
    return !copy.Invisible() || m_users.isOwn(copy);
}

std::vector<TUserInfo*> TChatPanel::recipients() const
{
    // Only bound copies count: a user who left or put the cap on has been unbound and is not
    // offered as a recipient.
    std::vector<TUserInfo*> users;
    for (TUserInfo* copy : m_users.all())
        if (!m_users.isOwn(*copy) && m_users.bound(*copy) && !copy->Invisible())
            users.push_back(copy);
    return users;
}

TUserInfo* TChatPanel::recipient(std::uint32_t userId) const
{
    const std::vector<TUserInfo*> now = recipients();
    const auto it = std::find_if(now.begin(), now.end(), [userId](const TUserInfo* u) { return u->ID == userId; });
    // A user not among the recipients gives nullptr, and sendPrivately then sends nothing.
    return it == now.end() ? nullptr : *it;
}

void TChatPanel::bindCallbacks(TUserInfo& copy)
{
    copy.OnViewerOnlyChanging = [this](TUserInfo& u, bool& allow) {
        // Viewer-only changes are always allowed; the panel only reports them.
        allow = true;
        viewerOnlyChanged(u);
    };
    copy.OnInvisibleChanging = [this](TUserInfo& u, bool& allow) { invisibleChanging(u, allow); };
    copy.OnChatEnabledChanged = [this](TUserInfo& u) { chatChanged(u); };
    copy.OnAwayChanged = [this](TUserInfo& u) { awayChanged(u); };
    m_users.setBound(copy, true);
}

void TChatPanel::unbindCallbacks(TUserInfo& copy)
{
    copy.OnViewerOnlyChanging = nullptr;
    copy.OnInvisibleChanging = nullptr;
    copy.OnChatEnabledChanged = nullptr;
    copy.OnAwayChanged = nullptr;
    m_users.setBound(copy, false);
}

// A user who comes (or shows again): the join line, a line when its chat is
// off (spoken without a sound), and from now on its changes are reported.
void TChatPanel::joinLines(TUserInfo& copy)
{
    addAndAnnounce(ChatKind::Joined, copy, "user_connected.ogg");
    if (!copy.ChatEnabled())
        addAndAnnounce(ChatKind::ChatOff, copy, {});
    bindCallbacks(copy);
}

void TChatPanel::addUser(TUserInfo& user)
{
    const bool own = user.ID == m_users.ownId();
    // An invisible other user gets no join line; the own user always does.
    if (user.Invisible() && !own)
        return;
    // A bound copy means the user is already shown, so a second addUser adds no second join line.
    if (const TUserInfo* present = m_users.find(user.ID); present && m_users.bound(*present))
        return;
    TUserInfo& copy = m_users.copyOf(user, m_table.languageCode());
    joinLines(copy);
    if (!own)
        return;
    // The own switches as the table has them, without moving the page.
    m_chatEnabled = copy.ChatEnabled();
    // A cap worn on entry goes through invisibleChanging, which adds the own cap line and disables
    // the inputs.
    if (copy.Invisible()) {
        bool allow = true;
        invisibleChanging(copy, allow);
    }
    updateInputs();
}

void TChatPanel::removeUser(const TUserInfo& user)
{
    TUserInfo* present = m_users.find(user.ID);
    // The unbound copy makes a later visible addUser or cap removal read as a join.
    if (user.Invisible() && !m_users.isOwn(user)) {
        // Nobody saw the user leave, but a later visible return is a join.
        if (present)
            unbindCallbacks(*present);
        return;
    }
    TUserInfo& copy = m_users.copyOf(user, m_table.languageCode());
    // The copy is marked logged out before its leaving line is added.
    copy.SetLoggedIn(false);
    addAndAnnounce(ChatKind::Left, copy, "user_disconnected.ogg");
    unbindCallbacks(copy);
}

void TChatPanel::userChanged(TUserInfo& user)
{
    // Only the copy is refreshed; no line is added.
    m_users.copyOf(user, m_table.languageCode());
}

void TChatPanel::userInvisibleChanged(TUserInfo& user)
{
    // A copy that reports its own changes tells the chat through its events.
    const TUserInfo* present = m_users.find(user.ID);
    const bool reports = present && m_users.bound(*present);
    TUserInfo& copy = m_users.copyOf(user, m_table.languageCode());
    // Somebody the chat never saw who puts the cap on has nothing to leave.
    if (reports || (copy.Invisible() && !m_users.isOwn(copy)))
        return;
    bool allow = true;
    invisibleChanging(copy, allow);
}

void TChatPanel::viewerOnlyChanged(TUserInfo& copy)
{
    // Invisible users' viewer-only changes make no line.
    if (!visibleOrOwn(copy))
        return;
    removeOlder(copy, {ChatKind::ViewerOnlyOn, ChatKind::ViewerOnlyOff});
    const bool on = copy.ViewerOnly();
    addAndAnnounce(on ? ChatKind::ViewerOnlyOn : ChatKind::ViewerOnlyOff, copy,
                   on ? "viewer_only_on.ogg" : "viewer_only_off.ogg");
}

void TChatPanel::chatChanged(TUserInfo& copy)
{
    if (!visibleOrOwn(copy))
        return;
    removeOlder(copy, {ChatKind::ChatOn, ChatKind::ChatOff});
    const bool on = copy.ChatEnabled();
    // The line is always added; only whether it is spoken and with which sound depends on whose
    // chat it is.
    TChatMessage& entry = addEntry(on ? ChatKind::ChatOn : ChatKind::ChatOff, &copy);
    if (!m_users.isOwn(copy)) {
        announce(entry, on ? "chat_on.ogg" : "chat_off.ogg");
        return;
    }
    // The own chat switched on opens the chat on this very line, which is read
    // there: said here as well, it came twice.
    if (on && !m_chatEnabled) {
        if (canAnnounce(copy, entry.kind))
            m_table.playSound("chat_on.ogg");
    } else {
        announce(entry, on ? "chat_on.ogg" : "chat_off.ogg");
    }
    // Runs after the line is added; it does nothing when m_chatEnabled already has this value.
    ownChatSwitched(on);
}

void TChatPanel::awayChanged(TUserInfo& copy)
{
    // The own user's away state and invisible users are never reported.
    if (copy.Invisible() || m_users.isOwn(copy))
        return;
    removeOlder(copy, {ChatKind::Joined, ChatKind::Left, ChatKind::Away, ChatKind::Back});
    const bool away = copy.Away();
    addAndAnnounce(away ? ChatKind::Away : ChatKind::Back, copy, away ? "user_away.ogg" : "user_back.ogg");
}

void TChatPanel::invisibleChanging(TUserInfo& copy, bool& allow)
{
    const bool own = m_users.isOwn(copy);
    const TUserInfo* me = m_table.signedInUser();
    // The cap is worn for the whole program or not at all.
    allow = !(own && copy.Invisible() && !(me && me->Invisible()));
    if (!allow)
        return;
    removeOlder(copy, {ChatKind::CapOn, ChatKind::CapOff});
    if (own) {
        // The own cap line is added but never spoken.
        addEntry(copy.Invisible() ? ChatKind::CapOn : ChatKind::CapOff, &copy);
        m_inputDisabled = copy.Invisible();
        updateInputs();
        return;
    }
    // For others the cap reads as leaving and taking it off as joining, with their older join,
    // leave, away and back lines removed first.
    removeOlder(copy, {ChatKind::Joined, ChatKind::Left, ChatKind::Away, ChatKind::Back});
    if (copy.Invisible())
        addAndAnnounce(ChatKind::Left, copy, "user_disconnected.ogg");
    else
        joinLines(copy);
}

void TChatPanel::ownChatSwitched(bool on)
{
    if (on == m_chatEnabled)
        return;
    m_chatEnabled = on;
    m_voice->stopRecording();
    // Off, the page falls back to the first that applies: the game if started, else preparation
    // once the settings are confirmed, else the configuration for the manager; otherwise the page
    // stays.
    if (on)
        m_table.setTab(TablePage::Chat);
    else if (m_table.gameStarted())
        m_table.setTab(TablePage::Game);
    else if (m_table.settingsConfirmed())
        m_table.setTab(TablePage::Prepare);
    else if (m_table.isManager())
        m_table.setTab(TablePage::Config);
    updateInputs();
}

void TChatPanel::setManager(std::uint32_t managerId)
{
    // An unknown user or the current manager again changes nothing.
    TUserInfo* copy = m_users.find(managerId);
    if (!copy || managerId == m_managerId)
        return;
    if (visibleOrOwn(*copy)) {
        for (TUserInfo* user : m_users.all())
            removeOlder(*user, {ChatKind::Manager});
        // The first manager (m_managerId still 0) gets no line; the sound plays only when the own
        // user becomes manager.
        if (m_managerId != 0)
            announce(addEntry(ChatKind::Manager, copy), m_users.isOwn(*copy) ? "manager.ogg" : "");
    }
    // The manager is recorded even when invisible, so their later lines are compared against the
    // right id.
    m_managerId = managerId;
}

// ---- Messages --------------------------------------------------------------

void TChatPanel::receiveTextMessage(const std::string& sender, const std::string& recipient, const std::string& text)
{
    // Senders are matched by name; unknown or invisible senders are dropped, and an unknown
    // recipient gives a line without one.
    TUserInfo* from = m_users.findByName(sender);
    if (!from || !visibleOrOwn(*from))
        return;
    TChatMessage& entry = addEntry(ChatKind::Text, from, m_users.findByName(recipient), text);
    announce(entry, m_users.isOwn(*from) ? "message_out.ogg" : "message_in.ogg");
}

void TChatPanel::receiveVoiceMessage(const std::string& sender, const std::string& recipient, const std::string& url)
{
    TUserInfo* from = m_users.findByName(sender);
    if (!from || !visibleOrOwn(*from))
        return;
    TChatMessage& entry = addEntry(ChatKind::Voice, from, m_users.findByName(recipient), url);
    // The voice receives the entry with whether it may be announced, and decides how to play it.
    m_voice->received(entry, canAnnounce(*from, ChatKind::Voice));
}

void TChatPanel::sendText(TUserInfo* recipient)
{
    // One request field: a pasted line break would start the next field.
    const std::string typed = OneRequestField(editText());
    TUserInfo* own = m_users.own();
    if (Trim(typed).empty() || !own)
        return;
    const std::string who = recipient ? m_table.displayName(*recipient) : "*";
    // A private address is "<id>#<name>", e.g. 42 and "ann" give "42#ann"; "*" addresses everyone.
    const std::string address = recipient ? std::to_string(recipient->ID) + "#" + recipient->name : "*";
    // current() does not advance the counter; the own entry then takes that number in addEntry
    // unless another take comes between.
    const std::vector<std::string> params{std::to_string(m_counter.current()),
                                          m_table.displayName(*own),
                                          who,
                                          address,
                                          std::to_string(m_table.unixTimeNow()),
                                          typed};
    const bool queued = m_table.sendRequest(
        "msgtxt", params, [this](TReqStatus status, const std::string& reply) { textMessageResult(status, reply); });
    // What could not leave stays in the edit.
    if (!queued)
        return;
    // The edit is cleared and the own line added only for a request that was queued.
    m_edit->setText({});
    announce(addEntry(ChatKind::Text, own, recipient, typed), "message_out.ogg");
}

void TChatPanel::textMessageResult(TReqStatus, const std::string&)
{
    // The history holds the own line already; a failed request leaves no trace.
}

void TChatPanel::sendToAll()
{
    sendText(nullptr);
}

void TChatPanel::sendPrivately(std::uint32_t userId)
{
    // Only a current recipient can be sent to privately; anybody else makes the call do nothing.
    if (TUserInfo* to = recipient(userId))
        sendText(to);
}

void TChatPanel::setOffline(bool offline)
{
    // Going offline stops any recording before the inputs are updated from m_online.
    if (offline)
        m_voice->stopRecording();
    m_online = !offline;
    updateInputs();
}

void TChatPanel::stopRecording()
{
    m_voice->stopRecording();
}

} // namespace qv
