// The history's context menu: which items an entry offers, with which short
// cuts, and whether a key press is one of them. The short cuts act on the
// selected entry only, so they live with the list, not with the window.
#pragma once

#include "games/chat/chat_message.h"

#include <string>
#include <vector>

class QKeyEvent;

namespace qv {

enum class ChatAction : std::uint8_t {
    Play,
    ToggleViewerOnly,
    ToggleChat,
    ToggleCap,
    RemoveFriend,
    ShowOnSite,
    AddFriend,
    HideOrShowTable,
    Voice,
};

struct ChatMenuItem {
    std::string key;      // the caption's language key
    std::string shortCut; // Qt's portable syntax; empty for none
    ChatAction action;
};

struct ChatEntryFacts {
    ChatKind kind = ChatKind::Text;
    bool ownSender = false;
    bool senderIsFriend = false;
};

std::vector<ChatMenuItem> HistoryMenuItems(const ChatEntryFacts& entry);

// The own switches' keys, which act on every line: an entry of a switch's own
// kind offers Space or Return in the menu, but the key the user was told
// still works there.
std::vector<ChatMenuItem> HistoryKeysOnEveryLine();

// The action of a history key, from the selected entry's menu first, then
// from the keys that work on every line; false when the key is none of them.
bool HistoryKeyAction(const ChatEntryFacts& entry, const QKeyEvent& event, ChatAction& action);

// The key press is the short cut; Return and the keypad's Enter count as one.
bool ShortCutMatches(const std::string& shortCut, const QKeyEvent& event);

} // namespace qv
