// The script side of the notifications registry: the classes TNotification
// and TNotifications and the global object "Notifications".
#pragma once

#include "scripthost/api/api_registrar.h"

namespace qv {

class TNotifications;

class NotificationsApi {
public:
    explicit NotificationsApi(TNotifications* list)
        : m_list(list)
    { }
    // Without a registry the object is nil and every call does nothing.
    void bind(ApiBindings& bindings) const;

private:
    TNotifications* m_list;
};

} // namespace qv
