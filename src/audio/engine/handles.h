// 32-bit handles with a generation count, so that a handle kept after its
// object was freed (by a script, a chat entry, a late callback) fails safely
// instead of reaching a reused slot.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace qv::audio {

using Handle = std::uint32_t;

enum class HandleKind : std::uint32_t {
    Sample = 1,
    Channel = 2,
    Stream = 3,
    Record = 4
};

// Layout: kind in bits 29..31, generation in bits 12..28, slot index in bits 0..11.
// A valid handle is never 0 because its kind is never 0.
inline constexpr std::uint32_t HandleIndexBits = 12;
inline constexpr std::uint32_t HandleMaxSlots = 1u << HandleIndexBits;
inline constexpr std::uint32_t HandleGenerationMask = (1u << 17) - 1;

inline HandleKind handleKind(Handle h)
{
    return static_cast<HandleKind>(h >> 29);
}

template <typename T>
class HandleTable {
public:
    explicit HandleTable(HandleKind kind)
        : m_kind(kind)
    { }

    // Stores the value and returns its handle, or 0 when every slot is in use.
    Handle add(T value)
    {
        std::uint32_t index;
        if (!m_free.empty()) {
            index = m_free.back();
            m_free.pop_back();
        } else if (m_slots.size() < HandleMaxSlots) {
            index = static_cast<std::uint32_t>(m_slots.size());
            m_slots.emplace_back();
        } else {
            return 0;
        }
        Slot& slot = m_slots[index];
        slot.value = std::move(value);
        slot.used = true;
        return (static_cast<std::uint32_t>(m_kind) << 29) | (slot.generation << HandleIndexBits) | index;
    }

    T* find(Handle h)
    {
        if (handleKind(h) != m_kind)
            return nullptr;
        const std::uint32_t index = h & (HandleMaxSlots - 1);
        const std::uint32_t generation = (h >> HandleIndexBits) & HandleGenerationMask;
        if (index >= m_slots.size() || !m_slots[index].used || m_slots[index].generation != generation)
            return nullptr;
        return &*m_slots[index].value;
    }

    // Takes the value out; the handle and every copy of it stop working.
    std::optional<T> take(Handle h)
    {
        if (!find(h))
            return std::nullopt;
        const std::uint32_t index = h & (HandleMaxSlots - 1);
        Slot& slot = m_slots[index];
        std::optional<T> value = std::move(slot.value);
        slot.value.reset();
        slot.used = false;
        slot.generation = (slot.generation + 1) & HandleGenerationMask;
        m_free.push_back(index);
        return value;
    }

    template <typename F>
    void forEach(F&& f)
    {
        for (std::uint32_t i = 0; i < m_slots.size(); ++i) {
            if (m_slots[i].used)
                f((static_cast<std::uint32_t>(m_kind) << 29) | (m_slots[i].generation << HandleIndexBits) | i,
                  *m_slots[i].value);
        }
    }

private:
    struct Slot {
        std::optional<T> value;
        std::uint32_t generation = 0;
        bool used = false;
    };
    HandleKind m_kind;
    std::vector<Slot> m_slots;
    std::vector<std::uint32_t> m_free;
};

} // namespace qv::audio
