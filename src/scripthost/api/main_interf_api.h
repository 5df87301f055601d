// The main interface's panel events: the friends list's menu, click and
// selection, the unread notifications and the user's runits.
#pragma once

namespace qv {

class ApiBindings;

void BindMainPanelEvents(ApiBindings& bindings);

} // namespace qv
