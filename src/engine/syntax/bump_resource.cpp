#include "engine/syntax/bump_resource.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace qv::engine {

BumpResource::~BumpResource()
{
    for (const Block& b : m_blocks)
        ::operator delete(b.data, b.size);
}

void BumpResource::reuse()
{
    m_block = 0;
    m_p = m_blocks.empty() ? nullptr : m_blocks[0].data;
    m_end = m_blocks.empty() ? nullptr : m_blocks[0].data + m_blocks[0].size;
}

void* BumpResource::do_allocate(std::size_t bytes, std::size_t align)
{
    for (;;) {
        const auto at = reinterpret_cast<std::uintptr_t>(m_p);
        const std::uintptr_t aligned = (at + align - 1) & ~(std::uintptr_t{align} - 1);
        if (m_p && aligned - at <= static_cast<std::size_t>(m_end - m_p)
            && bytes <= static_cast<std::size_t>(m_end - m_p) - (aligned - at)) {
            m_p += aligned - at + bytes;
            return reinterpret_cast<void*>(aligned);
        }
        nextBlock(bytes + align);
    }
}

// The next block kept from before when it is large enough, else a new one in
// its place; blocks grow with the memory taken, up to a limit.
void BumpResource::nextBlock(std::size_t atLeast)
{
    std::size_t next = m_p ? m_block + 1 : 0;
    if (next >= m_blocks.size() || m_blocks[next].size < atLeast) {
        std::size_t size = m_blocks.empty() ? kFirstBlock : std::min(m_blocks.back().size * 2, kLargestBlock);
        size = std::max(size, atLeast);
        m_blocks.reserve(m_blocks.size() + 1); // nothing throws once the block is taken
        m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(next),
                        Block{static_cast<char*>(::operator new(size)), size});
    }
    m_block = next;
    m_p = m_blocks[next].data;
    m_end = m_p + m_blocks[next].size;
}

} // namespace qv::engine
