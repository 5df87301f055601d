// The application's side of the host API: the objects behind the scripts'
// global objects, and the session a built-in interface signs in through.
// Owned by AppServices; it reads the objects as they exist at each call, so
// an object that is gone (before start-up or after shutdown) reads as none.
#pragma once

#include "scripthost/api/script_services.h"

#include <memory>

namespace qv {

class AppServices;
class TCustomInterf;

class AppScriptServices final : public IScriptServices, public IScriptSession {
public:
    explicit AppScriptServices(AppServices& app);
    ~AppScriptServices() override;

    // IScriptServices
    TNotifications* notifications() override { return m_notifications.get(); }
    TConfigManager* appConfig() override;
    TSpeech* speech() override;
    TLang* language() override;
    TUserInfo* user() override;
    AudioOutput* audioOutput() override;
    TAudioRecorder* recorder() override;
    TPainter* painter() override { return nullptr; }
    void refreshTexts() override;
    void beep() override;
    std::string webHost() const override;
    bool openUrl(TCustomInterf& caller, const std::string& url) override;
    void bindDrawing(TCustomInterf& interf, InterfaceApi& api, bool board, bool cards) override;

    // IScriptSession
    void login(const std::string& account, const std::string& password) override;
    void authorize() override;
    bool friendExists(const std::string& name) override;
    std::string password() const override;
    void restartApplication() override;
    bool updateClient() override;
    TRoster* findFriend(const std::string& name, bool create) override;
    TRoster* selectedFriend() override;
    void sendSubscription(const std::string& name, const std::string& type) override;
    void friendChanged(TRoster& item, TXMPPRosterChangeType kind) override;
    void friendDeleted(TRoster& item) override;

private:
    AppServices& m_app;
    std::unique_ptr<TNotifications> m_notifications;
};

} // namespace qv
