// A line edit as screen readers see it, read whole. This toolkit's own gives
// every character a text-attribute run of no length, and a reader that builds
// the field's line from those runs reads only its first character ("1" for a
// field holding 15) or nothing. Ours gives one run over the whole text; the
// rest is the field itself: its name, role, state, value, caret and selection.
#pragma once

class QLineEdit;

namespace qv {

void MakeLineEditReadable(QLineEdit& edit);

} // namespace qv
