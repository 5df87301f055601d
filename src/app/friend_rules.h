// The rules of the friends list: who is listed, and with which texts.
#pragma once

#include "app/app_ports.h"
#include "app/friend_types.h"

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The resource our own client signs in with; other clients' presences are not listed.
inline constexpr std::string_view OwnResource = "nuvikspace";

// name is in list, compared trimmed and without regard to case.
bool InArray(const std::vector<std::string>& list, std::string_view name);

bool FriendVisible(const FriendItem& item, const FriendViewer& viewer);

// The item wears the cap as viewer sees it: a "@" in its status, unless viewer is an administrator.
bool FriendWearsCap(const FriendItem& item, const FriendViewer& viewer);

// Key of a presence ordinal's text (1 away ... 5 on site, other offline).
std::string_view PresenceKey(int code);
std::string_view SubscriptionKey(int code);
std::string_view RoleKey(int role);

// The second column: the presence for a mutual friend, else the subscription.
std::string FriendStatusText(const LangSource& lang, const FriendItem& item);

// The sound for a presence ordinal, or empty for none.
std::string_view PresenceSound(int code);

} // namespace qv
