/*
 * Keeps the friend records. TRoster splits an address into node, domain and resource, and tracks
 * the friend's available connections to pick the presence it shows. TRosterList owns the items,
 * finds them by lower-cased node, and reports inserts, changes and deletions through its optional
 * callbacks. Names are stored trimmed and passed through StripBidiControls.
 */
#include "service/xmpp/roster.h"

#include "core/funcs_text.h"
#include "service/xmpp/strutil_p.h"

#include <algorithm>

namespace qv {

using service_detail::trimmedView;

TRoster::TRoster(std::string_view group, std::string_view name, std::string_view address, std::string_view subscription)
    : m_group(Trim(group))
    , m_name(Trim(StripBidiControls(name)))
    , m_subscription(SubscriptionFromString(subscription))
{
    setAddress(address);
}

void TRoster::setName(std::string_view name)
{
    m_name = Trim(StripBidiControls(name));
}

void TRoster::setAddress(std::string_view address)
{
    std::string text = LowerCase(trimmedView(address));
    std::string_view rest = text;
    m_resource.clear();
    if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
        m_resource = Trim(rest.substr(slash + 1));
        rest = rest.substr(0, slash);
    }
    m_domain.clear();
    // "@" is searched only before the first "/", so an "@" inside the resource stays in the
    // resource.
    if (const auto at = rest.find('@'); at != std::string_view::npos) {
        m_domain = std::string(rest.substr(at + 1));
        rest = rest.substr(0, at);
    }
    m_jid = std::string(rest);
}

void TRoster::setResourcePresence(const std::string& resource, TXMPPPresence presence,
                                  const std::optional<std::string>& status)
{
    // A friend has a few connections at most; a flood of resources must not grow the item.
    constexpr std::size_t MaxConnections = 16;
    const auto same = [&resource](const Connection& c) { return c.resource == resource; };
    const auto found = std::find_if(m_connections.begin(), m_connections.end(), same);
    // A new status wins; without one, a known connection keeps its own status and a new connection
    // starts from the item's current status.
    std::string connectionStatus = status.value_or(found != m_connections.end() ? found->status : m_status);
    // The connection is erased and appended again below, so any update moves it to the end, the
    // latest position.
    if (found != m_connections.end())
        m_connections.erase(found);
    if (presence != TXMPPPresence::psOffline) {
        m_connections.push_back({resource, presence, std::move(connectionStatus)});
        // Past 16 connections the oldest, at the front, is dropped.
        if (m_connections.size() > MaxConnections)
            m_connections.erase(m_connections.begin());
    } else if (resource.empty()) {
        m_connections.clear();
    }
    const auto isQv = [](const std::string& r) { return r.starts_with(DefaultResource); };
    // The search runs from the back, so the latest qv connection is chosen.
    const auto qv = std::find_if(m_connections.rbegin(), m_connections.rend(),
                                 [&isQv](const Connection& c) { return isQv(c.resource); });
    // The friend's last qv going away is the friend leaving, whatever else stays connected.
    const bool qvLeft = presence == TXMPPPresence::psOffline && isQv(resource) && qv == m_connections.rend();
    // Example: with connections qv1 and web, qv1 going offline leaves no qv connection and makes
    // qvLeft true, so the item goes offline although web remains. If web went offline instead, qv1
    // stays shown.
    if (qv != m_connections.rend() || (!m_connections.empty() && !qvLeft)) {
        const Connection& shown = qv != m_connections.rend() ? *qv : m_connections.back();
        m_resource = shown.resource;
        m_presence = shown.presence;
        m_status = shown.status;
        return;
    }
    // When offline, the item keeps the ended resource (unless it was the bare address) and any
    // status that came with it.
    if (!resource.empty())
        m_resource = resource;
    if (status)
        m_status = *status;
    m_presence = TXMPPPresence::psOffline;
}

void TRoster::SetPresence(TXMPPPresence presence, SteadyClock::TimePoint now)
{
    m_presenceTime = now;
    m_presence = presence;
}

TRoster* TRosterList::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<std::size_t>(index)].get();
}

std::string TRosterList::nodeOf(std::string_view address)
{
    const auto at = address.find('@');
    // Only the part before "@" counts, so the same node on different domains finds the same item.
    return LowerCase(trimmedView(at == std::string_view::npos ? address : address.substr(0, at)));
}

TRoster* TRosterList::Find(std::string_view address) const
{
    const std::string node = nodeOf(address);
    for (const auto& item : m_items) {
        if (item->JID() == node)
            return item.get();
    }
    return nullptr;
}

TRoster& TRosterList::Append(std::unique_ptr<TRoster> item)
{
    TRoster& added = *item;
    m_items.push_back(std::move(item));
    if (onInsert)
        onInsert(added);
    return added;
}

TRoster& TRosterList::AddOrUpdate(std::string_view group, std::string_view name, std::string_view address,
                                  std::string_view subscription)
{
    TRoster* item = Find(address);
    if (!item)
        return Append(std::make_unique<TRoster>(group, name, address, subscription));
    // Blank or empty arguments keep the stored name, subscription and address.
    if (!trimmedView(name).empty())
        item->setName(name);
    if (!subscription.empty())
        item->setSubscription(SubscriptionFromString(subscription));
    if (!address.empty())
        item->setAddress(address);
    // The change counts as a presence change only for an online friend with subscription both;
    // otherwise rctNone.
    const bool present = item->Presence() != TXMPPPresence::psOffline && item->Subscription() == subBoth;
    if (onChange)
        onChange(*item, present ? TXMPPRosterChangeType::rctPresence : TXMPPRosterChangeType::rctNone);
    return *item;
}

void TRosterList::Delete(std::string_view address)
{
    const std::string node = nodeOf(address);
    const auto found =
        std::find_if(m_items.begin(), m_items.end(), [&](const auto& item) { return item->JID() == node; });
    if (found == m_items.end())
        return;
    // The handler sees the item before it goes.
    std::unique_ptr<TRoster> item = std::move(*found);
    // The item leaves the list before onDelete runs, and this unique_ptr keeps it alive until the
    // handler returns.
    m_items.erase(found);
    if (onDelete)
        onDelete(*item);
}

} // namespace qv
