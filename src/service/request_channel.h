// The front door of the service library: the request channel over XMPP. It
// owns the XMPP client and the request thread and joins them: the request
// thread sees the client through the small IRequestXmpp port, and the client's
// replies and pushes go to the request thread. The application wires in what
// only it knows (its pump host, the reply headers' targets, the sign-in) and
// never needs to know how the two halves meet.
#pragma once

#include "service/request/pump_interface.h"
#include "service/request/request.h"
#include "service/request/request_pacer.h"
#include "service/request/request_xmpp.h"
#include "service/request/sign_in.h"
#include "service/xmpp/service_settings.h"
#include "service/xmpp/uxmpp.h"

#include <memory>

namespace qv {

// The XMPP client as the request thread sees it.
class XmppRequestAdapter final : public IRequestXmpp {
public:
    explicit XmppRequestAdapter(TXmpp& xmpp)
        : m_xmpp(xmpp)
    { }

    XmppReadyState readyState() const override;
    bool presenceOffline() const override;
    bool socketConnected() const override;
    void login() override;
    std::chrono::milliseconds reconnectDelay() const override;
    void disconnect(bool immediate) override;
    std::uint64_t sendReqqv(const std::string& packed) override;
    void setWaitResponde(bool waiting) override;
    bool waitResponde() const override;
    void ping() override;

private:
    TXmpp& m_xmpp;
};

// Replies and pushes of the client go to the request thread.
void BindRequestChannel(TXmpp& xmpp, TRequest& request);

class RequestChannel {
public:
    explicit RequestChannel(ServiceSettings settings, SteadyClock& clock = SteadyClock::system());
    // Stops the steps and unbinds the client's request event before the
    // request thread goes.
    ~RequestChannel();
    RequestChannel(const RequestChannel&) = delete;
    RequestChannel& operator=(const RequestChannel&) = delete;

    // Builds the request thread. wiring.xmpp may stay empty (the plain adapter
    // is used) or name a port of the caller's that wraps adapter().
    void open(RequestWiring wiring);
    // Paces the request thread's steps on the main loop (after open()).
    void start();
    // Ends the steps; the request thread is marked terminated.
    void stop();
    // The wait before the next step from now on (an error wants a slower retry).
    void setPause(std::uint32_t ms);

    TXmpp& xmpp() { return *m_xmpp; }
    const TXmpp& xmpp() const { return *m_xmpp; }
    IRequestXmpp& adapter() { return m_adapter; }
    // Only after open().
    TRequest& request() { return *m_request; }
    const TRequest& request() const { return *m_request; }

private:
    std::unique_ptr<TXmpp> m_xmpp;
    XmppRequestAdapter m_adapter;
    std::unique_ptr<TRequest> m_request;
    std::unique_ptr<RequestPacer> m_pacer;
};

} // namespace qv
