// Keeps the friends list in step with the roster: which friends are listed, their
// texts, and the sounds and speech when a friend comes, goes or asks.
#pragma once

#include "app/app_ports.h"
#include "app/friend_types.h"
#include "app/friends_model.h"

#include <functional>
#include <string>
#include <vector>

namespace qv {

// What our own voice says of the list's row under the cursor: the friend, the
// status and the place ("Bob Online, 2 of 3"); of a list without a current row,
// that nothing is selected, or that there is nothing to show when it is empty.
std::string FriendLine(const FriendsModel& model, int row, const LangSource& lang);

class FriendsList {
public:
    FriendsList(FriendsModel& model, const LangSource& lang, SoundPlayer& sounds, SpeechOutput& speech);

    void setViewer(FriendViewer viewer) { m_viewer = std::move(viewer); }
    const FriendViewer& viewer() const { return m_viewer; }

    // Turns a roster name into the shown one (transliteration when the user wants it).
    std::function<std::string(const std::string&)> displayName;
    // The entry in row was filled (the main window's change handler).
    std::function<void(int row)> entryChanged;
    // After a full load the first entry is selected and focused when none is.
    std::function<void()> selectFirst;
    // A friend came into the list by themselves (online again, newly added):
    // the list's cursor, lost when its last friend left, goes to them.
    std::function<void(int row)> friendCame;

    void RosterLoaded(const std::vector<FriendItem*>& items);
    void RosterInsert(FriendItem& item);
    void RosterChange(FriendItem& item, RosterChange kind);
    void RosterDelete(const FriendItem& item);
    void Clear() { m_model.clear(); }

private:
    enum class Step {
        Kept,
        Added,
        Removed,
        Absent
    };
    Step keepInStep(const FriendItem& item);
    void came(const FriendItem& item);
    std::string caption(const FriendItem& item) const;
    void announce(std::string_view sound, const std::string& text);

    FriendsModel& m_model;
    const LangSource& m_lang;
    SoundPlayer& m_sounds;
    SpeechOutput& m_speech;
    FriendViewer m_viewer;
};

} // namespace qv
