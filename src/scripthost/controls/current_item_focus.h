// A list or table that takes the focus tells screen readers its current item.
// The toolkit announces the item first and the view after it, so a reader
// ends up on the view ("table with 3 rows") and never says which friend the
// arrows start from; the item is announced again once the view has the focus.
// A check mark changed on an item is told as a state change of that item, which
// the toolkit does not send by itself.
#pragma once

class QAbstractItemView;
class QAccessibleInterface;
class QModelIndex;

namespace qv {

void AnnounceCurrentItemOnFocus(QAbstractItemView* view);
void AnnounceItemCheckChanged(QAbstractItemView* view, const QModelIndex& index);
// The item's cell as screen readers see it, once the view has laid it out.
QAccessibleInterface* ItemCell(QAbstractItemView* view, const QModelIndex& index);

} // namespace qv
