/*
 * Implements TTCPClient by handing each operation as a TcpCommand to a TcpWorker thread and
 * replaying the worker's events on the main thread. Private keeps a phase that only main-thread
 * code changes. Connect sets Connecting, the queued connected event sets Connected, and
 * disconnected or connectFailed set Idle again. The phase gates each public call, so a Send made
 * before the connected event arrives is dropped.
 */
#include "service/xmpp/tcpsynapse.h"

#include "core/guarded_call.h"
#include "service/xmpp/tcpworker_p.h"

#include <QObject>


namespace qv {

using service_detail::TcpCommand;
using service_detail::TcpEvents;
using service_detail::TcpWorker;

struct TTCPClient::Private {
    enum class Phase { Idle, Connecting, Connected };

    Private(TTCPClient& owner, const SteadyClock& clock) : q(owner), clock(clock) {}

    // Runs an event on the main thread. A handler that throws is logged and the
    // event dropped; the worker never waits for it, so it lives on regardless.
    template <typename Fn>
    void post(Fn fn)
    {
        // Qt::QueuedConnection makes the call run later on context's thread, never on the worker
        // thread that posts it.
        QMetaObject::invokeMethod(
            &context,
            [fn = std::move(fn)]() mutable { guardedCall("socket event", fn); },
            Qt::QueuedConnection);
    }

    static void fire(const Notify& event)
    {
        if (event)
            event();
    }
    static void fire(const TextEvent& event, const std::string& text)
    {
        if (event)
            event(text);
    }

    TcpEvents events()
    {
        TcpEvents e;
        // These callbacks run on the worker thread and only post; phase and the owner's handlers
        // are touched on the main thread.
        e.connected = [this] { post([this] { phase = Phase::Connected; fire(q.OnConnect); }); };
        e.disconnected = [this] { post([this] { phase = Phase::Idle; fire(q.OnDisconnect); }); };
        e.tlsStarted = [this] { post([this] { fire(q.OnStartTLS); }); };
        e.tlsFailed = [this](std::string text) { post([this, text] { fire(q.OnSSLError, text); }); };
        e.received = [this](std::string data) { post([this, data = std::move(data)] { fire(q.OnReceive, data); }); };
        e.socketError = [this](std::string text) { post([this, text] { fire(q.OnError, text); }); };
        e.connectFailed = [this](std::string text) {
            post([this, text] {
                phase = Phase::Idle;
                fire(q.OnConnectError, text);
            });
        };
        return e;
    }

    TTCPClient& q;
    const SteadyClock& clock;
    QObject context; // lives on the main thread; queued events die with it
    Phase phase = Phase::Idle;
    std::unique_ptr<TcpWorker> worker; // started on the first connect
};

TTCPClient::TTCPClient(const SteadyClock& clock) : d(std::make_unique<Private>(*this, clock)) {}

TTCPClient::~TTCPClient()
{
    // Resetting the worker first joins its thread while Private, which its events target, is still
    // whole.
    d->worker.reset();
}

void TTCPClient::Connect()
{
    if (d->phase != Private::Phase::Idle)
        return;
    // The worker thread is created on the first Connect and then kept for later connections.
    if (!d->worker)
        d->worker = std::make_unique<TcpWorker>(d->events(), d->clock);
    d->phase = Private::Phase::Connecting;
    TcpCommand command{TcpCommand::Kind::Connect, Host, Port, Tls, ConnectTimeout, HandshakeTimeout, {}, ReadLimit};
    d->worker->push(std::move(command));
}

void TTCPClient::Disconnect()
{
    if (d->phase == Private::Phase::Idle)
        return;
    // The phase is left as it is; it returns to Idle only when the worker's disconnected or
    // connectFailed event arrives.
    d->worker->push(TcpCommand{TcpCommand::Kind::Close, {}, {}, {}, {}, {}, {}, 0});
}

void TTCPClient::StartTLS()
{
    if (d->phase != Private::Phase::Connected)
        return;
    d->worker->push(TcpCommand{TcpCommand::Kind::StartTls, {}, {}, Tls, {}, HandshakeTimeout, {}, 0});
}

void TTCPClient::Send(std::string data)
{
    if (d->phase != Private::Phase::Connected || data.empty())
        return;
    d->worker->push(TcpCommand{TcpCommand::Kind::Send, {}, {}, {}, {}, {}, std::move(data), 0});
}

bool TTCPClient::Connected() const
{
    return d->phase == Private::Phase::Connected;
}

bool TTCPClient::Busy() const
{
    return d->phase != Private::Phase::Idle;
}

} // namespace qv
