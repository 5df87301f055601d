/*
 * Holds table events in a bounded first-in, first-out deque: push appends or refuses and logs at
 * Cap, takeFirst removes the oldest, and dropKind removes one kind while keeping the others'
 * order.
 */
#include "games/table/table_events.h"

#include "core/log.h"

#include <algorithm>

namespace qv {

bool TableEventQueue::push(TableEvent event)
{
    if (m_events.size() >= Cap) {
        writeLog("A table event was dropped: the queue is full");
        return false;
    }
    m_events.push_back(std::move(event));
    return true;
}

TableEvent TableEventQueue::takeFirst()
{
    // The queue must not be empty here; callers check empty() first.
    TableEvent first = std::move(m_events.front());
    m_events.pop_front();
    return first;
}

void TableEventQueue::dropKind(TableEventKind kind)
{
    std::erase_if(m_events, [kind](const TableEvent& e) { return e.kind == kind; });
}

} // namespace qv
