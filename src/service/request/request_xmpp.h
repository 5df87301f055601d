// What the request thread needs from the XMPP client. The real client is
// adapted to this; tests drive a fake.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace qv {

enum class XmppReadyState : std::uint8_t {
    Offline,
    Connecting,
    Authorizing,
    Online,
    Disconnecting
};

class IRequestXmpp {
public:
    virtual ~IRequestXmpp() = default;

    virtual XmppReadyState readyState() const = 0;
    // The user's own presence is "offline" (no presence sent, or signed out).
    virtual bool presenceOffline() const = 0;
    virtual bool socketConnected() const = 0;
    virtual void login() = 0;
    // Time left before login() will start a connection (the client backs off
    // after failed attempts); zero when it would start one now.
    virtual std::chrono::milliseconds reconnectDelay() const = 0;
    virtual void disconnect(bool immediate) = 0;
    // Sends the packed text in the private request iq; returns the iq id. Throws
    // when the text cannot be sent.
    virtual std::uint64_t sendReqqv(const std::string& packed) = 0;
    virtual void setWaitResponde(bool waiting) = 0;
    virtual bool waitResponde() const = 0;
    virtual void ping() = 0;
};

} // namespace qv
