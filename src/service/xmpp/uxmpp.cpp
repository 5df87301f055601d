#include "service/xmpp/uxmpp.h"

#include "core/glob.h"
#include "core/guarded_call.h"
#include "core/log.h"
#include "service/xmpp/strutil_p.h"
#include "service/xmpp/tcpsynapse.h"
#include "service/xmpp/uxmpp_p.h"
#include "service/xmpp/xmltag.h"

#include <QTimer>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <exception>

namespace qv {

using service_detail::equalsIgnoreCase;
using service_detail::trimmedView;

namespace {

constexpr std::string_view StreamRootName = "stream:stream";
constexpr std::string_view StreamEnd = "</stream:stream>";

} // namespace

TXmpp::TXmpp(ServiceSettings settings, SteadyClock& clock)
    : m_settings(std::move(settings))
    , m_clock(clock)
    , m_tcp(std::make_unique<TTCPClient>(clock))
    , m_parser(std::make_unique<TXMLTagParser>())
    , s(std::make_unique<Session>())
    , m_timer(std::make_unique<QTimer>())
{
    m_tcp->OnConnect = [this] { tcpConnect(); };
    m_tcp->OnDisconnect = [this] { tcpDisconnect(); };
    m_tcp->OnReceive = [this](const std::string& data) { tcpReceive(data); };
    m_tcp->OnStartTLS = [this] { tcpStartTls(); };
    m_tcp->OnSSLError = [this](const std::string& text) { tcpSslError(text); };
    m_tcp->OnConnectError = [this](const std::string& text) { tcpConnectError(text); };
    m_tcp->OnError = [this](const std::string& text) { tcpError(text); };
    m_roster.onInsert = [this](TRoster& item) {
        if (OnRosterInsert)
            OnRosterInsert(item);
    };
    m_roster.onChange = [this](TRoster& item, TXMPPRosterChangeType change) {
        if (OnRosterChange)
            OnRosterChange(item, change);
    };
    m_roster.onDelete = [this](TRoster& item) {
        if (OnRosterDelete)
            OnRosterDelete(item);
    };
    IsAppClosing = [] { return AppClosing; };
    // Armed for the next deadline only (a sign-in step, a graceful close, the
    // keep-alive), so an idle connection does not wake the program.
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::CoarseTimer);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this] { guardedCall("XMPP timer", [this] { checkTimers(); }); });
}

TXmpp::~TXmpp()
{
    // No event of ours may run while the members go.
    OnLogin = nullptr;
    OnLogout = nullptr;
    OnReadyState = nullptr;
    OnError = nullptr;
    Disconnect(true);
    m_timer.reset();
    m_tcp.reset();
}

TTCPClient& TXmpp::socket()
{
    return *m_tcp;
}

bool TXmpp::Connected() const
{
    return m_tcp->Connected();
}

void TXmpp::setReadyState(TXMPPReadyState state, bool fire)
{
    m_readyState = state;
    if (fire && OnReadyState)
        OnReadyState(state);
}

void TXmpp::resetSession()
{
    *s = Session{};
    m_fullJid.clear();
    m_parser->Reset();
}

void TXmpp::expectNext(TimePoint deadline)
{
    s->phaseDeadline = deadline;
    armTimer();
}

// A deadline that went away leaves the timer armed: it fires, finds nothing
// due and arms itself for what is left.
void TXmpp::armTimer()
{
    std::optional<TimePoint> next;
    const auto consider = [&next](TimePoint t) {
        if (!next || t < *next)
            next = t;
    };
    if (s->closeDeadline)
        consider(*s->closeDeadline);
    if (s->phaseDeadline)
        consider(*s->phaseDeadline);
    if (s->keepAlive)
        consider(s->nextPing);
    if (!next) {
        m_timer->stop();
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - m_clock.now()).count();
    m_timer->start(static_cast<int>(std::clamp<std::int64_t>(wait, 0, INT_MAX)));
}

std::chrono::milliseconds TXmpp::reconnectDelay() const
{
    const auto now = m_clock.now();
    if (now >= m_nextLoginAllowed)
        return std::chrono::milliseconds(0);
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_nextLoginAllowed - now);
}

void TXmpp::resetBackoff()
{
    m_failedAttempts = 0;
    m_nextLoginAllowed = {};
}

