/*
 * Moves the main window out of the way and back by triggering its own named actions, and only
 * while those actions are visible and enabled.
 */
#include "games/window/main_window_steps.h"

#include "core/glob.h"
#include "scripthost/interfaces/interface_list.h"
#include "scripthost/interfaces/window_host.h"

#include <QAction>

namespace qv {

namespace {

// A main-window action that the window currently offers.
void triggerOffered(IWindowHost& windows, const char* name)
{
    QAction* action = windows.findMainWindowAction(name);
    if (action && action->isVisible() && action->isEnabled())
        action->trigger();
}

} // namespace

void StepMainWindowBack(IWindowHost& windows)
{
    triggerOffered(windows, "aHide");
}

void BringMainWindowBack(IWindowHost& windows, const InterfaceList& list, const TCustomInterf* leaving)
{
    if (AppClosing)
        return;
    // Entry 0 is passed over as the main interface; any other entry that is not `leaving` means a
    // table or dialog still shows, so nothing is done.
    for (std::size_t i = 1; i < list.size(); ++i)
        if (list.at(i) != leaving)
            return;
    triggerOffered(windows, "aShow");
}

} // namespace qv
