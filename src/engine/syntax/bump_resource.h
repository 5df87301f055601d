#pragma once
// Memory handed out one piece after another from large blocks and given back
// to the system only all at once: trees of tens of thousands of small nodes
// and child lists take a few blocks instead of an allocation each, and lie
// together in memory. A small piece given back is kept for the next piece of
// its size, so the nodes a builder makes and drops do not spread the tree.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <vector>

// Under the address sanitizer a piece given back stays poisoned until it is
// handed out again, so a use after free in a tree is still caught.
#if defined(__SANITIZE_ADDRESS__)
#define QV_ARENA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ARENA_ASAN 1
#endif
#endif
#ifdef QV_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#define QV_ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define QV_ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define QV_ARENA_POISON(p, n) ((void)(p), (void)(n))
#define QV_ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace qv::engine {

class BumpResource final : public std::pmr::memory_resource {
public:
    BumpResource() = default;
    BumpResource(const BumpResource&) = delete;
    BumpResource& operator=(const BumpResource&) = delete;
    ~BumpResource() override;
    // Hands out the blocks already taken again, from the first: whatever was
    // allocated before must be gone.
    void reuse();

private:
    struct Block {
        char* data;
        std::size_t size;
        bool mapped; // a huge block (see newBlock), given back with munmap
    };
    struct FreePiece {
        FreePiece* next;
    };
    static constexpr std::size_t kFirstBlock = std::size_t{16} << 10;
    static constexpr std::size_t kLargestBlock = std::size_t{1} << 20;
    // Past this much (a program of some 500 lines), blocks are huge pages: a
    // large program (tens of megabytes at 50,000 lines) then costs a page
    // fault every 2 MB instead of every 4 KB, which costs more than building
    // it; what it costs is at most one partly used huge page.
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    static constexpr std::size_t kHugeAfter = std::size_t{256} << 10;
    static constexpr std::size_t kGrain = 8;       // pieces are kept by their size in grains ...
    static constexpr std::size_t kKeptGrains = 64; // ... up to this many
    static std::size_t grains(std::size_t bytes) { return (bytes + kGrain - 1) / kGrain; }

    void* do_allocate(std::size_t bytes, std::size_t align) override
    {
        if (align <= kGrain) {
            const std::size_t g = grains(bytes);
            if (g < kKeptGrains && m_free[g]) {
                FreePiece* piece = m_free[g];
                QV_ARENA_UNPOISON(piece, g * kGrain);
                m_free[g] = piece->next;
                return piece;
            }
            const std::size_t size = g * kGrain;
            if (size != 0 && size <= static_cast<std::size_t>(m_end - m_p)) { // m_p stays kGrain-aligned
                void* at = m_p;
                m_p += size;
                return at;
            }
        }
        return allocateSlowly(bytes, align);
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t align) override
    {
        const std::size_t g = grains(bytes);
        if (align <= kGrain && g != 0 && g < kKeptGrains) {
            auto* piece = static_cast<FreePiece*>(p);
            piece->next = m_free[g];
            m_free[g] = piece;
            QV_ARENA_POISON(piece, g * kGrain);
        }
        // larger pieces go with the blocks
    }
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    void* allocateSlowly(std::size_t bytes, std::size_t align);
    void nextBlock(std::size_t atLeast);
    Block newBlock(std::size_t atLeast) const;

    std::vector<Block> m_blocks;
    std::size_t m_taken = 0; // the blocks' bytes
    std::size_t m_block = 0; // the block being filled (when there is one)
    char* m_p = nullptr;
    char* m_end = nullptr;
    std::array<FreePiece*, kKeptGrains> m_free{};
};

// The ordinary heap, as std::pmr's own new_delete_resource() but without its
// aligned allocation for every piece (which costs more in the C library).
std::pmr::memory_resource* plainHeap() noexcept;

} // namespace qv::engine
