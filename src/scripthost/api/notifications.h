// The application's notifications: small records that scripts keep, one per
// group, in one registry that the main window owns. The host only stores them;
// reading them out, listing them, expiring them after their lifetime and
// calling the click procedure is the business of the scripts that use them.
#pragma once

#include "engine/host/events.h"
#include "engine/value/object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class TNotifications;

class TNotification {
public:
    // What Show replaces: everything but the identifier and the group.
    struct Fields {
        // The click procedure; it does nothing once its program is cleared.
        std::shared_ptr<engine::TfsCustomEvent> onClick;
        std::string message;
        std::string title;
        std::uint16_t lifeTime = 0;
        std::int32_t number = 0;
        bool defSound = true;
    };

    // The group is trimmed and lower-cased, title and message trimmed; the
    // notification takes the next identifier of its registry.
    TNotification(TNotifications& owner, std::string_view groupID, Fields fields);
    ~TNotification();
    TNotification(const TNotification&) = delete;
    TNotification& operator=(const TNotification&) = delete;

    std::uint32_t ID() const { return m_id; }
    const std::string& groupID() const { return m_groupID; }
    const std::string& Title() const { return m_fields.title; }
    const std::string& Message() const { return m_fields.message; }
    std::uint16_t lifeTime() const { return m_fields.lifeTime; }
    void setLifeTime(std::uint16_t value) { m_fields.lifeTime = value; }
    std::int32_t Number() const { return m_fields.number; }
    bool defSound() const { return m_fields.defSound; }
    const std::shared_ptr<engine::TfsCustomEvent>& OnClick() const { return m_fields.onClick; }
    void setOnClick(std::shared_ptr<engine::TfsCustomEvent> handler) { m_fields.onClick = std::move(handler); }

    TNotification& Show(Fields fields);
    // Calls the click procedure with the notification as sender. A procedure
    // whose program has been cleared or freed is not called; a failing one is
    // reported through its program, never passed on.
    void Click();

    // The notification as scripts hold it: a weak handle.
    engine::Variant scriptValue() const { return m_anchor.value(); }

private:
    TNotifications& m_owner;
    const std::uint32_t m_id;
    const std::string m_groupID;
    Fields m_fields;
    engine::ObjectAnchor m_anchor;
};

class TNotifications {
public:
    TNotifications();
    ~TNotifications();
    TNotifications(const TNotifications&) = delete;
    TNotifications& operator=(const TNotifications&) = delete;

    // The notification of the group (trimmed, lower-cased), entered empty
    // when there is none.
    TNotification& GetItems(std::string_view groupID);
    // The notification of the group, or none.
    TNotification* Find(std::string_view groupID) const;
    // Every notification with an empty group, else those of the group.
    void Clear(std::string_view groupID = {});
    // Frees one notification (a script's Free); it leaves the registry.
    void Remove(const TNotification& item);
    std::size_t count() const { return m_items.size(); }
    TNotification& at(std::size_t index) const { return *m_items.at(index); }

    engine::Variant scriptValue() const { return m_anchor.value(); }

private:
    friend class TNotification;
    std::uint32_t nextId() { return ++m_lastId; }

    // In creation order; the group is the key.
    std::vector<std::unique_ptr<TNotification>> m_items;
    // Starts at 1 and is incremented before each use, so the first
    // notification gets 2.
    std::uint32_t m_lastId = 1;
    engine::ObjectAnchor m_anchor;
};

// The registry's key of a group: trimmed and lower-cased.
std::string NotificationGroupKey(std::string_view groupID);

} // namespace qv
