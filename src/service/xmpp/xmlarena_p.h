// Not part of the service library's API: the blocks that one XML element tree
// is carved from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qv::service_detail {

// Memory for the nodes, names, attributes and texts of one element tree, handed
// out in order and given back all at once when the arena goes. A stanza of the
// usual size fits the first block, which lives inside the arena itself: parsing
// it costs one allocation for the arena and nothing per node. What is carved
// from here is never freed on its own, so it must need no destructor.
class XmlArena {
public:
    // Leaves the first block as it is: zeroing it would cost more than the
    // whole of a small stanza's parse.
    XmlArena() { }
    ~XmlArena();
    XmlArena(const XmlArena&) = delete;
    XmlArena& operator=(const XmlArena&) = delete;

    // alignment is a power of two.
    void* allocate(std::size_t size, std::size_t alignment)
    {
        std::byte* at = alignUp(m_next, alignment);
        if (at > m_end || static_cast<std::size_t>(m_end - at) < size) {
            grow(size, alignment);
            at = alignUp(m_next, alignment);
        }
        m_next = at + size;
        return at;
    }
    // A copy of text that lives as long as the arena.
    std::string_view store(std::string_view text)
    {
        if (text.empty())
            return {};
        auto* copy = static_cast<char*>(allocate(text.size(), 1));
        std::memcpy(copy, text.data(), text.size());
        return {copy, text.size()};
    }

private:
    // A block beyond the first, allocated on demand; its space follows the header.
    struct Block {
        Block* previous;
    };

    // The arena with its first block stays within the allocator's cheapest
    // sizes (glibc serves blocks up to about 1 KB from a per-thread cache).
    static constexpr std::size_t FirstBlockSize = 1024 - 5 * sizeof(void*);
    static constexpr std::size_t LargestGrowth = 64 * 1024;

    static std::byte* alignUp(std::byte* at, std::size_t alignment)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(at);
        return at + ((alignment - address % alignment) & (alignment - 1));
    }
    void grow(std::size_t size, std::size_t alignment);

    alignas(std::max_align_t) std::byte m_first[FirstBlockSize];
    std::byte* m_next = m_first;
    std::byte* m_end = m_first + FirstBlockSize;
    Block* m_blocks = nullptr;
    std::size_t m_growth = FirstBlockSize;
};

static_assert(sizeof(XmlArena) <= 1024);

} // namespace qv::service_detail
