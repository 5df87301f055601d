/*
 * Gives scripts TRoster objects that stand for friends in the session's list. valueOf hands out
 * one Handle per address, kept in m_handles, and every property or method resolves that handle
 * back to the friend through itemOf, which asks the session again on each call. The clock given at
 * construction stamps presences that scripts set.
 */
#include "scripthost/api/roster_api.h"

#include "core/funcs_text.h"
#include "core/glob.h"
#include "scripthost/api/host_objects.h"
#include "scripthost/api/script_object.h"
#include "scripthost/api/script_services.h"
#include "service/xmpp/roster.h"

namespace qv {

namespace {

using engine::HostCall;
using engine::Variant;

// The presences scripts name, and the connection's own sixth one (on the web site).
constexpr std::int64_t LastPresence = static_cast<std::int64_t>(TXMPPPresence::psSite);

} // namespace

RosterApi::RosterApi(IScriptSession* session, const SteadyClock& clock)
    : m_session(session)
    , m_clock(clock)
{ }

RosterApi::~RosterApi() = default;

Variant RosterApi::valueOf(const TRoster* item)
{
    if (!item)
        return Variant::nil();
    // operator[] inserts an empty slot on the first look-up of an address, so each address gets
    // one Handle and later calls return the value of the same anchor.
    auto& handle = m_handles[item->JID()];
    if (!handle)
        handle = std::make_unique<Handle>(item->JID());
    return handle->anchor.value();
}

Variant RosterApi::selected()
{
    return valueOf(m_session ? m_session->selectedFriend() : nullptr);
}

TRoster& RosterApi::itemOf(HostCall& c) const
{
    const Handle& handle = HostObjectRef<Handle>(c.self, "TRoster");
    // A null session and an address the session no longer finds both end in the freed-object
    // error.
    TRoster* item = m_session ? m_session->findFriend(handle.jid, false) : nullptr;
    if (!item)
        throw TScriptError("Object was freed: TRoster");
    return *item;
}

void RosterApi::bind(ApiBindings& b)
{
    b.property(
        "TRoster", "Name", [this](HostCall& c) { return Variant(itemOf(c).Name()); },
        [this](HostCall& c) {
            itemOf(c).setName(c.args[0].toString());
            return Variant();
        });
    b.property("TRoster", "JID", [this](HostCall& c) { return Variant(itemOf(c).JID()); });
    b.property("TRoster", "Status", [this](HostCall& c) { return Variant(itemOf(c).Status()); });
    b.property(
        "TRoster", "Presence", [this](HostCall& c) { return Variant(static_cast<int>(itemOf(c).Presence())); },
        [this](HostCall& c) {
            // The friend is looked up before the range check, so a friend who is gone reports the
            // freed error even for a bad value. Valid values run from 0 to LastPresence inclusive:
            // -1 or LastPresence + 1 throws.
            TRoster& item = itemOf(c);
            const std::int64_t presence = c.args[0].toInt();
            if (presence < 0 || presence > LastPresence)
                throw TScriptError("Invalid presence: " + std::to_string(presence));
            item.SetPresence(static_cast<TXMPPPresence>(presence), m_clock.now());
            return Variant();
        });
    // True when the friend's address is one of ServerList_au.
    b.method("TRoster", "isAdmin", [this](HostCall& c) { return Variant(InArray(itemOf(c).JID(), ServerList_au)); });
}

} // namespace qv
