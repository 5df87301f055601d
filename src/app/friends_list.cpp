/*
 * Keeps a FriendsModel in step with roster events and voices the changes. Every event goes through
 * keepInStep, which removes or upserts the item's row according to FriendVisible and reports
 * whether the row was kept, added, removed or never there. RosterChange then uses that step, the
 * change kind and the viewer's role to decide on a sound and speech. Each optional callback is
 * checked before it is called. setViewer should come before any events, because the default viewer
 * is not signed in and hides everyone.
 */
#include "app/friends_list.h"

#include "app/friend_rules.h"
#include "core/funcs_text.h"

namespace qv {

FriendsList::FriendsList(FriendsModel& model, const LangSource& lang, SoundPlayer& sounds, SpeechOutput& speech)
    : m_model(model)
    , m_lang(lang)
    , m_sounds(sounds)
    , m_speech(speech)
{ }

std::string FriendLine(const FriendsModel& model, int row, const LangSource& lang)
{
    const int count = model.rowCount();
    if (count == 0)
        return lang.get("_app_no_data_to_show");
    // An out-of-range row, such as -1 for no current row, says nothing is selected. An empty list
    // says there is no data.
    if (row < 0 || row >= count)
        return lang.get("_app_noselected");
    // For row 1 of 3, FormatNumbers fills the "_app_out_of" text with 2 and 3.
    const std::string place = FormatNumbers(lang.get("_app_out_of"), {row + 1, count});
    std::string line = model.captionAt(row).toStdString();
    const std::string status = model.statusAt(row).toStdString();
    if (!status.empty())
        line += " " + status;
    return line + ", " + place;
}

std::string FriendsList::caption(const FriendItem& item) const
{
    // A friend without a roster name is shown by their jid.
    const std::string& name = item.name.empty() ? item.jid : item.name;
    return displayName ? displayName(name) : name;
}

FriendsList::Step FriendsList::keepInStep(const FriendItem& item)
{
    // Membership is read before the update, so the returned step compares the row before and
    // after.
    const bool listed = m_model.find(item.jid) >= 0;
    if (!FriendVisible(item, m_viewer)) {
        m_model.remove(item.jid);
        return listed ? Step::Removed : Step::Absent;
    }
    // put() returns the row it filled, which entryChanged receives.
    const int row = m_model.put(item.jid, caption(item), FriendStatusText(m_lang, item));
    if (entryChanged)
        entryChanged(row);
    return listed ? Step::Kept : Step::Added;
}

void FriendsList::announce(std::string_view sound, const std::string& text)
{
    // An empty sound name means speech only. Speech never interrupts.
    if (!sound.empty())
        m_sounds.play(sound);
    m_speech.speak(text, false);
}

void FriendsList::RosterLoaded(const std::vector<FriendItem*>& items)
{
    for (FriendItem* item : items)
        keepInStep(*item);
    // selectFirst runs only when at least one friend is listed.
    if (m_model.rowCount() > 0 && selectFirst)
        selectFirst();
}

void FriendsList::came(const FriendItem& item)
{
    if (friendCame)
        friendCame(m_model.find(item.jid));
}

void FriendsList::RosterInsert(FriendItem& item)
{
    if (keepInStep(item) == Step::Added)
        came(item);
}

void FriendsList::RosterChange(FriendItem& item, qv::RosterChange kind)
{
    // The cap is recomputed on every change, and a capped friend is forced offline before the
    // visibility test, so to others they leave the list like anyone going offline.
    item.cap = FriendWearsCap(item, m_viewer);
    if (item.cap && item.presence != FriendPresence::Offline)
        item.presence = FriendPresence::Offline;
    const bool mutual = item.subscription == Subscription::Both;
    const bool hasRole = m_viewer.role != 0;
    const Step step = keepInStep(item);
    if (step == Step::Added)
        came(item);
    if (step == Step::Removed) {
        // A removal is announced only for a mutual friend now offline, only after a presence
        // change or the cap, and only for a viewer with a role.
        if (mutual && item.presence == FriendPresence::Offline && (kind == RosterChange::Presence || item.cap)
            && hasRole)
            announce("friend_offline.ogg", caption(item) + " " + m_lang.get("_app_userstatus_offline"));
        return;
    }
    // Without a role, or for an item that was never listed, nothing is announced.
    if (step == Step::Absent || !hasRole)
        return;
    if (mutual && kind == RosterChange::Presence)
        announce(PresenceSound(int(item.presence)), caption(item) + " " + FriendStatusText(m_lang, item));
    else if (kind == RosterChange::Subscribe)
        announce(item.subscription == Subscription::From ? "friend_request.ogg" : "",
                 caption(item) + " " + FriendStatusText(m_lang, item));
}

void FriendsList::RosterDelete(const FriendItem& item)
{
    m_model.remove(item.jid);
}

} // namespace qv