// A connection ended: the next automatic login waits, the longer the more
// attempts in a row failed to reach a loaded roster.
void TXmpp::noteDrop()
{
    const int doublings = std::min(m_failedAttempts, 6);
    const auto delay = std::min<std::chrono::seconds>(std::chrono::seconds(1 << doublings), MaxReconnectDelay);
    m_nextLoginAllowed = m_clock.now() + delay;
    ++m_failedAttempts;
}

bool TXmpp::Login()
{
    // Busy while offline: the last socket is still closing, and nothing would
    // start now. Only a connection of our own in progress counts as started.
    if (m_tcp->Busy())
        return m_readyState != TXMPPReadyState::rsOffline;
    if (m_clock.now() < m_nextLoginAllowed)
        return false;
    resetSession();
    setReadyState(TXMPPReadyState::rsConnecting);
    expectNext(m_clock.now() + PhaseTimeout);
    m_tcp->Host = m_settings.connectHost();
    m_tcp->Port = m_settings.port;
    m_tcp->Tls.serverName = "app." + m_settings.domain;
    m_tcp->Tls.verifyNames = {"app." + m_settings.domain, m_settings.domain};
    m_tcp->Tls.extraCaFile = m_settings.caFile;
    m_tcp->Connect();
    return true;
}

void TXmpp::SendString(const std::string& text)
{
    if (m_tcp->Connected())
        m_tcp->Send(text);
}

void TXmpp::sendStreamHeader(const std::string& to)
{
    // The blanks are as the service's server has always received them.
    SendString("<stream:stream to=\"" + EscapeXMLAll(to) + "\"  xmlns=\"jabber:client\" xmlns:stream=\""
               + std::string(NsStreams) + "\"  version=\"1.0\">");
}

void TXmpp::tcpConnect()
{
    if (m_readyState != TXMPPReadyState::rsConnecting) {
        // The attempt was given up while the socket came up.
        m_tcp->Disconnect();
        return;
    }
    setReadyState(TXMPPReadyState::rsAuthorization, false);
    resetSession();
    expectNext(m_clock.now() + PhaseTimeout);
    SendString("<?xml version=\"1.0\"?>");
    sendStreamHeader(m_settings.domain);
}

void TXmpp::tcpDisconnect()
{
    setReadyState(TXMPPReadyState::rsOffline);
    m_presence = TXMPPPresence::psOffline;
    resetSession();
    noteDrop();
    if (OnLogout)
        OnLogout(false);
}

void TXmpp::tcpReceive(const std::string& data)
{
    // After an error or a close of our own, what still arrives is of no use.
    if (m_readyState == TXMPPReadyState::rsOffline || m_readyState == TXMPPReadyState::rsDisconnecting)
        return;
    s->buffer += data;
    processData();
}

void TXmpp::tcpStartTls()
{
    s->tlsActive = true;
    expectNext(m_clock.now() + PhaseTimeout);
    sendStreamHeader(s->serverDomain);
}

void TXmpp::tcpSslError(const std::string& text)
{
    writeLog("TLS with the chat server failed: " + text);
    raiseError(xeTls, "_app_error_ssl_connection");
}

void TXmpp::tcpConnectError(const std::string& text)
{
    if (m_readyState == TXMPPReadyState::rsOffline) {
        noteDrop(); // an attempt this client gave up itself; its error went out already
        return;
    }
    writeLog("Connecting to the chat server failed: " + text);
    m_presence = TXMPPPresence::psOffline;
    setReadyState(TXMPPReadyState::rsOffline);
    noteDrop();
    raiseError(xeConnection, "_app_error_connection");
}

void TXmpp::tcpError(const std::string& text)
{
    int code = 0;
    if (const auto comma = text.find(','); comma != std::string::npos)
        std::from_chars(text.data(), text.data() + comma, code);
    raiseError(code, text);
}

void TXmpp::raiseError(int code, const std::string& text)
{
    if (m_readyState != TXMPPReadyState::rsOffline) {
        m_presence = TXMPPPresence::psOffline;
        setReadyState(TXMPPReadyState::rsOffline);
    }
    s->authenticated = false;
    Disconnect(false);
    if (OnError)
        OnError(code, text);
}

