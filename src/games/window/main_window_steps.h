// The main window steps back behind a table while the table shows, and comes
// back when the last table (or dialog) has closed. Both go through the main
// window's own "hide" and "show" actions, so the tray, the hot key and the
// actions' states stay as the user left them.
#pragma once

namespace qv {

class IWindowHost;
class InterfaceList;
class TCustomInterf;

// Runs the main window's hide action when it is offered (the window shows).
void StepMainWindowBack(IWindowHost& windows);

// When only the main interface is left besides `leaving` (an interface about
// to go, or none) and the application is not closing, runs the show action
// when it is offered (the window was hidden). Called before the leaving
// table's window goes, so that the user is never left without a window.
void BringMainWindowBack(IWindowHost& windows, const InterfaceList& list, const TCustomInterf* leaving = nullptr);

} // namespace qv
