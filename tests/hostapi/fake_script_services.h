// The application's services as interfaces reach them, over the real objects
// of ApiWorld, and the compiled form of a built-in interface.
#pragma once

#include "api_world.h"
#include "scripthost/api/script_services.h"
#include "service/xmpp/roster.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace qv::test {

// The application's objects as the interfaces reach them, and a session that
// records the sign-ins it is asked for.
struct FakeServices : IScriptServices, IScriptSession, ApiWorld {
    std::vector<std::string> logins, opened;
    int authorizations = 0;

    TNotifications* notifications() override { return &world().notifications; }
    TConfigManager* appConfig() override { return &config; }
    TSpeech* speech() override { return ApiWorld::speech.get(); }
    TLang* language() override { return &lang; }
    TUserInfo* user() override { return &world().user; }
    ApiWorld& world() { return *this; }
    AudioOutput* audioOutput() override { return output.get(); }
    TAudioRecorder* recorder() override { return nullptr; }
    TPainter* painter() override { return nullptr; }
    void refreshTexts() override { ++textRefreshes; }
    void beep() override { }
    std::string webHost() const override { return "service.test"; }
    bool openUrl(TCustomInterf&, const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }
    void login(const std::string& account, const std::string& password) override
    {
        logins.push_back(account + ":" + password);
    }
    void authorize() override { ++authorizations; }
    bool friendExists(const std::string& name) override { return name == "bob"; }
    std::string password() const override { return "secret"; }
    void restartApplication() override { }
    bool updateClient() override
    {
        ++updates;
        return updateAnnounced;
    }

    // The roster, the friends list's selection and what reached the list and the wire.
    TRosterList roster;
    std::string selected;
    std::vector<std::string> subscriptions, listChanges;
    bool connectedRoster = true;
    bool updateAnnounced = false;
    int updates = 0;

    TRoster* findFriend(const std::string& name, bool create) override
    {
        if (!connectedRoster)
            return nullptr;
        if (TRoster* item = roster.Find(name))
            return item;
        return create ? &roster.Append(std::make_unique<TRoster>("", TRosterList::nodeOf(name), name, "none"))
                      : nullptr;
    }
    TRoster* selectedFriend() override { return selected.empty() ? nullptr : roster.Find(selected); }
    void sendSubscription(const std::string& name, const std::string& type) override
    {
        subscriptions.push_back(type + " " + name);
    }
    void friendChanged(TRoster& item, TXMPPRosterChangeType kind) override
    {
        listChanges.push_back((kind == TXMPPRosterChangeType::rctSubscribe ? "subscribe " : "presence ") + item.JID()
                              + " " + item.Name() + " " + std::to_string(item.Subscription()));
    }
    void friendDeleted(TRoster& item) override { listChanges.push_back("delete " + item.JID()); }
};

// The compiled form of a built-in interface: compiled against the whole list.
inline std::string compiledBuiltIn(const std::string& source)
{
    engine::TfsScript script;
    ApiRegistrar registrar(script, {});
    const ApiBindings none;
    for (const char* part : {"types", "functions", "userinfo", "config", "audio", "images", "lang", "notifications",
                             "speech", "controls", "menus", "roster", "self"})
        registrar.registerPart(part, none);
    script.setLines(source);
    std::ostringstream out;
    EXPECT_TRUE(script.compile(out)) << script.errorMessage();
    return out.str();
}

} // namespace qv::test
