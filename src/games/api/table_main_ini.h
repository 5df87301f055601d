// The table's settings file "main.ini" of a game's package, section [init]:
// which optional classes and members the game's scripts get, the game's
// limits, whether a second table of the game reuses the window, and the
// window's size. A missing file or key keeps the default; a value that is no
// number keeps the default too.
#pragma once

#include "games/api/table_script_host.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace qv {

struct TableMainIni {
    // Board and card classes default to what the interface already uses.
    bool classBoard = false;
    bool classCardTable = false;
    bool bots = false;
    std::int32_t minBet = 0;
    std::int32_t maxCountPlayers = std::numeric_limits<std::int32_t>::max();
    std::int32_t minCountPlayers = 1;
    bool gameOverAllowed = true;
    bool playersOutAllowed = true;
    bool onlyOneWindow = false;
    // -1 keeps the layout's size.
    std::int32_t width = -1;
    std::int32_t height = -1;

    TableGameSwitches switches() const { return {playersOutAllowed, gameOverAllowed, classCardTable}; }
};

// Reads the file's text over the defaults given (the interface's current board
// and card switches among them).
TableMainIni ReadTableMainIni(std::string_view text, TableMainIni defaults = {});

} // namespace qv
