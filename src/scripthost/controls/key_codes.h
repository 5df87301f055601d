// The key codes scripts see in key events: the classic 16-bit virtual-key
// numbers (Enter 13, Esc 27, Page Up to Down 33 to 40, letters and digits as
// their upper-case characters, F1 to F12 from 112), which interface scripts
// compare against as numbers.
#pragma once

namespace qv {

// The script key code of a Qt key; 0 for keys scripts have no code for.
int ScriptKeyCode(int qtKey);
// The Qt key of a script key code; 0 for codes without one.
int QtKeyOfScriptCode(int scriptKey);

} // namespace qv
