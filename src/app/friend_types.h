// How the friends list sees the roster and the user who looks at it. The roster
// itself belongs to the XMPP client; these are the few facts the list needs.
#pragma once

#include <string>
#include <vector>

namespace qv {

// A roster item's presence, by the connection's ordinals.
enum class FriendPresence : int {
    Offline = 0,
    Away = 1,
    Chat = 2,
    Dnd = 3,
    Xa = 4,
    Site = 5
};

// A roster item's subscription, by the connection's codes.
enum class Subscription : int {
    None = 0,
    To = 1,
    From = 2,
    Both = 3,
    Remove = 4
};

enum class RosterChange {
    None,
    Subscribe,
    Presence
};

struct FriendItem {
    std::string jid;      // node part, lower case
    std::string name;     // roster name
    std::string resource; // of the last address seen
    std::string status;   // status text of the last presence
    FriendPresence presence = FriendPresence::Offline;
    Subscription subscription = Subscription::None;
    bool cap = false; // wears the invisibility cap, as this user sees it
};

// The signed-in user, as far as the list's rules need to know.
struct FriendViewer {
    bool signedIn = false;
    int role = 0;                    // 0 while nobody is signed in
    std::string jabberId;            // own address, "node@domain"
    std::string name;                // own account name
    long long qv = -1;               // the user record's "qv" value
    std::vector<std::string> admins; // the service's administrator accounts, first is the head
};

} // namespace qv
