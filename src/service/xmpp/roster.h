// The roster: one item per friend (or any address that sent a presence).
#pragma once

#include "core/clock.h"
#include "service/xmpp/xmppconst.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class TRoster {
public:
    // address: "node@domain/resource"; lower-cased and trimmed here.
    TRoster(std::string_view group, std::string_view name, std::string_view address, std::string_view subscription);

    const std::string& Group() const { return m_group; }
    const std::string& Name() const { return m_name; }
    void setName(std::string_view name);
    const std::string& JID() const { return m_jid; }
    const std::string& Domain() const { return m_domain; }
    const std::string& Resource() const { return m_resource; }
    void setResource(std::string resource) { m_resource = std::move(resource); }
    // Splits the address again into node, domain and resource.
    void setAddress(std::string_view address);
    const std::string& Status() const { return m_status; }
    void setStatus(std::string status) { m_status = std::move(status); }

    TXMPPPresence Presence() const { return m_presence; }
    // Stamps the time: a web-site presence expires after a while.
    void SetPresence(TXMPPPresence presence, SteadyClock::TimePoint now);
    // Sets the presence without a time stamp (as a received presence does).
    void setPresenceOnly(TXMPPPresence presence) { m_presence = presence; }
    // A presence received from one of the friend's connections (its resource;
    // empty for the bare address, whose going offline ends them all). The item
    // shows the friend's latest qv connection while one is available, else the
    // latest other one; it goes offline when the last qv connection or the last
    // connection at all ends. Without a status the connection keeps the one it had.
    void setResourcePresence(const std::string& resource, TXMPPPresence presence,
                             const std::optional<std::string>& status);
    SteadyClock::TimePoint presenceTime() const { return m_presenceTime; }

    std::uint8_t Subscription() const { return m_subscription; }
    void setSubscription(std::uint8_t subscription) { m_subscription = subscription; }

    // Wears the invisibility cap as this user sees it; kept by the friends list.
    bool Cap = false;

private:
    std::string m_group;
    std::string m_name;
    std::string m_jid;
    std::string m_domain;
    std::string m_resource;
    std::string m_status;
    TXMPPPresence m_presence = TXMPPPresence::psOffline;
    std::uint8_t m_subscription = subNone;
    SteadyClock::TimePoint m_presenceTime{};
    struct Connection {
        std::string resource;
        TXMPPPresence presence;
        std::string status;
    };
    std::vector<Connection> m_connections; // the available ones, latest last
};

class TRosterList {
public:
    std::function<void(TRoster&)> onInsert;
    std::function<void(TRoster&, TXMPPRosterChangeType)> onChange;
    std::function<void(TRoster&)> onDelete;

    int Count() const { return static_cast<int>(m_items.size()); }
    TRoster* GetItem(int index) const;
    // By the node part of an address (before "@", trimmed, lower-cased).
    TRoster* Find(std::string_view address) const;

    TRoster& AddOrUpdate(std::string_view group, std::string_view name, std::string_view address,
                         std::string_view subscription);
    // Appends without lookup and fires onInsert.
    TRoster& Append(std::unique_ptr<TRoster> item);
    void Delete(std::string_view address);
    void Clear() { m_items.clear(); }

    static std::string nodeOf(std::string_view address);

private:
    std::vector<std::unique_ptr<TRoster>> m_items;
};

} // namespace qv
