// What a table game's scripts reach of their table beyond the game state:
// the pages of its window, the voice recorder of its chat and the command
// channel between the seats. The table interface implements it; tests fake it.
#pragma once

#include "core/value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class ITableScriptHost {
public:
    virtual ~ITableScriptHost() = default;

    virtual std::int32_t serverId() const = 0;
    // The connection to the game server is up.
    virtual bool online() const = 0;
    virtual void nextTab() = 0;
    virtual void prevTab() = 0;
    virtual void goToGame() = 0;
    virtual void goToChat() = 0;
    virtual void startOrStopRecordVoiceMessage() = 0;
    // Sends a command; recipients is the recipients text ("*" everybody, "p"
    // the players, "v" the viewers, names separated by ",", "-," first to
    // address everybody but them). True when the request was queued.
    virtual bool sendCommand(const std::string& recipients, const std::vector<Value>& params) = 0;
};

// Which optional members "main.ini" lets a game's scripts use; a member that is
// left out does not exist for the script, which then fails to compile.
struct TableGameSwitches {
    bool playersOut = true; // TPlayer.Out, TGame.PlayersOut
    bool gameOver = true;   // TGame.Over
    bool cardTable = false; // TPlayer.Cards, TGame.cardTable
};

} // namespace qv
