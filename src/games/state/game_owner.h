// What the replicated game state needs from the table that owns it: identities,
// the table's texts and status bar, sounds and speech, and the table's reactions
// to the game's main transitions. The table interface implements it; tests use a
// small fake. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class TConfigSection;
class TUserInfo;

class TGameOwner {
public:
    virtual ~TGameOwner() = default;

    // The own user id taken when the table was created, and the table's manager.
    virtual std::uint32_t ownUserId() const = 0;
    virtual std::uint32_t managerId() const = 0;
    virtual bool isManager() const = 0;
    // The own user's record among the users at the table; none when absent.
    virtual TUserInfo* myTableUser() const = 0;

    virtual std::string tableTitle() const = 0;
    virtual std::string tableDescription() const = 0;
    // The interface has a content archive (rules, sounds, images).
    virtual bool rulesExist() const = 0;
    virtual bool playersOutAllowed() const = 0;

    // The text of a language key in a gender or count form (0 the first).
    virtual std::string langText(std::string_view key, int form = 0) const = 0;
    virtual void playSound(std::string_view name) = 0;
    virtual void speak(const std::string& text) = 0;
    virtual std::string statusBar() const = 0;
    virtual void setStatusBar(const std::string& text) = 0;
    virtual void refreshTitle() = 0;
    virtual void updatePresence() = 0;

    // The own seat's position in the current play order (0: not playing).
    virtual void setMyIndex(std::int32_t index) = 0;
    // A draw question box: open, ask one (its answer sends the draw reply), close.
    virtual bool drawBoxOpen() const = 0;
    virtual void askDrawQuestion(const std::string& text) = 0;
    virtual void closeDrawBox() = 0;
    virtual void resetLastDrawOffer() = 0;

    // "started" became true: the player selection learns the manager again and an
    // initialized table moves to its game page.
    virtual void gameStarted() = 0;
    // "stopped" became true: the bets are checked again and the game-over pause starts.
    virtual void gameStopped() = 0;

    // Requests of the game (each false when nothing could be queued).
    virtual bool sendConfig() = 0;
    virtual bool sendPlayersOut(const std::string& text) = 0;
    virtual void overGame() = 0;
    virtual void offerDraw() = 0;
    virtual void hideTable() = 0;
    virtual void showTable() = 0;
    virtual bool tableHidden() const = 0;
};

} // namespace qv
