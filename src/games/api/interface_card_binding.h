// Binds the card classes for one interface: the card table, its groups and
// cards as that interface's scripts reach them, over the interface's language,
// images, sounds, speech and settings.
#pragma once

#include "games/api/table_game_api.h"

#include <functional>

namespace qv {

class IScriptServices;
class InterfaceApi;
class TCustomInterf;
class TGame;

// `game` answers the interface's game (a table game's), none elsewhere.
void BindInterfaceCardClasses(TCustomInterf &interf, InterfaceApi &api, IScriptServices *services,
                              std::function<TGame *()> game);

// The table-game members that reach the cards: the game's card table (a
// TCardTable of the table's own script) and each seat's hand on it.
TableCardPorts TableCardTablePorts();

} // namespace qv
