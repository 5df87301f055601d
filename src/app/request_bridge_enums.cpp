/*
 * Converts between the XMPP client's enums and the application's own, one case per value. Each
 * function switches on its input and returns the matching value on the other side; a value that
 * matches no case falls through to the offline or none value. Two of the crossings lose
 * information: a friend-only web-site presence reads as online for the own presence, and the
 * subscription byte keeps only the four states it names.
 */
#include "app/request_bridge_enums.h"

namespace qv {

ReadyState readyStateOf(TXMPPReadyState state)
{
    switch (state) {
    case TXMPPReadyState::rsOffline:
        return ReadyState::Offline;
    case TXMPPReadyState::rsConnecting:
        return ReadyState::Connecting;
    case TXMPPReadyState::rsAuthorization:
        return ReadyState::Authorization;
    case TXMPPReadyState::rsOnline:
        return ReadyState::Online;
    case TXMPPReadyState::rsUnauthorization:
        return ReadyState::Unauthorization;
    case TXMPPReadyState::rsDisconnecting:
        return ReadyState::Disconnecting;
    }
    // Reached only for a value outside the listed enumerators, such as an integer cast into the
    // enum; it reads as offline.
    return ReadyState::Offline;
}

FriendPresence friendPresenceOf(TXMPPPresence presence)
{
    switch (presence) {
    case TXMPPPresence::psOffline:
        return FriendPresence::Offline;
    case TXMPPPresence::psAway:
        return FriendPresence::Away;
    case TXMPPPresence::psChat:
        return FriendPresence::Chat;
    case TXMPPPresence::psDnd:
        return FriendPresence::Dnd;
    case TXMPPPresence::psXa:
        return FriendPresence::Xa;
    case TXMPPPresence::psSite:
        return FriendPresence::Site;
    }
    return FriendPresence::Offline;
}

Subscription subscriptionOf(std::uint8_t rosterSubscription)
{
    // The roster keeps its subscription as a raw byte, so the default branch is needed. It covers
    // any byte that is not subTo, subFrom, subBoth or subRemove, and all of them read as None.
    switch (rosterSubscription) {
    case subTo:
        return Subscription::To;
    case subFrom:
        return Subscription::From;
    case subBoth:
        return Subscription::Both;
    case subRemove:
        return Subscription::Remove;
    default:
        return Subscription::None;
    }
}

UserPresence userPresenceOf(TXMPPPresence presence)
{
    switch (presence) {
    case TXMPPPresence::psOffline:
        return UserPresence::Offline;
    case TXMPPPresence::psAway:
        return UserPresence::Away;
    case TXMPPPresence::psChat:
        // Chat and Site both give Online, so this mapping does not round-trip. For example, psSite
        // becomes Online here, and xmppPresenceOf then turns Online into psChat.
        return UserPresence::Online;
    case TXMPPPresence::psDnd:
        // The own presences pair up by position, not by name: Dnd goes with Wait and Xa goes with
        // Play, in both directions.
        return UserPresence::Wait;
    case TXMPPPresence::psXa:
        return UserPresence::Play;
    case TXMPPPresence::psSite:
        return UserPresence::Online;
    }
    return UserPresence::Offline;
}

TXMPPPresence xmppPresenceOf(UserPresence presence)
{
    switch (presence) {
    case UserPresence::Offline:
        return TXMPPPresence::psOffline;
    case UserPresence::Away:
        return TXMPPPresence::psAway;
    case UserPresence::Online:
        return TXMPPPresence::psChat;
    case UserPresence::Wait:
        return TXMPPPresence::psDnd;
    case UserPresence::Play:
        return TXMPPPresence::psXa;
    }
    return TXMPPPresence::psOffline;
}

UserPresence userPresenceOf(TUserPresence presence)
{
    switch (presence) {
    case TUserPresence::psOffline:
        return UserPresence::Offline;
    case TUserPresence::psAway:
        return UserPresence::Away;
    case TUserPresence::psOnline:
        return UserPresence::Online;
    case TUserPresence::psWait:
        return UserPresence::Wait;
    case TUserPresence::psPlay:
        return UserPresence::Play;
    }
    return UserPresence::Offline;
}

TUserPresence interfacePresenceOf(UserPresence presence)
{
    switch (presence) {
    case UserPresence::Offline:
        return TUserPresence::psOffline;
    case UserPresence::Away:
        return TUserPresence::psAway;
    case UserPresence::Online:
        return TUserPresence::psOnline;
    case UserPresence::Wait:
        return TUserPresence::psWait;
    case UserPresence::Play:
        return TUserPresence::psPlay;
    }
    return TUserPresence::psOffline;
}

} // namespace qv
