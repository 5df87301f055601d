// The line a history entry shows and speaks, in the user's language: the
// sender's display name, a private recipient, then what happened, with the
// word forms of the sender's gender ("You ..." about the own user).
#pragma once

#include "games/chat/chat_message.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qv {

struct ChatWords {
    // A language text in a form (the gender; 2 the form that goes with "You").
    std::function<std::string(std::string_view key, int form)> text;
    std::function<std::string(const TUserInfo& user)> name;
};

// The sender's display name and, for a private message, " privately for" the recipient.
std::string ChatSenderName(const TChatMessage& entry, const ChatWords& words);

// viewerRole is the signed-in user's role: moderators also see the platforms.
std::string ChatLine(const TChatMessage& entry, std::uint32_t ownId, std::uint8_t viewerRole, const ChatWords& words);

} // namespace qv
