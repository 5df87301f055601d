// The incoming voice messages of a chat, announced and played one by one on
// the chat's 100 ms tick: the first waiting message is announced (its sound
// and its sender spoken), played 500 ms later, and leaves the queue on the
// first tick after its playback ended; the next is announced on the tick
// after that. Nothing moves while any recording runs or the chat plays a
// message. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace qv {

class VoiceClip;

struct VoiceQueueHooks {
    // A recording runs anywhere, or the chat plays a message.
    std::function<bool()> busy;
    // The message's turn: its sound and the announcement spoken.
    std::function<void(const std::string& announcement)> announce;
    std::function<void(const std::shared_ptr<VoiceClip>& clip)> play;
};

class VoiceQueue {
public:
    explicit VoiceQueue(VoiceQueueHooks hooks) : m_hooks(std::move(hooks)) {}

    void push(std::shared_ptr<VoiceClip> clip, std::string announcement);
    // One tick; false when the queue is idle and the timer may stop.
    bool tick();
    void clear() { m_items.clear(); }
    bool empty() const { return m_items.empty(); }
    std::size_t size() const { return m_items.size(); }

private:
    struct Item {
        std::shared_ptr<VoiceClip> clip;
        std::string announcement;
        std::uint16_t ticks = 0;
    };
    VoiceQueueHooks m_hooks;
    std::deque<Item> m_items;
};

} // namespace qv
