/*
 * Adapts the XMPP client to the request thread's IRequestXmpp port and puts the request channel
 * together. XmppRequestAdapter forwards each call to the wrapped TXmpp and maps its ready states
 * onto XmppReadyState. In open(), RequestChannel builds the TRequest and binds the client's
 * OnReqOn event to it. It also creates a RequestPacer whose pause comes from the request's current
 * step, and the request's work signal wakes that pacer. start() and setPause() do nothing before
 * open().
 */
#include "service/request_channel.h"

namespace qv {

XmppReadyState XmppRequestAdapter::readyState() const
{
    switch (m_xmpp.ReadyState()) {
    case TXMPPReadyState::rsOffline:
        return XmppReadyState::Offline;
    case TXMPPReadyState::rsConnecting:
        return XmppReadyState::Connecting;
    case TXMPPReadyState::rsAuthorization:
        return XmppReadyState::Authorizing;
    case TXMPPReadyState::rsOnline:
        return XmppReadyState::Online;
    // Unauthorizing and disconnecting both count as Disconnecting for the request thread.
    case TXMPPReadyState::rsUnauthorization:
    case TXMPPReadyState::rsDisconnecting:
        return XmppReadyState::Disconnecting;
    }
    // Reached only for a value outside the listed enumerators, which is then treated as Offline.
    return XmppReadyState::Offline;
}

bool XmppRequestAdapter::presenceOffline() const
{
    return m_xmpp.Presence() == TXMPPPresence::psOffline;
}

bool XmppRequestAdapter::socketConnected() const
{
    return m_xmpp.Connected();
}

void XmppRequestAdapter::login()
{
    m_xmpp.Login();
}

std::chrono::milliseconds XmppRequestAdapter::reconnectDelay() const
{
    return m_xmpp.reconnectDelay();
}

void XmppRequestAdapter::disconnect(bool immediate)
{
    m_xmpp.Disconnect(immediate);
}

std::uint64_t XmppRequestAdapter::sendReqqv(const std::string& packed)
{
    return m_xmpp.SendReqqv(packed);
}

void XmppRequestAdapter::setWaitResponde(bool waiting)
{
    m_xmpp.setWaitResponde(waiting);
}

bool XmppRequestAdapter::waitResponde() const
{
    return m_xmpp.WaitResponde();
}

void XmppRequestAdapter::ping()
{
    m_xmpp.SendPing();
}

void BindRequestChannel(TXmpp& xmpp, TRequest& request)
{
    // The lambda holds request by reference, so the binding must be cleared before that request is
    // destroyed, as the destructor does.
    xmpp.OnReqOn = [&request](const std::string& id, const std::string& from, const std::string& msg,
                              const std::string& rType, TXmpp::TimePoint) { request.XmppReqOn(id, from, msg, rType); };
}

RequestChannel::RequestChannel(ServiceSettings settings, SteadyClock& clock)
    : m_xmpp(std::make_unique<TXmpp>(std::move(settings), clock))
    , m_adapter(*m_xmpp)
{ }

RequestChannel::~RequestChannel()
{
    stop();
    m_xmpp->OnReqOn = {};
}

void RequestChannel::open(RequestWiring wiring)
{
    if (!wiring.xmpp)
        wiring.xmpp = &m_adapter;
    m_request = std::make_unique<TRequest>(std::move(wiring));
    BindRequestChannel(*m_xmpp, *m_request);
    // The request computes the pause from its current sync step each time the pacer calls this.
    m_pacer = std::make_unique<RequestPacer>([this] { return m_request->pauseAfterStep(m_request->SyncStep()); });
    m_request->setOnWork([this] {
        if (m_pacer)
            m_pacer->wake();
    });
}

void RequestChannel::start()
{
    if (m_pacer)
        m_pacer->start();
}

void RequestChannel::stop()
{
    if (m_request)
        m_request->terminate();
    if (m_pacer)
        m_pacer->stop();
}

void RequestChannel::setPause(std::uint32_t ms)
{
    if (m_pacer)
        m_pacer->setPause(ms);
}

} // namespace qv
