// A line edit reached by Tab selects its text, so that what is typed replaces
// it. The toolkit selects inside the focus change, before it tells the
// accessibility bus where the focus went, and a screen reader then reads the
// selection on its own ("3", "selected") before the field's name; and the
// field left clears its selection, read as "Text unselected". Here the field
// takes the focus first and selects its text just after; the field left keeps
// its selection, as edit controls on other systems do (Tab back selects the
// whole text anyway; a click puts the caret).
#pragma once

class QLineEdit;

namespace qv {

// Main thread; for as long as the field lives.
void SelectOnTabAfterFocus(QLineEdit& edit);
// The field's next focus, whatever brings it but the mouse, selects as Tab
// does: for the field a page starts on. False for a field without the above.
bool SelectOnNextFocus(QLineEdit& edit);

} // namespace qv
