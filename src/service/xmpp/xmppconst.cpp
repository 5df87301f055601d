/*
 * Maps the XMPP wire words for presence type, show, roster subscription and message type to the
 * client's codes and enumerations, maps presence type and show back to words, and builds the SASL
 * PLAIN response. Every lookup falls back to a fixed default on a word it does not know: 0,
 * psOffline, subNone or mtNone.
 */
#include "service/xmpp/xmppconst.h"

#include "core/packing.h"

#include <array>

namespace qv {

namespace {

constexpr std::array<std::string_view, 8> PresenceTypes = {
    "", "unavailable", "subscribe", "subscribed", "unsubscribe", "unsubscribed", "probe", "error"};

} // namespace

int PresenceTypeFromString(std::string_view type)
{
    // Starts at 1, so an absent or empty type ends at the fallback 0, as any unknown word does.
    for (std::size_t code = 1; code < PresenceTypes.size(); ++code) {
        if (PresenceTypes[code] == type)
            return static_cast<int>(code);
    }
    return 0;
}

std::string PresenceTypeToString(int code)
{
    // Only codes 2 to 7 get a word. 0, 1 and anything out of range give "none", which also keeps
    // the index inside the table.
    if (code >= 2 && code <= 7)
        return std::string(PresenceTypes[static_cast<std::size_t>(code)]);
    return "none";
}

TXMPPPresence ShowFromString(std::string_view show)
{
    if (show == "away")
        return TXMPPPresence::psAway;
    if (show == "chat")
        return TXMPPPresence::psChat;
    if (show == "dnd")
        return TXMPPPresence::psDnd;
    if (show == "xa")
        return TXMPPPresence::psXa;
    return TXMPPPresence::psOffline;
}

std::string ShowToString(TXMPPPresence presence)
{
    switch (presence) {
    case TXMPPPresence::psAway:
        return "away";
    case TXMPPPresence::psChat:
        return "chat";
    case TXMPPPresence::psDnd:
        return "dnd";
    case TXMPPPresence::psXa:
        return "xa";
    default:
        return "none";
    }
}

std::uint8_t SubscriptionFromString(std::string_view subscription)
{
    if (subscription == "to")
        return subTo;
    if (subscription == "from")
        return subFrom;
    if (subscription == "both")
        return subBoth;
    if (subscription == "remove")
        return subRemove;
    return subNone;
}

TXMPPMessageType MessageTypeFromString(std::string_view type)
{
    if (type == "normal")
        return TXMPPMessageType::mtNormal;
    if (type == "chat")
        return TXMPPMessageType::mtChat;
    if (type == "groupchat")
        return TXMPPMessageType::mtGroupChat;
    if (type == "headline")
        return TXMPPMessageType::mtHeadline;
    if (type == "error")
        return TXMPPMessageType::mtError;
    return TXMPPMessageType::mtNone;
}

std::string SASLPlainResponse(std::string_view jabberId, std::string_view password)
{
    std::string message;
    // Appending a char adds a real NUL byte. For "a" and "b" the message is the four bytes NUL a
    // NUL b before encoding.
    message += '\0';
    message += jabberId;
    message += '\0';
    message += password;
    return Base64Encode(message);
}

} // namespace qv
