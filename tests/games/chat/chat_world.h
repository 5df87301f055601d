// A chat panel on a table that a test plays: the table records what the chat
// asks of it (requests, sounds, speech, pages, friends, pages of the web
// site) and answers with English texts.
#pragma once

#include "core/glob.h"
#include "core/lang.h"
#include "core/userinfo.h"
#include "fakes/script_objects.h"
#include "games/chat/chat_panel.h"
#include "games/chat/chat_table.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv::test {

// The map's std::less<> comparator lets text() look a string_view key up without first building a
// std::string. Values hold alternatives in brackets, such as "[is|is|are]", which text() picks
// between by form through TLang::ApplyForms.
inline const std::map<std::string, std::string, std::less<>>& EnglishChatTexts()
{
    // A function-local static is built on the first call and then shared by every FakeChatTable
    // for the rest of the run.
    static const std::map<std::string, std::string, std::less<>> texts{
        {"_app_private_for", "privately for %s"},
        {"_app_you", "You"},
        {"_app_i_join", "You joined the table"},
        {"_app_i_leave", "You left the table"},
        {"_app_user_joins", "joined the table"},
        {"_app_user_away", "[is|is|are] away"},
        {"_app_viewer_only", "viewer only"},
        {"_app_user_leaves", "left the table"},
        {"_app_user_voice_message", "sent a voice message"},
        {"_app_set_viewer_only", "[is|is|are] viewer only"},
        {"_app_unset_viewer_only", "[is|is|are] no longer viewer only"},
        {"_app_manager_changed", "control[s|s|] the gaming table"},
        {"_app_chat_on", "turned [his|her|your] chat on"},
        {"_app_chat_off", "turned [his|her|your] chat off"},
        {"_app_cap_invisible_on", "put on [his|her|your] invisibility cap"},
        {"_app_cap_invisible_off", "took off [his|her|your] invisibility cap"},
        {"_app_user_back", "[is|is|are] back"},
        {"_app_setunset_viewer_only", "Viewer only on or off"},
    };
    return texts;
}

// Records each call the chat makes, in order, as one string in calls, so a test can compare the
// whole sequence; recording() is always false.
struct FakeChatVoice final : IChatVoice {
    std::vector<std::string> calls;
    void startOrStop(TUserInfo* recipient) override
    {
        // A null recipient gives plain "record", while a recipient named bob gives "record bob".
        calls.push_back("record" + (recipient ? " " + recipient->name : std::string()));
    }
    void stopRecording() override { calls.emplace_back("stop"); }
    void received(TChatMessage& entry, bool announce) override
    {
        // A silent entry with the text "hi" is recorded as "received hi (silent)".
        calls.push_back("received " + entry.text + (announce ? " (announced)" : " (silent)"));
    }
    void playOrStop(TChatMessage& entry) override { calls.push_back("play " + entry.text); }
    bool recording() const override { return false; }
};

// One request that sendRequest accepted while online, kept with its action and parameters as
// given.
struct SentRequest {
    std::string action;
    std::vector<std::string> params;
};

// Answers every table query with fixed values or with the public fields below, which a test sets
// before acting; it reads back what the chat asked for from the recording vectors.
class FakeChatTable final : public IChatTable {
public:
    static constexpr std::uint32_t AliceId = 1;

    FakeChatTable()
    {
        me.ID = AliceId;
        me.name = "alice";
        me.NickName = "Alice";
        me.Gender = g_female;
        me.Role = ROLE_USER;
        // tableMe starts as a copy of me, so both agree until a test changes one of them on its
        // own.
        tableMe = me;
    }

    ControlHost& controlHost() override { return host; }
    std::string uniqueName() const override { return "tgam_chess_3"; }
    std::uint32_t ownUserId() const override { return AliceId; }
    TUserInfo* signedInUser() override { return &me; }
    TUserInfo* ownTableUser() override { return &tableMe; }
    std::string languageCode() const override { return "en"; }
    std::string text(std::string_view key, int form) const override
    {
        const auto it = EnglishChatTexts().find(key);
        // An unknown key comes back as the key itself, so a missing text shows up in a line as its
        // key; a known key has its bracketed forms resolved.
        return it == EnglishChatTexts().end() ? std::string(key) : TLang::ApplyForms(it->second, form, false);
    }
    std::string displayName(const TUserInfo& user) const override
    {
        // Falls back to the login name when the nickname is empty.
        return user.NickName.empty() ? user.name : user.NickName;
    }
    void playSound(std::string_view name) override { heard.emplace_back("sound " + std::string(name)); }
    void speak(const std::string& text) override { heard.push_back("say " + text); }
    bool sendRequest(const std::string& action, const std::vector<std::string>& params,
                     std::function<void(TReqStatus, const std::string&)>) override
    {
        if (!online)
            return false;
        sent.push_back({action, params});
        return true;
    }
    // A fixed clock keeps any time the chat stamps the same on every run.
    std::int64_t unixTimeNow() const override { return 1700000000; }
    bool windowShowing() const override { return showing; }
    bool appClosing() const override { return false; }
    bool gameStarted() const override { return started; }
    bool isManager() const override { return manager; }
    bool settingsConfirmed() const override { return confirmed; }
    void setTab(TablePage page) override { tabs.push_back(page); }
    void hideOrShowTable() override { heard.emplace_back("hide or show"); }
    bool friendExists(const std::string& name) override { return friends.contains(name); }
    void queueFriend(const std::string& entry) override { friendQueue.push_back(entry); }
    std::string webAddress() const override { return "https://qv.test"; }
    void openUrl(const std::string& url) override { opened.push_back(url); }

    FakeHost host;
    TUserInfo me{"en"};      // the signed-in user
    TUserInfo tableMe{"en"}; // the table's record of the own user
    bool online = true, showing = true, started = false, manager = false, confirmed = false;
    // Sounds, speech and hide-or-show land in this one list, so a test can check their relative
    // order.
    std::vector<std::string> heard;
    std::vector<SentRequest> sent;
    std::vector<TablePage> tabs;
    std::set<std::string> friends;
    std::vector<std::string> friendQueue, opened;
};

// A user at the table as the table's record holds it.
inline TUserInfo User(std::uint32_t id, const std::string& name, const std::string& nick, TGender gender = g_male)
{
    TUserInfo u("en");
    u.ID = id;
    u.name = name;
    u.NickName = nick;
    u.Gender = gender;
    u.PlatformText = "win64R";
    u.SetViewerOnly(false);
    return u;
}

} // namespace qv::test
