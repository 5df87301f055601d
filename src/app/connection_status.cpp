#include "app/connection_status.h"

#include <cerrno>

namespace qv {

ConnectionStatus::ConnectionStatus(ConnectionHost& host, const LangSource& lang, SoundPlayer& sounds,
                                   SpeechOutput& speech)
    : m_host(host)
    , m_lang(lang)
    , m_sounds(sounds)
    , m_speech(speech)
{ }

void ConnectionStatus::signInRequested()
{
    m_reconnectWanted = true;
    m_offlineTold = false;
    m_onlineSinceSignIn = false;
    m_sessionStarted = false;
    m_failureReported = false;
    m_reconnectCount = 0;
}

bool ConnectionStatus::signInCancellable() const
{
    return !m_sessionStarted && (m_reconnectWanted || m_lastState != ReadyState::Offline);
}

void ConnectionStatus::XmppReadyState(ReadyState state, UserPresence clientPresence)
{
    const bool showing = m_host.mainInterfaceShowing();
    switch (state) {
    case ReadyState::Connecting:
        if (m_lastState != ReadyState::Connecting && m_reconnectCount == 1 && showing) {
            m_speech.speak(m_lang.get("_app_connect"), false);
            m_host.setEnabledControls(false, false, true, false);
        }
        break;
    case ReadyState::Online:
        m_offlineTold = false;
        if (m_lastState != ReadyState::Online && showing) {
            m_speech.speak(m_lang.get("_app_authorize"), false);
            m_host.setEnabledControls(false, false, true, false);
        }
        break;
    case ReadyState::Offline:
        // The end of a signed-in session is told once, whatever ended it and
        // whichever window is in front: a lost connection (a frozen or killed
        // service, told when it is noticed) as much as a sign-out. The
        // reconnection that may follow goes on without further words.
        if (m_host.userSignedIn() && !m_host.appClosing() && m_lastState != ReadyState::Offline && !m_offlineTold) {
            m_offlineTold = true;
            m_sounds.play("friend_offline.ogg");
            m_speech.speak(m_lang.get("_app_userstatus_offline"), false);
            if (!m_reconnectWanted)
                m_host.setEnabledControls(true, false, false, false);
        }
        break;
    default:
        break;
    }
    m_lastState = state;
    SetStatus(clientPresence);
}

void ConnectionStatus::XmppLogin(UserPresence clientPresence)
{
    SetStatus(clientPresence);
    m_reconnectCount = 0;
    m_onlineSinceSignIn = true;
}

bool ConnectionStatus::stopsReconnecting(int code, const std::string& text)
{
    // Every refusal of the sign-in ends it: trying the same name and password
    // again cannot go better ("malformed-request" for an empty password too).
    return text == "conflict" || text == "not-authorized" || text == "connection-timeout" || code == TlsFailureCode
           || code == SaslFailureCode;
}

bool ConnectionStatus::isSilent(int code, const std::string& text)
{
    for (const char* t : {"ping-timeout", "policy-violation", "system-shutdown", "invalid-xml", "Broken pipe"})
        if (text == t)
            return true;
    // The lost-line numbers the service has always sent, and this system's own.
    for (const int c : {10054, 11, 10091, ECONNRESET, EPIPE, ECONNREFUSED, ETIMEDOUT, ENETUNREACH, EHOSTUNREACH})
        if (code == c)
            return true;
    return false;
}

std::string ConnectionStatus::errorMessage(int code, const std::string& text) const
{
    if (text == "not-authorized" || code == SaslFailureCode)
        return m_lang.get("_app_error_invalid_username_or_password");
    // The client names some errors by their language key rather than in words.
    const bool isKey = text.starts_with("_app_");
    if (code == TlsFailureCode)
        return m_lang.get("_app_error_ssl_connection") + (text.empty() || isKey ? "" : "\n" + text);
    // A failing reconnection loop must not flood the user, but the first
    // failure of a sign-in is always told.
    const bool firstOfSignIn = !m_onlineSinceSignIn && !m_failureReported;
    if (m_reconnectCount != 0 && !firstOfSignIn)
        return {};
    if (text == "conflict")
        return m_lang.get("_app_error_conflict_authorization");
    if (!isSilent(code, text))
        return isKey ? m_lang.get(text) : text;
    return firstOfSignIn ? m_lang.get("_app_error_connection") : std::string();
}

void ConnectionStatus::XmppError(int code, const std::string& text)
{
    m_reconnectWanted = !stopsReconnecting(code, text);
    m_host.setEnabledControls(true, false, m_reconnectWanted, !m_reconnectWanted);
    if (!m_reconnectWanted)
        m_host.fireFailure();
    m_pause = m_reconnectWanted ? 100 : 0;
    if (!m_host.mainInterfaceShowing())
        return;
    const std::string message = errorMessage(code, text);
    if (message.empty())
        return;
    m_failureReported = true;
    m_host.showError(message);
}

void ConnectionStatus::SetStatus(UserPresence presence)
{
    if (presence != m_status && !m_host.appClosing() && m_lastState == ReadyState::Online
        && m_status != UserPresence::Offline)
        m_host.sendPresence(presence, statusText());
    m_status = presence;
    m_host.statusChanged(presence);
}

void ConnectionStatus::ResendPresence()
{
    if (!m_host.appClosing() && m_lastState == ReadyState::Online && m_status != UserPresence::Offline)
        m_host.sendPresence(m_status, statusText());
}

} // namespace qv
