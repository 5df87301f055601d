// TXmpp: the XMPP client of the service connection. One client-to-server
// connection: STARTTLS (verified), SASL PLAIN inside TLS only, resource bind,
// session, service discovery, keep-alive pings, the roster and presences, and
// the private request iq ("urn:xmpp:reqqv") that carries every service request.
// Main thread only; the socket lives on the worker of TTCPClient.
#pragma once

#include "core/clock.h"
#include "service/xmpp/roster.h"
#include "service/xmpp/service_settings.h"
#include "service/xmpp/xmppconst.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace qv {

class TTCPClient;
class TXMLTag;
class TXMLTagParser;

// Error codes reported through OnError (texts are language keys or raw words).
enum XmppErrorCode : int {
    xeTls = 1,            // "_app_error_ssl_connection"
    xeXmlData = 2,        // "_app_error_xml_data"
    xeStream = 3,         // the stream error's condition, or "unknown"
    xeSasl = 4,           // the SASL failure's condition, or ""
    xeAuthentication = 5, // "_app_error_authentication": no STARTTLS or no mechanisms
    xeBind = 6,           // bind or session refused: the error's condition, or "unknown"
    xeConnection = 11,    // "_app_error_connection": connect failed or the sign-in stalled
    xePingTimeout = 114,  // "ping-timeout"
};

class TXmpp {
public:
    using TimePoint = SteadyClock::TimePoint;

    // Time-outs of the connection; tests shorten nothing, they move the clock.
    static constexpr std::chrono::seconds PhaseTimeout{20};
    static constexpr std::chrono::seconds PingInterval{20};
    static constexpr std::chrono::seconds SitePresenceAge{50};
    static constexpr std::chrono::seconds GracefulCloseLimit{3};
    static constexpr std::chrono::seconds MaxReconnectDelay{60};

    explicit TXmpp(ServiceSettings settings = ServiceSettings::fromEnvironment(),
                   SteadyClock& clock = SteadyClock::system());
    ~TXmpp();
    TXmpp(const TXmpp&) = delete;
    TXmpp& operator=(const TXmpp&) = delete;

    // Events; each fires only when assigned, always on the main thread.
    std::function<void()> OnLogin;
    std::function<void(bool autoAuthorize)> OnLogout;
    std::function<void(TXMPPReadyState)> OnReadyState;
    std::function<void(int code, const std::string& text)> OnError;
    std::function<void(const std::string& from, const std::string& subject, const std::string& text, TimePoint time,
                       TXMPPMessageType type)>
        OnMessage;
    std::function<void()> OnRosterLoaded;
    std::function<void()> OnReadyAuthd;
    std::function<void(TRoster&)> OnRosterInsert;
    std::function<void(TRoster&, TXMPPRosterChangeType)> OnRosterChange;
    std::function<void(TRoster&)> OnRosterDelete;
    // A reply (rType "result") or a push (rType "set") of the request channel.
    std::function<void(const std::string& id, const std::string& from, const std::string& msg, const std::string& rType,
                       TimePoint time)>
        OnReqOn;
    // Asked before a reply or push is delivered: while the application closes, none
    // is. Reads the global AppClosing unless replaced.
    std::function<bool()> IsAppClosing;

    // Properties.
    const std::string& JabberID() const { return m_jabberId; }
    void setJabberID(std::string jabberId) { m_jabberId = std::move(jabberId); }
    const std::string& Password() const { return m_password; }
    void setPassword(std::string password) { m_password = std::move(password); }
    const std::string& Resource() const { return m_resource; }
    void setResource(std::string resource) { m_resource = std::move(resource); }
    // The service domain.
    const std::string& Host() const { return m_settings.domain; }
    void setHost(std::string domain) { m_settings.domain = std::move(domain); }
    const std::string& Port() const { return m_settings.port; }
    void setPort(std::string port) { m_settings.port = std::move(port); }
    const ServiceSettings& settings() const { return m_settings; }
    bool WaitResponde() const { return m_waitResponde; }
    void setWaitResponde(bool wait) { m_waitResponde = wait; }
    TXMPPReadyState ReadyState() const { return m_readyState; }
    TXMPPPresence Presence() const { return m_presence; }
    TRosterList& RosterList() { return m_roster; }
    bool Connected() const;
    const std::string& FullJID() const { return m_fullJid; }

