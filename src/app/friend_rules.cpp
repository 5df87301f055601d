/*
 * Decides which roster items the friends list shows, and maps the connection's numeric codes to
 * language keys and sound file names. Name comparisons trim surrounding whitespace and ignore case
 * byte by byte, so " Bob " and "bob" count as the same account.
 */
#include "app/friend_rules.h"

#include <algorithm>
#include <cctype>

namespace qv {

namespace {

std::string_view trimmed(std::string_view s)
{
    // Casting to unsigned char keeps bytes above 127 in the range isspace and tolower accept.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    // The size check comes first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

bool isMutual(const FriendItem& item)
{
    return item.subscription == Subscription::Both;
}

} // namespace

bool InArray(const std::vector<std::string>& list, std::string_view name)
{
    const std::string_view n = trimmed(name);
    return std::any_of(list.begin(), list.end(), [n](const std::string& e) { return equalNoCase(trimmed(e), n); });
}

bool FriendWearsCap(const FriendItem& item, const FriendViewer& viewer)
{
    // An item wears the cap when its status contains '@' and the viewer's name is not among the
    // admins.
    return item.status.find('@') != std::string::npos && !InArray(viewer.admins, viewer.name);
}

bool FriendVisible(const FriendItem& item, const FriendViewer& viewer)
{
    // Nobody is listed while the viewer is not signed in, which includes the default FriendViewer.
    if (!viewer.signedIn)
        return false;
    const bool offlineOrSite = item.presence == FriendPresence::Offline || item.presence == FriendPresence::Site;
    // The roster's addresses are lower-cased; the own one may not be.
    const bool ownAccount = startsWithNoCase(viewer.jabberId, item.jid + "@");
    // The viewer's own account, or an item whose resource does not begin with OwnResource, is
    // listed only while it is offline or on site. With jid "bob" and jabberId "Bob@host",
    // ownAccount is true.
    if ((!item.resource.starts_with(OwnResource) || ownAccount) && !offlineOrSite)
        return false;
    // An administrator account is hidden unless the viewer is the head admin (the first entry), or
    // unless the item is Dnd while the viewer's qv is not -1.
    if (!viewer.admins.empty() && InArray(viewer.admins, item.jid)
        && !equalNoCase(trimmed(viewer.admins.front()), trimmed(viewer.name))
        && !(item.presence == FriendPresence::Dnd && viewer.qv != -1))
        return false;
    // A friend without a mutual subscription is always listed from here on. A mutual friend is
    // listed only while not offline and not capped.
    if (!isMutual(item))
        return true;
    if (item.presence != FriendPresence::Offline && item.cap)
        return false;
    return item.presence != FriendPresence::Offline;
}

std::string_view PresenceKey(int code)
{
    // Codes follow FriendPresence ordinals. 0, and any code outside 1 to 5, read as offline.
    switch (code) {
    case 1:
        return "_app_userstatus_away";
    case 2:
        return "_app_userstatus_online";
    case 3:
        return "_app_userstatus_wait";
    case 4:
        return "_app_userstatus_play";
    case 5:
        return "_app_userstatus_onsite";
    default:
        return "_app_userstatus_offline";
    }
}

std::string_view SubscriptionKey(int code)
{
    // Code 3 (Both) falls to the default key. FriendStatusText never asks for it, because mutual
    // friends show their presence instead.
    switch (code) {
    case 1:
        return "_app_subscribe_to";
    case 2:
        return "_app_subscribe_from";
    case 4:
        return "_app_subscribe_remove";
    default:
        return "_app_subscribe_noAuthd";
    }
}

std::string_view RoleKey(int role)
{
    switch (role) {
    case 2:
        return "_app_userrole_moder";
    case 3:
        return "_app_userrole_admin";
    case 4:
        return "_app_userrole_manager";
    default:
        return "_app_userrole_user";
    }
}

std::string FriendStatusText(const LangSource& lang, const FriendItem& item)
{
    if (isMutual(item))
        return lang.get(PresenceKey(int(item.presence)));
    return lang.get(SubscriptionKey(int(item.subscription)));
}

std::string_view PresenceSound(int code)
{
    // Dnd (3) gets the waiting sound. Any code outside 0 to 5 gives an empty name, which
    // announce() treats as no sound.
    switch (code) {
    case 0:
        return "friend_offline.ogg";
    case 3:
        return "friend_wait.ogg";
    case 1:
    case 2:
    case 4:
    case 5:
        return "friend_online.ogg";
    default:
        return {};
    }
}

} // namespace qv
