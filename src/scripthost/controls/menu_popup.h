// Opening a context menu so that the keyboard is in it at once: the first item
// that can be chosen is current, and a screen reader reads it, instead of a
// menu that says nothing until Down is pressed.
#pragma once

class QMenu;
class QPoint;

namespace qv {

void PopUpMenu(QMenu& menu, const QPoint& at);

} // namespace qv
