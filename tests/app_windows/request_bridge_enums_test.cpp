// The client's states and presences cross into the window's names value by
// value; a table per enum pins every pairing.
#include "app/request_bridge_enums.h"

#include <gtest/gtest.h>

#include <utility>

namespace qv {
namespace {

// Each client ready state maps to the window state of the same name.
TEST(RequestBridgeEnums, ReadyStates)
{
    const std::pair<TXMPPReadyState, ReadyState> table[] = {
        {TXMPPReadyState::rsOffline, ReadyState::Offline},
        {TXMPPReadyState::rsConnecting, ReadyState::Connecting},
        {TXMPPReadyState::rsAuthorization, ReadyState::Authorization},
        {TXMPPReadyState::rsOnline, ReadyState::Online},
        {TXMPPReadyState::rsUnauthorization, ReadyState::Unauthorization},
        {TXMPPReadyState::rsDisconnecting, ReadyState::Disconnecting},
    };
    // The cast makes a failure print the enum's number, which gtest cannot print otherwise.
    for (const auto& [client, window] : table)
        EXPECT_EQ(readyStateOf(client), window) << static_cast<int>(client);
}

TEST(RequestBridgeEnums, FriendPresencesAndSubscriptions)
{
    const std::pair<TXMPPPresence, FriendPresence> presences[] = {
        {TXMPPPresence::psOffline, FriendPresence::Offline}, {TXMPPPresence::psAway, FriendPresence::Away},
        {TXMPPPresence::psChat, FriendPresence::Chat},       {TXMPPPresence::psDnd, FriendPresence::Dnd},
        {TXMPPPresence::psXa, FriendPresence::Xa},           {TXMPPPresence::psSite, FriendPresence::Site},
    };
    for (const auto& [client, window] : presences)
        EXPECT_EQ(friendPresenceOf(client), window) << static_cast<int>(client);

    // 200 is not a known subscription code, and it reads as None.
    const std::pair<std::uint8_t, Subscription> subscriptions[] = {
        {subNone, Subscription::None}, {subTo, Subscription::To},         {subFrom, Subscription::From},
        {subBoth, Subscription::Both}, {subRemove, Subscription::Remove}, {200, Subscription::None},
    };
    for (const auto& [client, window] : subscriptions)
        EXPECT_EQ(subscriptionOf(client), window) << int(client);
}

// The own presence goes out as the client's show value and comes back the
// same; a site presence (a friend's only) reads as online.
TEST(RequestBridgeEnums, OwnPresence)
{
    struct Row {
        UserPresence window;
        TXMPPPresence client;
        TUserPresence interfaces;
    };
    // The names differ across the three enums: Online pairs with psChat, Wait with psDnd and Play
    // with psXa.
    const Row table[] = {
        {UserPresence::Offline, TXMPPPresence::psOffline, TUserPresence::psOffline},
        {UserPresence::Away, TXMPPPresence::psAway, TUserPresence::psAway},
        {UserPresence::Online, TXMPPPresence::psChat, TUserPresence::psOnline},
        {UserPresence::Wait, TXMPPPresence::psDnd, TUserPresence::psWait},
        {UserPresence::Play, TXMPPPresence::psXa, TUserPresence::psPlay},
    };
    // Each row is checked both ways, against the client enum and against the interface enum.
    for (const Row& row : table) {
        SCOPED_TRACE(static_cast<int>(row.window));
        EXPECT_EQ(xmppPresenceOf(row.window), row.client);
        EXPECT_EQ(userPresenceOf(row.client), row.window);
        EXPECT_EQ(interfacePresenceOf(row.window), row.interfaces);
        EXPECT_EQ(userPresenceOf(row.interfaces), row.window);
    }
    EXPECT_EQ(userPresenceOf(TXMPPPresence::psSite), UserPresence::Online);
}

} // namespace
} // namespace qv
