// What the user meets of the connection: its states spoken and shown, the
// decision after an error whether to try again and what to tell, and the own
// presence sent to the friends.
#pragma once

#include "app/app_ports.h"

#include <string>

namespace qv {

enum class ReadyState {
    Offline,
    Connecting,
    Authorization,
    Online,
    Unauthorization,
    Disconnecting
};

// The user's own presence, by the ordinals the connection uses.
enum class UserPresence : int {
    Offline = 0,
    Away = 1,
    Online = 2,
    Wait = 3,
    Play = 4
};

// Error numbers of the connection that are not socket errors.
inline constexpr int TlsFailureCode = 1;  // certificate, host name or handshake
inline constexpr int SaslFailureCode = 4; // the service refused the sign-in, whatever its reason

// What the connection status acts on; the main window and the request channel provide it.
class ConnectionHost {
public:
    virtual ~ConnectionHost() = default;
    virtual bool appClosing() const = 0;
    virtual bool userSignedIn() const = 0;
    virtual bool userInvisible() const = 0;
    // The interface list is not empty and its first interface is showing.
    virtual bool mainInterfaceShowing() const = 0;
    virtual void setEnabledControls(bool quitEnabled, bool hideEnabled, bool cancelEnabled, bool enabled) = 0;
    // One error box of the main interface with a "_app_close" button.
    virtual void showError(const std::string& text) = 0;
    // The main interface's OnFailure: signing in has stopped.
    virtual void fireFailure() = 0;
    virtual void sendPresence(UserPresence presence, const std::string& statusText) = 0;
    // OnStatus: the own presence was set.
    virtual void statusChanged(UserPresence presence) = 0;
};

class ConnectionStatus {
public:
    // The pace of the attempts is the XMPP client's: it backs off after failures.
    ConnectionStatus(ConnectionHost& host, const LangSource& lang, SoundPlayer& sounds, SpeechOutput& speech);

    // A sign-in was asked for by the user: a fresh start.
    void signInRequested();
    // The service took the sign-in: from now on a lost connection is retried, not cancelled.
    void sessionStarted() { m_sessionStarted = true; }
    // A sign-in under way that has not yet been online, which the user may
    // cancel: waiting for the service or trying to reach it.
    bool signInCancellable() const;
    // The request thread starts a connection attempt (the first after a sign-in, or a reconnection).
    void attemptStarted() { ++m_reconnectCount; }
    // The attempt just announced did not start (the client holds logins back for a while).
    void attemptHeldBack()
    {
        if (m_reconnectCount > 0)
            --m_reconnectCount;
    }

    void XmppReadyState(ReadyState state, UserPresence clientPresence);
    void XmppLogin(UserPresence clientPresence);
    void XmppError(int code, const std::string& text);
    void SetStatus(UserPresence presence);
    void ResendPresence();

    bool reconnectWanted() const { return m_reconnectWanted; }
    void setReconnectWanted(bool wanted) { m_reconnectWanted = wanted; }
    int reconnectCount() const { return m_reconnectCount; }
    int pause() const { return m_pause; }
    UserPresence status() const { return m_status; }
    ReadyState readyState() const { return m_lastState; }

    // Errors after which trying again cannot help or must not happen.
    static bool stopsReconnecting(int code, const std::string& text);
    // Errors of a lost line that are retried without a word.
    static bool isSilent(int code, const std::string& text);

private:
    std::string errorMessage(int code, const std::string& text) const;
    std::string statusText() const { return m_host.userInvisible() ? "@" : "#"; }

    ConnectionHost& m_host;
    const LangSource& m_lang;
    SoundPlayer& m_sounds;
    SpeechOutput& m_speech;
    ReadyState m_lastState = ReadyState::Offline;
    UserPresence m_status = UserPresence::Offline;
    bool m_reconnectWanted = false;
    bool m_onlineSinceSignIn = false;
    bool m_sessionStarted = false;
    bool m_offlineTold = false; // the end of this session was spoken
    bool m_failureReported = false;
    int m_reconnectCount = 0;
    int m_pause = 0;
};

} // namespace qv
