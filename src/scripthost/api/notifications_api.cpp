/*
 * Binds TNotification's members and the registry's object. Each notification member finds its item
 * through HostObjectRef, so a nil or freed handle is a script error. Without a registry the
 * "Notifications" object is nil and TNotifications gets no members.
 */
#include "scripthost/api/notifications_api.h"

#include "engine/script.h"
#include "scripthost/api/host_objects.h"
#include "scripthost/api/notifications.h"

#include <limits>

namespace qv {

namespace {

using engine::HostCall;
using engine::Variant;

constexpr std::string_view Notification = "TNotification";

TNotification& self(HostCall& c)
{
    return HostObjectRef<TNotification>(c.self, Notification);
}

// Range check before narrowing: a lifeTime of 70000 or -1 throws "lifeTime out of range: 70000"
// (or ": -1").
template <typename T>
T checked(std::int64_t value, const char* what)
{
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        throw std::out_of_range(std::string(what) + " out of range: " + std::to_string(value));
    return static_cast<T>(value);
}

} // namespace

void NotificationsApi::bind(ApiBindings& b) const
{
    const std::string n(Notification);
    b.property(n, "ID", [](HostCall& c) { return Variant(self(c).ID()); });
    b.property(n, "groupID", [](HostCall& c) { return Variant(self(c).groupID()); });
    b.property(n, "Title", [](HostCall& c) { return Variant(self(c).Title()); });
    b.property(n, "Message", [](HostCall& c) { return Variant(self(c).Message()); });
    b.property(n, "Number", [](HostCall& c) { return Variant(self(c).Number()); });
    b.property(n, "defSound", [](HostCall& c) { return Variant(self(c).defSound()); });
    // Widened to int, so scripts read the 16-bit value as a plain number.
    b.property(
        n, "lifeTime", [](HostCall& c) { return Variant(static_cast<int>(self(c).lifeTime())); },
        [](HostCall& c) {
            self(c).setLifeTime(checked<std::uint16_t>(c.args[0].toInt(), "lifeTime"));
            return Variant();
        });
    b.method(n, "Show", [](HostCall& c) {
        TNotification& item = self(c);
        TNotification::Fields fields;
        // The notification is the adapter's owner; "" or "0" gives no click procedure.
        fields.onClick = ScriptEventByName(c.script, c.args[0], "Sender: TObject", c.self);
        fields.message = c.args[1].toString();
        fields.title = c.args[2].toString();
        // Every argument is converted and checked before Show, so a failing one leaves the
        // notification unchanged.
        fields.lifeTime = checked<std::uint16_t>(c.args[3].toInt(), "aLifetime");
        fields.number = checked<std::int32_t>(c.args[4].toInt(), "aNum");
        fields.defSound = c.args[5].toBool();
        // Show returns the notification, so the script gets the same handle back.
        return item.Show(std::move(fields)).scriptValue();
    });
    b.event(n, "onClick", [](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
        self(c).setOnClick(std::move(adapter));
    });

    TNotifications* list = m_list;
    b.object("Notifications", list ? list->scriptValue() : Variant::nil());
    if (!list)
        return;
    b.method("TNotifications", "Clear", [list](HostCall& c) {
        // An empty text clears every notification, not one group.
        list->Clear(c.args[0].toString());
        return Variant();
    });
    b.indexed("TNotifications", "Items",
              [list](HostCall& c) { return list->GetItems(c.args[0].toString()).scriptValue(); });
}

} // namespace qv
