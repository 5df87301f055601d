// The XMPP client as the request thread sees it, and the binding of the
// client's request-channel event to the request thread.
#pragma once

#include "service/request_xmpp.h"

namespace qv {

class TRequest;
class TXmpp;

class XmppRequestAdapter final : public IRequestXmpp {
public:
    explicit XmppRequestAdapter(TXmpp& xmpp)
        : m_xmpp(xmpp)
    {
    }

    XmppReadyState readyState() const override;
    bool presenceOffline() const override;
    bool socketConnected() const override;
    void login() override;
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

} // namespace qv
