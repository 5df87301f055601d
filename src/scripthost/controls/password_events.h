// A password field as screen readers hear it: only its mask. This toolkit's
// line edit tells the accessibility bus every change of its text with the
// real characters, whatever it shows, and a reader echoes inserted text: the
// letters typed and, on deleting, the whole password. While a password field
// lives, every text event of a field that shows a mask goes on with each
// character replaced by the mask, or not at all while the field is hidden (a
// form being built); every other event goes on unchanged.
#pragma once

#include <memory>

class QAccessibleEvent;
class QLineEdit;

namespace qv {

// Marks the field; main thread only.
void KeepPasswordOffTheBus(QLineEdit& edit);

// The event that goes on in place of a text event of a field that shows a
// mask: the same change, each character the mask. Null for any other event.
std::unique_ptr<QAccessibleEvent> MaskedTextEvent(QAccessibleEvent& event);

} // namespace qv
