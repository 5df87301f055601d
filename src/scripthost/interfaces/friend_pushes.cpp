/*
 * Parses the service's three friend pushes, looks up the roster entry through the session, updates
 * its name and subscription and then tells the session, so the friends list follows the roster.
 * FriendAdded picks one of three Subscription records from the mark in front of the user part.
 * announce plays and speaks the change unless isAdmin names the user. Every port but the session
 * may be missing; without lang the key itself is spoken.
 */
#include "scripthost/interfaces/friend_pushes.h"

#include "scripthost/api/script_services.h"
#include "service/xmpp/roster.h"

namespace qv {

namespace {

// What the user hears and the roster keeps for each kind of "addfriend".
struct Subscription {
    // state is the value stored on the roster entry; answer is the word sent back through
    // sendSubscription.
    const char* sound;
    const char* textKey;
    const char* answer;
    std::uint8_t state;
};

constexpr Subscription AskedByFriend{"friend_request.ogg", "_app_subscribe_from", "subscribed", subFrom};
constexpr Subscription AcceptedByFriend{"friend_online.ogg", "_app_subscribe_accepted", "subscribed", subBoth};
constexpr Subscription AskedByUser{"friend_request.ogg", "_app_subscribe_to", "subscribe", subTo};

void announce(const FriendPushPorts& p, const std::string& user, const char* sound, const std::string& text)
{
    // An administrator's change is silent, but the callers still update the roster.
    if (p.isAdmin && p.isAdmin(user))
        return;
    if (p.play)
        p.play(sound);
    if (p.speak)
        p.speak(text);
}

std::string langText(const FriendPushPorts& p, std::string_view key)
{
    return p.lang ? p.lang(key) : std::string(key);
}

} // namespace

void FriendAdded(const FriendPushPorts& p, std::string_view text)
{
    // Splits at the first '@': "Ann@#bob" gives the name "Ann" and the user "#bob".
    const auto at = text.find('@');
    if (!p.session || at == std::string_view::npos)
        return;
    const std::string name(text.substr(0, at));
    std::string user(text.substr(at + 1));
    Subscription kind = AskedByUser;
    // A leading '#' or '$' picks the kind and is stripped, so "#bob" becomes "bob" with
    // AskedByFriend; with no mark the kind stays AskedByUser.
    if (!user.empty() && (user[0] == '#' || user[0] == '$')) {
        kind = user[0] == '#' ? AskedByFriend : AcceptedByFriend;
        user.erase(0, 1);
    }
    TRoster* item = p.session->findFriend(user, true);
    if (!item)
        return;
    item->setName(name);
    announce(p, user, kind.sound, item->Name() + " " + langText(p, kind.textKey));
    // Only an accepted subscription sets the presence to offline, and it does so before the
    // subscription changes.
    if (kind.state == subBoth)
        item->setPresenceOnly(TXMPPPresence::psOffline);
    // The answer is sent first, then the new state is stored, and only then is the change reported
    // with rctSubscribe.
    p.session->sendSubscription(user, kind.answer);
    item->setSubscription(kind.state);
    p.session->friendChanged(*item, TXMPPRosterChangeType::rctSubscribe);
}

void FriendRemoved(const FriendPushPorts& p, std::string_view text)
{
    // The whole text is the user name; with empty text or no session nothing happens.
    TRoster* item = p.session && !text.empty() ? p.session->findFriend(std::string(text), false) : nullptr;
    if (!item)
        return;
    announce(p, std::string(text), "friend_offline.ogg", item->Name() + " " + langText(p, "_app_subscribe_remove"));
    p.session->friendDeleted(*item);
}

void FriendNickChanged(const FriendPushPorts& p, std::string_view text)
{
    const auto hash = text.find('#');
    if (!p.session || hash == std::string_view::npos)
        return;
    // Splits at the first '#': "Ann#bob" renames the user "bob" to "Ann".
    TRoster* item = p.session->findFriend(std::string(text.substr(hash + 1)), true);
    if (!item)
        return;
    item->setName(text.substr(0, hash));
    p.session->friendChanged(*item, TXMPPRosterChangeType::rctPresence);
}

} // namespace qv
