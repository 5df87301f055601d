// A bounded single-producer, single-consumer queue without locks or
// allocation after construction: the main thread posts mixer commands, the
// audio thread drains them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

namespace qv::audio {

// The slots are raw bytes, copied in and out: a large queue takes memory only
// for the slots ever used.
template <typename T>
class SpscQueue {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    // capacity must be a power of two.
    explicit SpscQueue(std::size_t capacity)
        : m_slots(new Slot[capacity])
        , m_capacity(capacity)
        , m_mask(capacity - 1)
    { }

    bool push(const T& item)
    {
        const std::size_t tail = m_tail.load(std::memory_order_relaxed);
        if (tail - m_head.load(std::memory_order_acquire) >= m_capacity)
            return false;
        std::memcpy(m_slots[tail & m_mask].bytes, &item, sizeof(T));
        m_tail.store(tail + 1, std::memory_order_release);
        return true;
    }

    bool pop(T& item)
    {
        const std::size_t head = m_head.load(std::memory_order_relaxed);
        if (head == m_tail.load(std::memory_order_acquire))
            return false;
        std::memcpy(&item, m_slots[head & m_mask].bytes, sizeof(T));
        m_head.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    struct Slot {
        alignas(T) unsigned char bytes[sizeof(T)];
    };
    std::unique_ptr<Slot[]> m_slots;
    std::size_t m_capacity;
    std::size_t m_mask;
    std::atomic<std::size_t> m_head{0};
    std::atomic<std::size_t> m_tail{0};
};

} // namespace qv::audio
