// The board classes for scripts: TBoard, TBoardRegion and TBoardItem with
// their members as the declaration list's part "board" gives them. The boards
// a script makes are entered in the registry of script-created objects under
// the interface's unique name; their regions and items are owned by them.
#pragma once

namespace qv {

class IScriptServices;
class InterfaceApi;
class TCustomInterf;

// Fills the interface's bindings for the board classes; what the bindings
// share lives as long as that API (and each board keeps it while it lives).
void BindBoardApi(TCustomInterf& interf, InterfaceApi& api, IScriptServices* services);

} // namespace qv