void TXmpp::Disconnect(bool immediate)
{
    s->keepAlive = false;
    s->phaseDeadline.reset();
    if (s->authenticated && !immediate) {
        m_presence = TXMPPPresence::psOffline;
        setReadyState(TXMPPReadyState::rsUnauthorization);
        SendString(stanza::empty("presence", {{"type", "unavailable"}}));
        SendString(std::string(StreamEnd));
        s->authenticated = false;
        s->closeDeadline = m_clock.now() + GracefulCloseLimit;
        armTimer();
        return;
    }
    if (m_tcp->Busy()) {
        m_presence = TXMPPPresence::psOffline;
        s->closeDeadline.reset();
        setReadyState(TXMPPReadyState::rsDisconnecting);
        m_tcp->Disconnect();
        setReadyState(TXMPPReadyState::rsOffline);
        return;
    }
    m_presence = TXMPPPresence::psOffline;
    setReadyState(TXMPPReadyState::rsOffline, false);
}

void TXmpp::checkTimers()
{
    checkDeadlines();
    armTimer();
}

void TXmpp::checkDeadlines()
{
    const TimePoint now = m_clock.now();
    if (s->closeDeadline && now >= *s->closeDeadline) {
        s->closeDeadline.reset();
        writeLog("The chat server did not end the stream in time; closing");
        Disconnect(true);
        return;
    }
    if (s->phaseDeadline && now >= *s->phaseDeadline) {
        s->phaseDeadline.reset();
        writeLog("Signing in to the chat server stalled; giving up");
        raiseError(xeConnection, "_app_error_connection");
        return;
    }
    if (s->keepAlive && now >= s->nextPing) {
        s->nextPing = now + PingInterval;
        pingTimer();
    }
}

// Receiving: cut complete elements out of the buffer and dispatch them in order.
void TXmpp::processData()
{
    if (m_processing)
        return; // the pass on the stack reads it when the handler returns
    struct Pass {
        bool& running;
        explicit Pass(bool& flag)
            : running(flag)
        {
            running = true;
        }
        ~Pass() { running = false; }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
    } pass(m_processing);
    for (;;) {
        std::string element;
        const bool cut = extractElement(element);
        if (m_readyState == TXMPPReadyState::rsOffline)
            return; // an error while cutting ended the connection
        if (cut && element == StreamEnd) {
            s->buffer.clear();
            s->authenticated = false;
            Disconnect(false);
            return;
        }
        if (!cut) {
            if (trimmedView(s->buffer) == StreamEnd) {
                s->buffer.clear();
                s->authenticated = false;
                Disconnect(false);
            } else if (s->buffer.size() > TXMLTagParser::MaxElementSize) {
                writeLog("The chat server sent an element larger than the limit");
                raiseError(xeXmlData, "_app_error_xml_data");
            }
            return;
        }
        s->currentTagName.clear();
        if (element.size() > 1 && (element[1] == '?' || element[1] == '!'))
            continue;
        // Each element is handled and freed as soon as it is complete. After an
        // element that changes how the rest must be read (TLS starts, or the
        // connection ended), nothing more of this input is read.
        bool stopped = false;
        const auto outcome = m_parser->ParseString(element, StreamRootName, [&](std::unique_ptr<TXMLTag> tag) {
            stopped = !handleTag(*tag);
            return !stopped;
        });
        if (stopped)
            return;
        if (outcome == TXMLTagParser::Outcome::Refused) {
            writeLog("The chat server sent XML beyond the limits or with a document type");
            raiseError(xeXmlData, "_app_error_xml_data");
            return;
        }
    }
}

// Framing: the next complete element of the buffer, by the rules the service's
// server has always been read with (see the tests for the cases).
bool TXmpp::extractElement(std::string& element)
{
    std::string& buffer = s->buffer;
    if (trimmedView(buffer).empty())
        return false;
    const auto p = buffer.find('<');
    if (p == std::string::npos) {
        raiseError(xeXmlData, "_app_error_xml_data");
        return false;
    }
    const std::string_view rest = std::string_view(buffer).substr(p);
    // Only the first ">" matters (an empty-element tag ends in "/>" there): a
    // search for "/>" would run through the whole of a large element on every read.
    const auto g = rest.find('>');
    if (g == std::string_view::npos)
        return false;
    auto take = [&](std::size_t length) {
        element = std::string(rest.substr(0, length));
        buffer.erase(0, p + length);
        s->currentTagName.clear();
        return true;
    };
    if (s->currentTagName.empty()) {
        const std::size_t end = std::min({rest.find_first_of(" \t\n\r>", 1), rest.find("/>", 1), rest.size()});
        s->currentTagName = std::string(trimmedView(rest.substr(1, end - 1)));
        s->closeSearched = 0;
        const std::string& name = s->currentTagName;
        if ((name == "?xml" || name == "!ENTITY" || name == "!--" || name == "!ATTLIST" || name == StreamRootName)
            && g != std::string_view::npos)
            return take(g + 1);
    }
    if (rest[g - 1] == '/')
        return take(g + 1);
    const std::string open = "<" + s->currentTagName;
    const std::string close = "</" + s->currentTagName + ">";
    if (!rest.starts_with(open))
        return false;
    // The last closing tag; the part searched on earlier reads held none, so
    // only what came since (and a tag straddling the two) needs a look.
    const std::size_t from = s->closeSearched >= close.size() ? s->closeSearched - close.size() + 1 : 0;
    const auto found = rest.substr(from).rfind(close);
    if (found == std::string_view::npos) {
        s->closeSearched = rest.size();
        return false;
    }
    const std::size_t last = from + found;
    if (last < open.size())
        return false;
    return take(last + close.size());
}

