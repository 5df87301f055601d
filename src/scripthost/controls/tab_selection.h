// A line edit reached by Tab selects its text, so that what is typed replaces
// it; leaving it clears the selection. The toolkit does both inside the focus
// change, before it tells the accessibility bus where the focus went, and a
// screen reader then reads the selection on its own ("3", "selected" before
// the field's name; "Text unselected" for the field left). Here the field
// takes the focus first and selects its text just after; the field left
// clears its selection once the focus is elsewhere.
#pragma once

class QLineEdit;

namespace qv {

// Main thread; for as long as the field lives.
void SelectOnTabAfterFocus(QLineEdit& edit);

} // namespace qv
