/*
 * Builds the history's context menu for one entry and maps key presses to its actions.
 * HistoryMenuItems lists the items in a fixed order: Play only for voice entries, then the three
 * switches, the friend items, and the table and voice items. A switch offers Space or Return on an
 * entry of its own kind and its usual key elsewhere, while HistoryKeysOnEveryLine keeps those
 * usual keys. HistoryKeyAction searches the entry's menu first and the every-line keys second, and
 * the first match wins.
 */
#include "games/chat/chat_menus.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace qv {

std::vector<ChatMenuItem> HistoryMenuItems(const ChatEntryFacts& e)
{
    const bool viewerEntry = e.kind == ChatKind::ViewerOnlyOn || e.kind == ChatKind::ViewerOnlyOff;
    const bool chatEntry = e.kind == ChatKind::ChatOn || e.kind == ChatKind::ChatOff;
    // Return toggles the cap only on the own user's cap entries; all other entries show Ctrl+I.
    const bool ownCapEntry = e.ownSender && (e.kind == ChatKind::CapOn || e.kind == ChatKind::CapOff);
    std::vector<ChatMenuItem> items;
    if (e.kind == ChatKind::Voice)
        items.push_back({"_app_message_play", "Space", ChatAction::Play});
    items.push_back(
        {"_app_setunset_viewer_only", viewerEntry ? "Space" : "Shift+Return", ChatAction::ToggleViewerOnly});
    items.push_back({"_app_chat_onoff", chatEntry ? "Return" : "F11", ChatAction::ToggleChat});
    items.push_back({"_app_cap_invisible_on_off", ownCapEntry ? "Return" : "Ctrl+I", ChatAction::ToggleCap});
    // A friend gets remove and show-on-site items, another user an add item, and the own user
    // neither.
    if (!e.ownSender && e.senderIsFriend) {
        items.push_back({"_app_remove_from_friend", "Del", ChatAction::RemoveFriend});
        items.push_back({"_app_show_on_site", "", ChatAction::ShowOnSite});
    } else if (!e.ownSender) {
        items.push_back({"_app_add_to_friend", "", ChatAction::AddFriend});
    }
    items.push_back({"_app_table_game_hide_show", "Shift+Esc", ChatAction::HideOrShowTable});
    items.push_back({"_app_voice", "Ctrl+Return", ChatAction::Voice});
    return items;
}

std::vector<ChatMenuItem> HistoryKeysOnEveryLine()
{
    return {{"_app_setunset_viewer_only", "Shift+Return", ChatAction::ToggleViewerOnly},
            {"_app_chat_onoff", "F11", ChatAction::ToggleChat},
            {"_app_cap_invisible_on_off", "Ctrl+I", ChatAction::ToggleCap}};
}

bool HistoryKeyAction(const ChatEntryFacts& entry, const QKeyEvent& event, ChatAction& action)
{
    // On a viewer-only entry both Space (from the menu) and Shift+Return (from the every-line
    // keys) give the toggle.
    for (const auto& items : {HistoryMenuItems(entry), HistoryKeysOnEveryLine()}) {
        for (const ChatMenuItem& item : items) {
            if (ShortCutMatches(item.shortCut, event)) {
                action = item.action;
                return true;
            }
        }
    }
    return false;
}

bool ShortCutMatches(const std::string& shortCut, const QKeyEvent& event)
{
    // Items without a short cut, such as show-on-site, can never be chosen by a key.
    if (shortCut.empty())
        return false;
    const QKeySequence wanted = QKeySequence::fromString(QString::fromStdString(shortCut), QKeySequence::PortableText);
    // Only single-chord sequences are compared; a sequence of two or more chords never matches.
    if (wanted.count() != 1)
        return false;
    // Enter counts as Return and the keypad modifier is dropped, so the keypad's Enter with Ctrl
    // matches "Ctrl+Return".
    int key = event.key() == Qt::Key_Enter ? Qt::Key_Return : event.key();
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    return wanted[0] == QKeyCombination(mods, static_cast<Qt::Key>(key));
}

} // namespace qv
