/*
 * Implements notifications and their registry. The registry owns each notification in a vector in
 * creation order and finds entries by group key; GetItems finds or creates, Clear and Remove take
 * entries out. Each notification reaches scripts through its anchor's weak handle.
 */
#include "scripthost/api/notifications.h"

#include "core/funcs_text.h"

#include <algorithm>

namespace qv {

std::string NotificationGroupKey(std::string_view groupID)
{
    // Both spaces and case are removed, so "  Chat " and "chat" name one group.
    return LowerCase(Trim(groupID));
}

namespace {

TNotification::Fields trimmed(TNotification::Fields fields)
{
    fields.title = Trim(fields.title);
    fields.message = Trim(fields.message);
    return fields;
}

} // namespace

TNotification::TNotification(TNotifications& owner, std::string_view groupID, Fields fields)
    : m_owner(owner)
    , m_id(owner.nextId())
    , m_groupID(NotificationGroupKey(groupID))
    , m_fields(trimmed(std::move(fields)))
    , m_anchor(this, "TNotification")
{ }

TNotification::~TNotification() = default;

TNotification& TNotification::Show(Fields fields)
{
    m_fields = trimmed(std::move(fields));
    return *this;
}

void TNotification::Click()
{
    // A copy: the procedure may free this notification.
    const std::shared_ptr<engine::TfsCustomEvent> handler = m_fields.onClick;
    // An empty or dead adapter makes the click do nothing.
    if (!handler || !handler->alive())
        return;
    engine::Variant sender = scriptValue();
    handler->call({&sender, 1});
}

TNotifications::TNotifications()
    : m_anchor(this, "TNotifications")
{ }

TNotifications::~TNotifications()
{
    // The newest first, as a script that freed them one by one would.
    while (!m_items.empty())
        m_items.pop_back();
}

TNotification* TNotifications::Find(std::string_view groupID) const
{
    const std::string key = NotificationGroupKey(groupID);
    const auto it = std::ranges::find_if(m_items, [&](const auto& item) { return item->groupID() == key; });
    return it == m_items.end() ? nullptr : it->get();
}

TNotification& TNotifications::GetItems(std::string_view groupID)
{
    if (TNotification* found = Find(groupID))
        return *found;
    // The new entry has empty texts, lifetime 0, number 0 and defSound set.
    m_items.push_back(std::make_unique<TNotification>(*this, groupID, TNotification::Fields{}));
    return *m_items.back();
}

void TNotifications::Clear(std::string_view groupID)
{
    const std::string key = NotificationGroupKey(groupID);
    // Taken out first: a freed notification's anchor must not see a half-changed list.
    std::vector<std::unique_ptr<TNotification>> gone;
    for (auto it = m_items.begin(); it != m_items.end();) {
        // An empty key clears every notification; a group of only spaces trims to empty and does
        // the same.
        if (key.empty() || (*it)->groupID() == key) {
            gone.push_back(std::move(*it));
            it = m_items.erase(it);
        } else {
            ++it;
        }
    }
}

void TNotifications::Remove(const TNotification& item)
{
    const auto it = std::ranges::find_if(m_items, [&](const auto& own) { return own.get() == &item; });
    if (it == m_items.end())
        return;
    // Moved out before erasing, so the notification is destroyed after the vector is consistent
    // again; an item not in the registry is ignored.
    std::unique_ptr<TNotification> gone = std::move(*it);
    m_items.erase(it);
}

} // namespace qv
