/*
 * Steps the head of the queue once per tick while busy() is false. Its first tick announces it,
 * its sixth plays it, and the tick after that removes it.
 */
#include "games/voice/voice_queue.h"

namespace qv {

void VoiceQueue::push(std::shared_ptr<VoiceClip> clip, std::string announcement)
{
    m_items.push_back({std::move(clip), std::move(announcement), 0});
}

bool VoiceQueue::tick()
{
    if (m_hooks.busy && m_hooks.busy())
        return true;
    if (m_items.empty())
        return false;
    Item& first = m_items.front();
    if (first.ticks == 0 && m_hooks.announce)
        m_hooks.announce(first.announcement);
    // The announcing tick sets 1 and four more raise it to 5; the sixth tick finds 5 and plays,
    // 500 ms after the announcement.
    if (first.ticks < 5) {
        ++first.ticks;
    } else if (first.ticks == 5) {
        first.ticks = 6;
        if (m_hooks.play)
            m_hooks.play(first.clip); // a clip that cannot play leaves on the next tick
    } else {
        m_items.pop_front();
    }
    return true;
}

} // namespace qv
