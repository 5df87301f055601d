// The key codes scripts see in key events: the classic 16-bit virtual-key
// numbers (Enter 13, Esc 27, Page Up to Down 33 to 40, letters and digits as
// their upper-case characters, F1 to F12 from 112), which interface scripts
// compare against as numbers.
#pragma once

class QKeyEvent;

namespace qv {

// The script key code of a Qt key; 0 for keys scripts have no code for.
int ScriptKeyCode(int qtKey);
// The Qt key of a script key code; 0 for codes without one.
int QtKeyOfScriptCode(int scriptKey);

// A modifier or lock key pressed alone (Ctrl to stop speech, the Shift of a
// Shift+Tab to come): no choice of the user's by itself.
bool IsBareModifierKey(int qtKey);
// A key that a running screen reader takes for itself: Orca's where-am-I is
// the keypad's Enter and its modifier is Insert. One that reaches us all the
// same (the reader was slow to take it) was never meant for the program.
bool IsScreenReaderKey(const QKeyEvent& event);

} // namespace qv