    // Starts a connection unless one is up or being made. Returns false when it
    // is held back: after failed attempts, attempts back off (1 s doubling to a
    // minute) so a caller that retries in a loop does not hammer the server;
    // and while the socket of a connection given up is still closing.
    bool Login();
    // Time left before Login() will start a connection.
    std::chrono::milliseconds reconnectDelay() const;
    // A fresh sign-in by the user: no back-off.
    void resetBackoff();
    void Disconnect(bool immediate);

    void SetPresence(TXMPPPresence presence, const std::string& status);
    bool SendSubscription(const std::string& address, const std::string& status, int code);
    void SendPing();
    // Returns the numeric iq id the reply will carry.
    std::uint32_t SendReqqv(const std::string& payload);
    TRoster* FindRoster(const std::string& address, bool create);
    void SendString(const std::string& text);

    // Runs the time-outs and the keep-alive due at the clock's time. A timer
    // armed for the next deadline calls it; tests call it after moving the clock.
    void checkTimers();

    // The socket client; exposed for tests that shorten its own waits.
    TTCPClient& socket();

private:
    struct Session;

    // Connection half.
    void tcpConnect();
    void tcpDisconnect();
    void tcpReceive(const std::string& data);
    void tcpStartTls();
    void tcpSslError(const std::string& text);
    void tcpConnectError(const std::string& text);
    void tcpError(const std::string& text);
    void processData();
    bool extractElement(std::string& element);
    bool handleTag(TXMLTag& tag);
    void handleFeatures(const TXMLTag& features);
    void handleSaslFailure(const TXMLTag& failure);
    void authPlain();
    void sendStreamHeader(const std::string& to);
    void raiseError(int code, const std::string& text);
    void setReadyState(TXMPPReadyState state, bool fire = true);
    void resetSession();
    void expectNext(TimePoint deadline);
    void checkDeadlines();
    void armTimer();
    void noteDrop();

    // Session half.
    std::string NextID();
    void sendBind();
    void handleIq(const TXMLTag& iq);
    void handleBindResult(const TXMLTag& iq);
    void handleIqAfterSession(const TXMLTag& iq);
    void handleQuery(const TXMLTag& iq, const TXMLTag& query);
    void handleRoster(const TXMLTag& query);
    void handlePresence(const TXMLTag& presence);
    void handleMessage(const TXMLTag& message);
    void startKeepAlive();
    void pingTimer();
    void sendRosterRequest();
    void completeSignIn();
    bool fromServer(const std::string& from) const;
    bool fromServiceDomain(const std::string& from) const;

    ServiceSettings m_settings;
    SteadyClock& m_clock;
    std::unique_ptr<TTCPClient> m_tcp;
    std::unique_ptr<TXMLTagParser> m_parser;
    std::unique_ptr<Session> s;
    std::unique_ptr<QTimer> m_timer;
    TRosterList m_roster;

    std::string m_jabberId;
    std::string m_password;
    std::string m_resource{DefaultResource};
    std::string m_fullJid;
    bool m_waitResponde = false;
    // A pass over the buffer runs; data arriving meanwhile (a handler's modal
    // loop) waits in the buffer for that pass.
    bool m_processing = false;
    TXMPPReadyState m_readyState = TXMPPReadyState::rsOffline;
    TXMPPPresence m_presence = TXMPPPresence::psOffline;

    // Back-off of automatic logins.
    int m_failedAttempts = 0;
    TimePoint m_nextLoginAllowed{};
};

} // namespace qv
