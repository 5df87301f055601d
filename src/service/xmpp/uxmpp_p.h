// Not part of the service library's API: the per-connection state of TXmpp and
// the stanza writer shared by its two halves.
#pragma once

#include "service/xmpp/uxmpp.h"

#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace qv {

// Reset whenever a connection starts or ends.
struct TXmpp::Session {
    bool authenticated = false;
    bool sessionStarted = false;
    bool rosterLoaded = false;
    bool usePlain = false;
    bool tlsActive = false;
    bool starttlsSent = false;
    bool authSent = false;
    std::string buffer;
    std::string currentTagName;
    // How much of the current element, from its "<", is known to hold no closing
    // tag: a large element arriving in many reads is not searched from its start each time.
    std::size_t closeSearched = 0;
    std::string streamId;
    std::string serverDomain;
    std::uint32_t idCounter = 0;
    std::string lastId;
    std::string pendingPingId;
    std::string bindId;
    std::string sessionId;
    std::set<std::string> sentRequests; // request iq ids awaiting their reply
    bool keepAlive = false;
    TimePoint nextPing{};
    std::optional<TimePoint> phaseDeadline; // the sign-in step in progress must finish by then
    std::optional<TimePoint> closeDeadline; // a graceful close waits for the server until then
};

namespace stanza {

struct Attr {
    std::string_view name;
    std::string_view value;
};

// <name a="v".../> with every value escaped.
std::string empty(std::string_view name, std::initializer_list<Attr> attributes);
// <name a="v"...>inner</name>; inner is XML already (use text() for text).
std::string wrap(std::string_view name, std::initializer_list<Attr> attributes, std::string_view inner);
// Text content, escaped ("&", "<", ">").
std::string text(std::string_view content);

} // namespace stanza

} // namespace qv
