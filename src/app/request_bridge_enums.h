// The XMPP client's states and presences as the window and the interfaces name
// them. The two sides keep their own enums; each crossing is spelled out here,
// value by value, so reordering one side can never shift a meaning.
#pragma once

#include "app/connection_status.h"
#include "app/friend_types.h"
#include "service/request/request.h"
#include "service/xmpp/xmppconst.h"

#include <cstdint>

namespace qv {

ReadyState readyStateOf(TXMPPReadyState state);
FriendPresence friendPresenceOf(TXMPPPresence presence);
Subscription subscriptionOf(std::uint8_t rosterSubscription);

// The own presence: a web-site presence is a friend's only, so it reads as
// online here.
UserPresence userPresenceOf(TXMPPPresence presence);
TXMPPPresence xmppPresenceOf(UserPresence presence);

// The own presence as the interfaces' seam names it.
UserPresence userPresenceOf(TUserPresence presence);
TUserPresence interfacePresenceOf(UserPresence presence);

} // namespace qv
