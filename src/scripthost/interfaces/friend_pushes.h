// The service's pushes about friends, for the main interface: a friend added
// (or a subscription asked for or accepted), removed, or renamed. Each keeps
// the roster and the friends list in step, and but for the service's
// administrators the user hears it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace qv {

class IScriptSession;

struct FriendPushPorts {
    IScriptSession* session = nullptr; // the roster; nothing happens without it
    std::function<void(const std::string& sound)> play;
    std::function<void(const std::string& text)> speak;
    std::function<std::string(std::string_view key)> lang;
    std::function<bool(const std::string& user)> isAdmin;
};

// "name@user": the user asked to subscribe to the friend; "name@#user": the
// friend asks to subscribe to the user; "name@$user": the friend accepted.
void FriendAdded(const FriendPushPorts& ports, std::string_view text);
// "user"
void FriendRemoved(const FriendPushPorts& ports, std::string_view text);
// "name#user"
void FriendNickChanged(const FriendPushPorts& ports, std::string_view text);

} // namespace qv
