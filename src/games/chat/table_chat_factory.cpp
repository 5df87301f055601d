/*
 * Builds a table's chat panel on its window. TableOfChat adapts a TTableGameInterf to the
 * IChatTable interface the chat reads; most of its calls pass straight through to the table it
 * references, so the table must outlive the chat. TableChat joins that adapter with a TChatPanel.
 * MakeTableChat creates the panel on the form's chat page with one program-wide ChatCounter, then
 * attaches a voice link.
 */
#include "games/chat/table_chat_factory.h"

#include "core/funcs_values.h"
#include "core/glob.h"
#include "games/chat/chat_panel.h"
#include "games/chat/chat_table.h"
#include "games/table/tgam_interf.h"
#include "games/voice/chat_voice_link.h"
#include "games/window/ltablegame.h"

#include <chrono>

namespace qv {

namespace {

// The chat's view of a table interface.
class TableOfChat final : public IChatTable {
public:
    explicit TableOfChat(TTableGameInterf& table)
        : m_table(table)
    { }

    ControlHost& controlHost() override { return m_table; }
    std::string uniqueName() const override { return m_table.UniqueName(); }
    std::uint32_t ownUserId() const override { return m_table.ownUserId(); }
    TUserInfo* signedInUser() override { return m_table.signedInUser(); }
    TUserInfo* ownTableUser() override { return m_table.myTableUser(); }
    std::string languageCode() const override { return m_table.languageCode(); }
    std::string text(std::string_view key, int form) const override { return m_table.langText(key, form); }
    std::string displayName(const TUserInfo& user) const override { return m_table.displayName(user); }
    void playSound(std::string_view name) override { m_table.playSound(name); }
    void speak(const std::string& text) override { m_table.speak(text); }
    bool sendRequest(const std::string& action, const std::vector<std::string>& params,
                     std::function<void(TReqStatus, const std::string&)> result) override
    {
        // The table's reply callback gets three strings' worth of arguments; the middle one is
        // dropped and only status and reply reach the chat.
        return m_table.SendRequest(
            action,
            [result = std::move(result)](TReqStatus status, const std::string&, const std::string& reply) {
                // A request sent without a result callback still goes out; its reply is then
                // ignored.
                if (result)
                    result(status, reply);
            },
            params);
    }
    // Reads the system clock, not a steady one, so the value follows changes of the wall clock.
    std::int64_t unixTimeNow() const override { return ToUnixTime(std::chrono::system_clock::now()); }
    bool windowShowing() const override { return m_table.speaksToUser(); }
    bool appClosing() const override { return AppClosing; }
    // Game may be null while the table has no game; that counts as not started.
    bool gameStarted() const override { return m_table.Game && m_table.Game->GetStarted(); }
    bool isManager() const override { return m_table.IsManager; }
    bool settingsConfirmed() const override { return m_table.SettingsConfirmed; }
    void setTab(TablePage page) override { m_table.SetTab(page); }
    // Toggles: a hidden table is shown, a visible one hidden.
    void hideOrShowTable() override
    {
        if (m_table.tableHidden())
            m_table.showTable();
        else
            m_table.hideTable();
    }
    bool friendExists(const std::string& name) override { return m_table.friendExists(name); }
    void queueFriend(const std::string& entry) override { m_table.queueFriend(entry); }
    std::string webAddress() const override { return m_table.webAddress(); }
    void openUrl(const std::string& url) override { m_table.openServicePage(url); }

private:
    TTableGameInterf& m_table;
};

// The chat owns its view of the table; the view is a base made before the
// panel and freed after it, because the panel's end still uses it.
struct TableOfChatHolder {
    std::unique_ptr<TableOfChat> view;
};

// TableOfChatHolder is listed before TChatPanel, so it is built first and destroyed last; with the
// bases swapped the panel would get *view from a null pointer.
class TableChat final : private TableOfChatHolder, public TChatPanel {
public:
    TableChat(TTableGameInterf& table, QWidget* page, ChatCounter& counter)
        : TableOfChatHolder{std::make_unique<TableOfChat>(table)}
        , TChatPanel(*view, page, counter)
    { }
};

ChatCounter& ProgramChatCounter()
{
    // One sequence for every chat and recording of the program; atomic, so
    // the recording thread may take numbers too.
    static ChatCounter counter;
    return counter;
}

} // namespace

std::unique_ptr<ITableChat> MakeTableChat(TTableGameInterf& table, TTableGameForm& form)
{
    auto chat = std::make_unique<TableChat>(table, form.chatPanel(), ProgramChatCounter());
    // The voice link is made from the finished chat, so it can only be attached after the
    // constructor has run.
    chat->setVoice(MakeChatVoice(*chat, table));
    return chat;
}

} // namespace qv
