#include "service/xmpp/xmlarena_p.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace qv::service_detail {

XmlArena::~XmlArena()
{
    while (m_blocks) {
        Block* previous = m_blocks->previous;
        ::operator delete(m_blocks);
        m_blocks = previous;
    }
}

// Blocks double up to a limit, so that a large tree (a roster of hundreds) takes
// few of them; a piece larger than that (a long text) gets a block of its own size.
void XmlArena::grow(std::size_t size, std::size_t alignment)
{
    if (size > SIZE_MAX / 2)
        throw std::bad_alloc();
    m_growth = std::min(m_growth * 2, LargestGrowth);
    const std::size_t header = (sizeof(Block) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    const std::size_t space = std::max(m_growth, size + alignment);
    auto* block = static_cast<Block*>(::operator new(header + space));
    block->previous = m_blocks;
    m_blocks = block;
    m_next = reinterpret_cast<std::byte*>(block) + header;
    m_end = m_next + space;
}

} // namespace qv::service_detail
