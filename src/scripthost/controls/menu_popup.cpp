/*
 * Shows a menu at a point and makes its first visible, enabled, non-separator action current; if
 * there is none, nothing is current.
 */
#include "scripthost/controls/menu_popup.h"

#include <QAction>
#include <QMenu>

namespace qv {

void PopUpMenu(QMenu& menu, const QPoint& at)
{
    menu.popup(at);
    for (QAction* action : menu.actions()) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
            menu.setActiveAction(action);
            return;
        }
    }
}

} // namespace qv
