// A bounded single-producer, single-consumer queue without locks or
// allocation after construction: the main thread posts mixer commands, the
// audio thread drains them.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

namespace qv::audio {

template <typename T>
class SpscQueue {
public:
    // capacity must be a power of two.
    explicit SpscQueue(std::size_t capacity)
        : m_items(capacity)
        , m_mask(capacity - 1)
    { }

    bool push(const T& item)
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) >= m_items.size())
            return false;
        m_items[tail & m_mask] = item;
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    bool pop(T& item)
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire))
            return false;
        item = m_items[head & m_mask];
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    std::vector<T> m_items;
    std::size_t m_mask;
    std::atomic<std::size_t> m_head{0};
    std::atomic<std::size_t> m_tail{0};
};

} // namespace qv::audio
