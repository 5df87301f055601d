// The XMPP enumerations and the small word tables of the XMPP client.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

enum class TXMPPReadyState {
    rsOffline,
    rsConnecting,
    rsAuthorization,
    rsOnline,
    rsUnauthorization,
    rsDisconnecting
};

// The own presence and a friend's presence travel by ordinal between this and
// the scripts' presence enumeration (offline, away, online, waiting, playing).
enum class TXMPPPresence {
    psOffline,
    psAway,
    psChat,
    psDnd,
    psXa,
    psSite
};

enum class TXMPPMessageType {
    mtNone,
    mtNormal,
    mtChat,
    mtGroupChat,
    mtHeadline,
    mtError
};

enum class TXMPPRosterChangeType {
    rctNone,
    rctSubscribe,
    rctPresence
};

// Roster subscription: 0 none, 1 "to", 2 "from", 3 "both", 4 "remove".
enum RosterSubscription : std::uint8_t {
    subNone = 0,
    subTo = 1,
    subFrom = 2,
    subBoth = 3,
    subRemove = 4
};

// Presence "type": 0 available (absent or unknown), 1 unavailable, 2 subscribe,
// 3 subscribed, 4 unsubscribe, 5 unsubscribed, 6 probe, 7 error.
int PresenceTypeFromString(std::string_view type);
std::string PresenceTypeToString(int code);
TXMPPPresence ShowFromString(std::string_view show);
std::string ShowToString(TXMPPPresence presence);
std::uint8_t SubscriptionFromString(std::string_view subscription);
TXMPPMessageType MessageTypeFromString(std::string_view type);

// RFC 4616 PLAIN with an empty authorisation identity, Base64 with padding.
std::string SASLPlainResponse(std::string_view jabberId, std::string_view password);

// Namespaces and fixed words of the exchange.
inline constexpr std::string_view NsStreams = "http://etherx.jabber.org/streams";
inline constexpr std::string_view NsTls = "urn:ietf:params:xml:ns:xmpp-tls";
inline constexpr std::string_view NsSasl = "urn:ietf:params:xml:ns:xmpp-sasl";
inline constexpr std::string_view NsGoogleAuth = "http://www.google.com/talk/protocol/auth";
inline constexpr std::string_view NsBind = "urn:ietf:params:xml:ns:xmpp-bind";
inline constexpr std::string_view NsSession = "urn:ietf:params:xml:ns:xmpp-session";
inline constexpr std::string_view NsDiscoItems = "http://jabber.org/protocol/disco#items";
inline constexpr std::string_view NsDiscoInfo = "http://jabber.org/protocol/disco#info";
inline constexpr std::string_view NsRoster = "jabber:iq:roster";
inline constexpr std::string_view NsPing = "urn:xmpp:ping";
inline constexpr std::string_view NsReqqv = "urn:xmpp:reqqv";
inline constexpr std::string_view DefaultResource = "nuvikspace";

} // namespace qv
