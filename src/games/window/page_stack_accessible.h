// The pages of a table window as screen readers see them. The toolkit shows
// the stack of pages as an unnamed "layered pane" on every way into the
// window; ours is a page tab named by the page shown now, and tells screen
// readers when another page is shown.
#pragma once

class QStackedWidget;

namespace qv {

void InstallPageStackAccessibility(QStackedWidget& stack);

} // namespace qv
