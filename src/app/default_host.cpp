/*
 * Builds a main-window host whose services all answer with fixed defaults: a small English table
 * for texts, one object that swallows both sounds and speech, and requests that report no
 * connection and offline readiness. MakeDefaultMainFormHost returns the host through a unique_ptr.
 * The host owns its text source and its silent player, so the references from lang(), sounds() and
 * speech() are valid only while the host lives.
 */
#include "app/default_host.h"

#include <map>

namespace qv {

namespace {

class EnglishDefaults : public LangSource {
public:
    std::string get(std::string_view key) const override
    {
        // The map is built once, on the first call. Its keys and values view string literals, so
        // nothing dangles.
        static const std::map<std::string_view, std::string_view> texts = {
            {"_app_title", "Nuvik Vuvav"},
            {"_app_quit", "Quit"},
            {"_app_hide", "Hide"},
            {"_app_show_main_window", "Show main window"},
            {"_app_cancel", "Cancel"},
            {"_app_friends", "Friends"},
            {"_app_ok", "OK"},
            {"_app_close", "Close"},
            {"_app_speak_statusbar", "Status bar"},
            {"_app_userstatus_offline", "offline"},
        };
        const auto it = texts.find(key);
        // An unknown key is returned unchanged, so a missing text shows its key: "_app_role_edit"
        // reads as "_app_role_edit".
        return std::string(it != texts.end() ? it->second : key);
    }
    // The int argument is ignored and the count is simply put first: n = 3 with "_app_friends"
    // gives "3 Friends".
    std::string getNumDecl(std::string_view key, int, std::int64_t n) const override
    {
        return std::to_string(n) + " " + get(key);
    }
    std::string code() const override { return "en"; }
};

// A single class serves both ports, so sounds() and speech() hand out the same member.
class Silent : public SoundPlayer, public SpeechOutput {
public:
    void play(std::string_view) override {}
    void speak(std::string_view, bool) override {}
};

class DefaultHost : public MainFormHost {
public:
    void create(std::string_view) override {}
    void destroy(std::string_view) override {}
    const LangSource& lang() override { return m_lang; }
    SoundPlayer& sounds() override { return m_silent; }
    SpeechOutput& speech() override { return m_silent; }
    bool requestConnected() override { return false; }
    ReadyState readyState() override { return ReadyState::Offline; }
    void requestDisconnect() override {}
    TitleFacts titleFacts() override { return {}; }
    StatusUser statusUser() override { return {}; }
    void showLoginForm(bool) override {}
    std::string deleteFileSetting() override { return {}; }
    void clearDeleteFileSetting() override {}
    std::string tempFolder() override { return {}; }

private:
    EnglishDefaults m_lang;
    Silent m_silent;
};

} // namespace

std::unique_ptr<MainFormHost> MakeDefaultMainFormHost()
{
    return std::make_unique<DefaultHost>();
}

} // namespace qv
