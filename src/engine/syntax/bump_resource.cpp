#include "engine/syntax/bump_resource.h"

#include <algorithm>
#include <new>

#include <sys/mman.h>

namespace qv::engine {

namespace {
class PlainHeap final : public std::pmr::memory_resource {
    void* do_allocate(std::size_t bytes, std::size_t align) override
    {
        if (align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            return ::operator new(bytes);
        return ::operator new(bytes, std::align_val_t(align));
    }
    void do_deallocate(void* p, std::size_t, std::size_t align) override
    {
        if (align <= __STDCPP_DEFAULT_NEW_ALIGNMENT__)
            ::operator delete(p);
        else
            ::operator delete(p, std::align_val_t(align));
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
};
} // namespace

std::pmr::memory_resource* plainHeap() noexcept
{
    static PlainHeap heap;
    return &heap;
}

BumpResource::~BumpResource()
{
    for (const Block& b : m_blocks) {
        QV_ARENA_UNPOISON(b.data, b.size); // the allocator may hand it out again
        if (b.mapped)
            munmap(b.data, b.size);
        else
            ::operator delete(b.data);
    }
}

void BumpResource::reuse()
{
    for (const Block& b : m_blocks)
        QV_ARENA_UNPOISON(b.data, b.size);
    m_free.fill(nullptr);
    m_block = 0;
    m_p = m_blocks.empty() ? nullptr : m_blocks[0].data;
    m_end = m_blocks.empty() ? nullptr : m_blocks[0].data + m_blocks[0].size;
}

// A piece of an unusual alignment, or one the block being filled cannot hold.
void* BumpResource::allocateSlowly(std::size_t bytes, std::size_t align)
{
    const std::size_t size = std::max(grains(bytes), std::size_t{1}) * kGrain;
    for (;;) {
        const auto at = reinterpret_cast<std::uintptr_t>(m_p);
        const std::size_t pad = (align - at % align) % align;
        const auto room = static_cast<std::size_t>(m_end - m_p);
        if (m_p && pad <= room && size <= room - pad) {
            m_p += pad + size;
            return reinterpret_cast<void*>(at + pad);
        }
        nextBlock(size + align);
    }
}

// The next block kept from before when it is large enough, else a new one in
// its place; blocks grow with the memory taken, up to a limit.
void BumpResource::nextBlock(std::size_t atLeast)
{
    const std::size_t next = m_p ? m_block + 1 : 0;
    if (next >= m_blocks.size() || m_blocks[next].size < atLeast) {
        m_blocks.reserve(m_blocks.size() + 1); // nothing throws once the block is taken
        m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(next), newBlock(atLeast));
        m_taken += m_blocks[next].size;
    }
    m_block = next;
    m_p = m_blocks[next].data;
    m_end = m_p + m_blocks[next].size;
}

// Blocks grow with the memory taken; a block that would take the arena past
// kHugeAfter is whole huge pages where the system gives them (else an
// ordinary block).
BumpResource::Block BumpResource::newBlock(std::size_t atLeast) const
{
    const std::size_t ordinary =
        std::max(m_blocks.empty() ? kFirstBlock : std::min(m_blocks.back().size * 2, kLargestBlock), atLeast);
    if (m_taken + ordinary > kHugeAfter) {
        const std::size_t size = (atLeast + kHugePage - 1) / kHugePage * kHugePage;
        // Twice the size, so that a whole aligned run lies inside; the rest goes back at once.
        void* raw = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw != MAP_FAILED) {
            const auto start = reinterpret_cast<std::uintptr_t>(raw);
            const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
            if (aligned > start)
                munmap(raw, aligned - start);
            if (const std::size_t tail = start + size + kHugePage - (aligned + size))
                munmap(reinterpret_cast<void*>(aligned + size), tail);
            auto* data = reinterpret_cast<char*>(aligned);
#ifdef MADV_HUGEPAGE
            madvise(data, size, MADV_HUGEPAGE); // only advice: ordinary pages where it is refused
#endif
            return {data, size, true};
        }
    }
    return {static_cast<char*>(::operator new(ordinary)), ordinary, false};
}

} // namespace qv::engine