// Returns false when the elements after this one must not be handled.
bool TXmpp::handleTag(TXMLTag& tag)
{
    const std::string_view name = tag.Name();
    if (name == "stream:error") {
        const auto children = tag.ChildTags();
        raiseError(xeStream, children.empty() ? std::string("unknown") : std::string(children.front()->Name()));
        return false;
    }
    if (name == StreamRootName) {
        s->streamId = tag.GetAttribute("id");
        s->serverDomain = tag.GetAttribute("from");
        if (s->serverDomain.empty())
            s->serverDomain = m_settings.domain;
    } else if (name == "stream:features") {
        handleFeatures(tag);
    } else if (name == "proceed") {
        if (!s->starttlsSent || s->tlsActive)
            return true;
        // Whatever came after "proceed" in clear text must not be read as if it came through TLS.
        s->buffer.clear();
        s->currentTagName.clear();
        m_parser->Reset();
        expectNext(m_clock.now() + PhaseTimeout);
        m_tcp->StartTLS();
        return false;
    } else if (name == "success") {
        if (!s->authSent)
            return true;
        s->authenticated = true;
        m_parser->Reset(); // the stream starts anew
        expectNext(m_clock.now() + PhaseTimeout);
        setReadyState(TXMPPReadyState::rsOnline);
        sendStreamHeader(s->serverDomain);
    } else if (name == "failure") {
        handleSaslFailure(tag);
    } else if (name == "iq") {
        handleIq(tag);
    } else if (name == "presence") {
        handlePresence(tag);
    } else if (name == "message") {
        handleMessage(tag);
    }
    return m_readyState != TXMPPReadyState::rsOffline;
}

void TXmpp::handleFeatures(const TXMLTag& features)
{
    if (s->authenticated && !s->sessionStarted) {
        sendBind();
        return;
    }
    if (s->authenticated || s->sessionStarted)
        return;
    if (features.TagExists("starttls") && !s->tlsActive) {
        s->starttlsSent = true;
        expectNext(m_clock.now() + PhaseTimeout);
        SendString(stanza::empty("starttls", {{"xmlns", NsTls}}));
        return;
    }
    // The password never travels in clear text.
    if (!s->tlsActive) {
        writeLog("The chat server offers no STARTTLS; not sending the password");
        raiseError(xeAuthentication, "_app_error_authentication");
        return;
    }
    if (features.TagExists("mechanisms"))
        s->usePlain = true;
    if (s->usePlain)
        authPlain();
    else
        raiseError(xeAuthentication, "_app_error_authentication");
}

void TXmpp::authPlain()
{
    s->authSent = true;
    expectNext(m_clock.now() + PhaseTimeout);
    SendString(stanza::wrap("auth",
                            {{"xmlns", NsSasl},
                             {"mechanism", "PLAIN"},
                             {"xmlns:ga", NsGoogleAuth},
                             {"ga:client-uses-full-bind-result", "true"}},
                            SASLPlainResponse(m_jabberId, m_password)));
}

void TXmpp::handleSaslFailure(const TXMLTag& failure)
{
    if (s->starttlsSent && !s->tlsActive) {
        // The answer to our STARTTLS: the server will not start TLS.
        writeLog("The chat server refused to start TLS");
        raiseError(xeTls, "_app_error_ssl_connection");
        return;
    }
    if (!s->usePlain)
        return;
    s->usePlain = false;
    m_presence = TXMPPPresence::psOffline;
    setReadyState(TXMPPReadyState::rsOffline);
    const auto children = failure.ChildTags();
    raiseError(xeSasl, children.empty() ? std::string() : std::string(children.front()->Name()));
}

} // namespace qv
