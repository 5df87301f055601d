// A list or table that takes the focus tells screen readers its current item.
// The toolkit announces the item first and the view after it, so a reader
// ends up on the view ("table with 3 rows") and never says which friend the
// arrows start from; the item is announced again once the view has the focus.
#pragma once

class QAbstractItemView;

namespace qv {

void AnnounceCurrentItemOnFocus(QAbstractItemView* view);

} // namespace qv
