#pragma once
// Frames of script routines and argument lists of host calls, in chunks
// that never move: a pointer into a frame stays valid while the frame lives.

#include "engine/value/variant.h"

#include <memory>
#include <vector>

namespace qv::engine {

class FrameStack {
public:
    struct Mark {
        std::size_t chunk;
        std::size_t top;
    };

    Variant* push(std::size_t n, Mark& mark)
    {
        mark = {m_chunk, m_top};
        if (m_top + n > m_capacity) grow(n);
        Variant* base = m_base + m_top;
        m_top += n;
        return base;
    }

    // Releases the frame's strings, arrays and objects and drops it. Numbers
    // stay behind: whoever pushes the place next assigns every value.
    void pop(const Mark& mark, Variant* base, std::size_t n) noexcept
    {
        for (std::size_t i = 0; i < n; ++i)
            if (base[i].type() >= VType::String) base[i] = Variant();
        if (mark.chunk != m_chunk) enter(mark.chunk);
        m_top = mark.top;
    }

private:
    void grow(std::size_t n)
    {
        constexpr std::size_t kChunk = 4096;
        std::size_t next = m_chunks.empty() ? 0 : m_chunk + 1;
        if (next < m_chunks.size() && m_sizes[next] < n) {
            m_chunks.resize(next);  // unused chunks above the top
            m_sizes.resize(next);
        }
        if (next == m_chunks.size()) {
            std::size_t size = std::max(kChunk, n);
            m_chunks.push_back(std::make_unique<Variant[]>(size));
            m_sizes.push_back(size);
        }
        enter(next);
        m_top = 0;
    }

    void enter(std::size_t chunk) noexcept
    {
        m_chunk = chunk;
        m_base = m_chunks.empty() ? nullptr : m_chunks[chunk].get();
        m_capacity = m_chunks.empty() ? 0 : m_sizes[chunk];
    }

    std::vector<std::unique_ptr<Variant[]>> m_chunks;
    std::vector<std::size_t> m_sizes;
    std::size_t m_chunk = 0;
    std::size_t m_top = 0;
    Variant* m_base = nullptr;    // the current chunk's first value
    std::size_t m_capacity = 0;   // and its size: none before the first push
};

}  // namespace qv::engine
