// The signed-in session: the request channel, the user's record and own
// presence, signing in and out, as the main window and the interfaces see it.
#pragma once

#include "app/lmain.h"
#include "scripthost/interfaces/session_host.h"

namespace qv {

class AppServices;

class AppSession final : public MainFormSession, public ISessionHost {
public:
    explicit AppSession(AppServices& app)
        : m_app(app)
    { }

    // The main window's view.
    bool requestConnected() override { return connected(); }
    ReadyState readyState() override;
    void requestDisconnect() override;
    TitleFacts titleFacts() override;
    StatusUser statusUser() override;
    void showLoginForm(bool withParameter) override;
    void ping() override;
    bool cancelSignIn() override;

    // The interfaces' view.
    TRequest* requestManager() override;
    std::uint32_t userId() const override;
    bool userInvisible() const override;
    std::string accountName() const override;
    bool updaterExists() const override;
    bool connected() const override;
    TUserPresence ownPresence() const override;
    void setOwnPresence(TUserPresence presence) override;
    void disconnect() override;
    void blockedMessageResult(int button) override;

private:
    AppServices& m_app;
};

} // namespace qv
