// Binds the card classes for one interface: the card table, its groups and
// cards as that interface's scripts reach them, over the interface's language,
// images, sounds, speech and settings.
#pragma once

#include <functional>

namespace qv {

class IScriptServices;
class InterfaceApi;
class TCustomInterf;
class TGame;

// `game` answers the interface's game (a table game's), none elsewhere.
void BindInterfaceCardClasses(TCustomInterf &interf, InterfaceApi &api, IScriptServices *services,
                              std::function<TGame *()> game);

} // namespace qv
