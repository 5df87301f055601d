#pragma once
// Memory handed out one piece after another from large blocks and given back
// only all at once: trees of tens of thousands of small nodes and child lists
// take a few blocks instead of an allocation each, and lie together in memory.

#include <cstddef>
#include <memory_resource>
#include <vector>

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
    };
    static constexpr std::size_t kFirstBlock = std::size_t{16} << 10;
    static constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

    void* do_allocate(std::size_t bytes, std::size_t align) override;
    void do_deallocate(void*, std::size_t, std::size_t) override { } // freed with the blocks
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    void nextBlock(std::size_t atLeast);

    std::vector<Block> m_blocks;
    std::size_t m_block = 0; // the block being filled (when there is one)
    char* m_p = nullptr;
    char* m_end = nullptr;
};

} // namespace qv::engine
