/*
 * Binds the main panel's event properties on TSelf. Assigning a procedure turns its adapter into
 * an event handler and hands it to the panel found through the call's self, so a nil self is a
 * script error.
 */
#include "scripthost/api/main_interf_api.h"

#include "scripthost/api/api_registrar.h"
#include "scripthost/api/script_events.h"
#include "scripthost/api/script_object.h"
#include "scripthost/controls/crosscontrols_basic.h"

#include <array>
#include <utility>

namespace qv {

namespace {

TSelf& panelOf(engine::HostCall& c)
{
    TSelf* self = ScriptObjectOf<TSelf>(c.script, c.self);
    if (!self)
        throw TScriptError("Object is nil");
    return *self;
}

} // namespace

void BindMainPanelEvents(ApiBindings& b)
{
    constexpr const char* self = "TSelf";
    // OnFriendsMenu adds a handler instead of replacing one, and drops an empty handler rather
    // than adding it.
    b.event(self, "OnFriendsMenu", [](engine::HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
        if (EventHandler handler = ScriptEventHandler(std::move(adapter)))
            panelOf(c).addFriendsMenuHandler(std::move(handler));
    });
    static constexpr std::array<std::pair<const char*, SelfEvent>, 4> events{{
        {"OnFriendClick", SelfEvent::FriendClick},
        {"OnFriendSelect", SelfEvent::FriendSelect},
        {"OnNotification", SelfEvent::Notification},
        {"OnRunits", SelfEvent::Runits},
    }};
    for (const auto& [name, which] : events) {
        // These four replace the panel's slot; the handler is passed on even when empty, unlike
        // OnFriendsMenu.
        b.event(self, name, [which](engine::HostCall& c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
            panelOf(c).setEvent(which, ScriptEventHandler(std::move(adapter)));
        });
    }
}

} // namespace qv
