/*
 * Turns a chat history entry into the text the history shows and speaks, through the caller's
 * ChatWords for language texts and display names. ChatLine gives joins, leaves, text and voice
 * messages their own shapes; every other kind is looked up in keyOf and reads as the name followed
 * by that text. About the own user the line uses "_app_you" and word form 2 instead of the name,
 * or the dedicated "_app_i_join"/"_app_i_leave" texts. Join, away and back lines of others carry a
 * language tag, with the platform added when the viewer's role is above ROLE_USER. Event lines end
 * with an ellipsis; a text message line does not.
 */
#include "games/chat/chat_lines.h"

#include "core/userinfo.h"
#include "games/state/game.h"

namespace qv {

namespace {

constexpr std::string_view Ellipsis = "\xE2\x80\xA6";

// The language key of the kinds that read "<name> <words>".
std::string_view keyOf(ChatKind kind)
{
    switch (kind) {
    case ChatKind::ViewerOnlyOn:
        return "_app_set_viewer_only";
    case ChatKind::ViewerOnlyOff:
        return "_app_unset_viewer_only";
    case ChatKind::Manager:
        return "_app_manager_changed";
    case ChatKind::ChatOn:
        return "_app_chat_on";
    case ChatKind::ChatOff:
        return "_app_chat_off";
    case ChatKind::CapOn:
        return "_app_cap_invisible_on";
    case ChatKind::CapOff:
        return "_app_cap_invisible_off";
    case ChatKind::Away:
        return "_app_user_away";
    case ChatKind::Back:
        return "_app_user_back";
    // Joined, Left, Text and Voice have no key: ChatLine handles them before it gets here, so any
    // other kind gives an empty key.
    default:
        return {};
    }
}

// " [en]" or, for moderators, " [en/win64R]".
std::string languageTag(const TUserInfo& user, std::uint8_t viewerRole)
{
    std::string tag = " [" + user.LangCode;
    // Only viewers with a role above ROLE_USER see "/platform" in the tag.
    if (viewerRole > ROLE_USER)
        tag += "/" + user.PlatformText;
    return tag + "]";
}

std::string joinedLine(const std::string& name, const TUserInfo& user, std::uint8_t viewerRole, const ChatWords& w)
{
    // The gender, as an int, picks the word form of every text in the line.
    const int g = static_cast<int>(user.Gender);
    std::string line =
        name + languageTag(user, viewerRole) + " " + w.text(user.Away() ? "_app_user_away" : "_app_user_joins", g);
    // A join line gets its ellipsis only with the viewer-only note; a plain join line ends after
    // the joining text.
    if (user.ViewerOnly())
        line += " (" + w.text("_app_viewer_only", g) + ")" + std::string(Ellipsis);
    return line;
}

} // namespace

std::string ChatSenderName(const TChatMessage& entry, const ChatWords& w)
{
    // An entry without a sender has no name to show.
    if (!entry.sender)
        return {};
    std::string name = w.name(*entry.sender);
    if (entry.recipient)
        name += " " + FormatFirst(w.text("_app_private_for", static_cast<int>(entry.recipient->Gender)),
                                  w.name(*entry.recipient));
    return name;
}

std::string ChatLine(const TChatMessage& entry, std::uint32_t ownId, std::uint8_t viewerRole, const ChatWords& w)
{
    // Lines without a sender show their stored text unchanged.
    if (!entry.sender)
        return entry.text;
    const TUserInfo& sender = *entry.sender;
    const bool own = sender.ID == ownId;
    const int g = static_cast<int>(sender.Gender);
    const std::string name = ChatSenderName(entry, w);
    const std::string ellipsis(Ellipsis);
    switch (entry.kind) {
    case ChatKind::Joined:
        return own ? w.text("_app_i_join", g) + ellipsis : joinedLine(name, sender, viewerRole, w);
    case ChatKind::Left:
        return own ? w.text("_app_i_leave", g) + ellipsis : name + " " + w.text("_app_user_leaves", g) + ellipsis;
    case ChatKind::Text:
        return name + ": " + entry.text;
    case ChatKind::Voice:
        return name + " " + w.text("_app_user_voice_message", g) + ellipsis;
    default:
        break;
    }
    const std::string_view key = keyOf(entry.kind);
    // Reached only for the kinds keyOf covers; the own user's line reads "_app_you" in form 0,
    // then the event text in form 2.
    if (own)
        return w.text("_app_you", 0) + " " + w.text(key, 2) + ellipsis;
    // Away and back lines carry the language tag, as join lines do.
    if (entry.kind == ChatKind::Away || entry.kind == ChatKind::Back)
        return name + languageTag(sender, viewerRole) + " " + w.text(key, g) + ellipsis;
    return name + " " + w.text(key, g) + ellipsis;
}

} // namespace qv
