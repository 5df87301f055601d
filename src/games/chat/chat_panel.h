// The chat page of a table: the history of what happened at the table (who
// came and went, who turned the chat off, went away or became a viewer, the
// text and voice messages), a message edit with Send, and a Voice button.
// The panel keeps its own copies of the users at the table; their change
// events become history lines, each with a sound and a spoken line when the
// user is to hear it. Own messages go to the table as the request "msgtxt";
// the table hands the others' messages in. Main thread only.
#pragma once

#include "games/chat/chat_message.h"
#include "games/chat/chat_users.h"
#include "games/chat/chat_voice.h"
#include "games/table/table_views.h"
#include "service/request/request.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QKeyEvent;
class QMenu;
class QWidget;

namespace qv {

class IChatTable;
struct ChatEntryFacts;
class TButton;
class TEdit;
class TListView;
class TScriptObject;

class TChatPanel : public QObject, public ITableChat {
    Q_OBJECT
public:
    // Builds the controls on parent (the window's chat page).
    TChatPanel(IChatTable& table, QWidget* parent, ChatCounter& counter);
    ~TChatPanel() override;

    // ITableChat: what the table tells the chat.
    void addUser(TUserInfo& user) override;
    void removeUser(const TUserInfo& user) override;
    void userChanged(TUserInfo& user) override;
    void setManager(std::uint32_t managerId) override;
    bool focus() override;
    void receiveTextMessage(const std::string& sender, const std::string& recipient, const std::string& text) override;
    void receiveVoiceMessage(const std::string& sender, const std::string& recipient, const std::string& url) override;
    void userInvisibleChanged(TUserInfo& user) override;
    void setOffline(bool offline) override;
    void stopRecording() override;
    void startOrStopRecording() override { m_voice->startOrStop(nullptr); }

    // Voice messages fill this in; until then the chat has none.
    void setVoice(std::unique_ptr<IChatVoice> voice);
    IChatVoice& voice() const { return *m_voice; }
    // What voice messages use of the chat.
    IChatTable& table() const { return m_table; }
    ChatCounter& counter() const { return m_counter; }
    TButton* voiceButton() const { return m_voiceButton; }
    TUserInfo* ownCopy() const { return m_users.own(); }
    bool chatEnabled() const { return m_chatEnabled; }
    bool inputDisabled() const { return m_inputDisabled; }
    bool canAnnounce(const TUserInfo& user, ChatKind kind) const;
    // How long after the history's first focus a newcomer who only watches is
    // told how to play: after what the focus itself says.
    static constexpr int PlayHintDelayMs = 300;
    // "You are viewer only. " and the history's item that switches it, with its key.
    std::string playHint() const;

    // The users a private message can go to now: present, visible, not oneself.
    std::vector<TUserInfo*> recipients() const;
    // One of them by id; none when the user is no longer one.
    TUserInfo* recipient(std::uint32_t userId) const;
    TUserInfo* findCopy(std::uint32_t userId) const { return m_users.find(userId); }

    // The history as the user reads it.
    int entryCount() const { return static_cast<int>(m_entries.size()); }
    const TChatMessage& entry(int index) const { return *m_entries.at(static_cast<std::size_t>(index)); }
    std::string lineOf(const TChatMessage& entry) const;
    TChatMessage* selectedEntry() const;
    TListView* history() const { return m_history; }
    TEdit* messageEdit() const { return m_edit; }
    TButton* sendButton() const { return m_sendButton; }

    // The user's actions.
    void sendToAll();
    // The user chosen in the send menu, by id: a user who has left by now
    // gets nothing.
    void sendPrivately(std::uint32_t userId);
    void clickSelected();
    void runAction(int action);
    // The menus as they are built when they open.
    QMenu* historyMenu();
    // What the history's menu and keys offer for the selected entry, or for none.
    ChatEntryFacts selectedEntryFacts() const;
    QMenu* sendMenu();
    // The Voice button's menu: a private voice message to one of the users.
    QMenu* voiceMenu();

private:
    void buildControls(QWidget* parent);
    void wireControls();
    // The menu, built as it opens, on the widget's context-menu key or click.
    void popUpOn(QWidget* widget, QWidget* origin, std::function<QMenu*()> menu);
    template <typename T>
    T* registered(std::unique_ptr<T> control);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool historyKey(QKeyEvent& key);
    void hintHowToPlay();
    void updateInputs();
    std::string editText() const;

    // Entries.
    TChatMessage& addEntry(ChatKind kind, TUserInfo* sender, TUserInfo* recipient = nullptr, std::string text = {});
    void announce(const TChatMessage& entry, std::string_view sound);
    void addAndAnnounce(ChatKind kind, TUserInfo& user, std::string_view sound);
    void removeOlder(const TUserInfo& user, std::initializer_list<ChatKind> kinds);
    void sendText(TUserInfo* recipient);
    void textMessageResult(TReqStatus status, const std::string& reply);

    // Users.
    bool visibleOrOwn(const TUserInfo& copy) const;
    void joinLines(TUserInfo& copy);
    void bindCallbacks(TUserInfo& copy);
    void unbindCallbacks(TUserInfo& copy);
    void viewerOnlyChanged(TUserInfo& copy);
    void chatChanged(TUserInfo& copy);
    void awayChanged(TUserInfo& copy);
    void invisibleChanging(TUserInfo& copy, bool& allow);
    void ownChatSwitched(bool on);

    IChatTable& m_table;
    ChatCounter& m_counter;
    ChatUsers m_users;
    std::vector<std::unique_ptr<TChatMessage>> m_entries;
    std::unique_ptr<IChatVoice> m_voice;
    QPointer<QWidget> m_root;
    TListView* m_history = nullptr;
    TEdit* m_edit = nullptr;
    TButton* m_sendButton = nullptr;
    TButton* m_voiceButton = nullptr;
    std::vector<QPointer<TScriptObject>> m_controls;
    std::unique_ptr<QMenu> m_historyMenu, m_sendMenu, m_voiceMenu;
    std::uint32_t m_managerId = 0;
    bool m_chatEnabled = true;
    bool m_inputDisabled = false;
    bool m_online = true;
    bool m_playHintGiven = false;
};

} // namespace qv
