// The request thread wired to the real XMPP client and to the application: the
// connection's states spoken and shown, the decision after an error, the own
// presence, the friends list from the roster, the sign-in request, and the
// pump's work when no interface waits. Main thread only.
#pragma once

#include "app/connection_status.h"
#include "app/friends_list.h"
#include "service/request_channel.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

namespace qv {

class AppServices;
class TMainForm;
class TRoster;

class RequestBridge final : public IPumpHost, public ISignInHost, public ConnectionHost {
public:
    RequestBridge(AppServices& app, TMainForm& form, ServiceSettings settings,
                  SteadyClock& clock = SteadyClock::system());
    // Ends the steps first: nothing runs a step once the lists and the client go.
    ~RequestBridge() override;
    RequestBridge(const RequestBridge&) = delete;
    RequestBridge& operator=(const RequestBridge&) = delete;

    // Starts pacing the steps on the main loop.
    void start();
    // The wait before the next step (after an error, a slower retry).
    void setPause(std::uint32_t ms);

    TRequest& request() { return m_channel->request(); }
    TXmpp& xmpp() { return m_channel->xmpp(); }
    ConnectionStatus& status() { return *m_status; }
    FriendsList& friends() { return *m_friends; }

    // A sign-in asked for by the user: account name (without domain) and password.
    void Login(const std::string& account, const std::string& password);
    // A sign-in that cannot even be tried (a name the service would take for
    // another address): it ends on the next turn of the event loop as a wrong
    // name or password does, so the script's form comes back.
    void RefuseLogin();
    // The Cancel button: a sign-in that has not yet been online stops trying,
    // its form comes back and one line says so. False when there is none (a
    // session that was online goes on reconnecting).
    bool CancelSignIn();
    // Signs out: no reconnection, the connection ends.
    void SignOut();
    void Disconnect();
    bool IsConnected() const;
    ReadyState GetReadyState() const;
    void Ping();
    void SetStatus(UserPresence presence) { m_status->SetStatus(presence); }
    // The own presence as the interfaces name it.
    TUserPresence ownPresence() const;
    void setOwnPresence(TUserPresence presence);
    void ResendPresence() { m_status->ResendPresence(); }
    void RefreshFriends();
    bool AddFriend(const std::string& name) { return sendFriend('+', name); }
    bool RemoveFriend(const std::string& name) { return sendFriend('-', name); }
    bool FriendExists(const std::string& name);
    // The roster item of a user name (or address); with create, a missing one
    // is added and shown.
    TRoster* FindFriend(const std::string& name, bool create);
    // A subscription presence ("subscribe", "subscribed") to the user's address.
    void SendSubscription(const std::string& name, const std::string& type);
    // The friends list shows the item again, or drops its entry.
    void FriendChanged(TRoster& item, TXMPPRosterChangeType kind) { rosterChange(item, kind); }
    void FriendDeleted(TRoster& item);
    // The service says a friend is on the web site (the "presenceonsite" push):
    // an offline friend shows as on the site; one already there is renewed, so
    // its expiry starts over.
    void PresenceOnSite(const std::string& address);
    // The client's password (for hashing by scripts).
    std::string GetPassword() const { return m_channel->xmpp().Password(); }

    // The answers to a friend request: "+name" added, "-name" removed.
    std::function<void(const std::string&)> onFriendAdded, onFriendRemoved;
    // A server push for the main interface's router.
    std::function<void(const std::string& from, const std::string& msg)> onServerMessage;

    // IPumpHost
    bool appClosing() const override;
    bool startPending() override;
    void playStartSound() override;
    bool showNextMessage() override;
    void freeInterface(IPumpInterface* interf) override;
    void addFriend(const std::string& account) override { AddFriend(account); }
    void removeFriend(const std::string& account) override { RemoveFriend(account); }

    // ISignInHost
    bool hasIdentity() const override;
    std::string userName() const override;
    std::string deviceId() override;
    void setEnabledControls(bool quitEnabled, bool hideEnabled, bool cancelEnabled, bool enabled) override;
    void receiveMainPackage(std::string& body) override;
    void queueMainInterface() override;
    void setLoggedIn() override;
    void afterSignIn() override;
    void signInFailed() override;
    void statusChanged() override;

    // ConnectionHost
    bool userSignedIn() const override;
    bool userInvisible() const override;
    bool mainInterfaceShowing() const override;
    void showError(const std::string& text) override;
    void fireFailure() override; // for both the sign-in and the connection's errors
    void sendPresence(UserPresence presence, const std::string& statusText) override;
    void statusChanged(UserPresence presence) override;

private:
    class XmppPort;

    void bindXmppEvents();
    void xmppError(int code, const std::string& text);
    void xmppLogout();
    void rosterLoaded();
    void rosterChange(TRoster& item, TXMPPRosterChangeType kind);
    void updateViewer();
    std::string displayName(const std::string& name) const;
    bool sendFriend(char sign, const std::string& name);
    void friendResult(TReqStatus status, const std::string& body);
    UserPresence clientPresence() const;

    AppServices& m_app;
    TMainForm& m_form;
    SteadyClock& m_clock;
    std::unique_ptr<RequestChannel> m_channel;
    std::unique_ptr<XmppPort> m_port;
    std::unique_ptr<ConnectionStatus> m_status;
    std::unique_ptr<FriendsList> m_friends;
    // What waits for the next turn of the event loop dies with the bridge.
    QObject m_turns;
};

} // namespace qv
