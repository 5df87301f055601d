#pragma once
// Frames of script routines and argument lists of host calls, in chunks
// that never move: a pointer into a frame stays valid while the frame lives.
// Frames go in the order they came (the last pushed is the first popped), so
// a frame needs no mark of its own: its base is where the top goes back to.

#include "engine/value/variant.h"

#include <memory>
#include <vector>

namespace qv::engine {

class FrameStack {
public:
    Variant* push(std::size_t n)
    {
        Variant* base = m_top;
        if (static_cast<std::size_t>(m_end - base) < n)
            return grow(n);
        m_top = base + n;
        return base;
    }

    // Releases the first `release` values' strings, arrays and objects and
    // drops the frame. Numbers stay behind: whoever pushes the place next
    // assigns every value.
    void pop(Variant* base, std::size_t release) noexcept
    {
        for (std::size_t i = 0; i < release; ++i)
            if (base[i].type() >= VType::String)
                base[i] = Variant();
        if (base != m_floor)
            m_top = base;
        else
            leaveChunk();
    }

private:
    struct Chunk {
        std::unique_ptr<Variant[]> values;
        std::size_t size;
        Variant* below; // the top of the chunk before it when this one was entered
    };

    // A frame that does not fit starts the next chunk: popping that frame goes back to the chunk below.
    [[gnu::noinline]] Variant* grow(std::size_t n)
    {
        // Most programs never leave the first chunk: a small one keeps an
        // interface's idle memory small.
        constexpr std::size_t kFirstChunk = 1024;
        constexpr std::size_t kChunk = 4096;
        std::size_t next = m_chunks.empty() ? 0 : m_chunk + 1;
        if (next < m_chunks.size() && m_chunks[next].size < n)
            m_chunks.resize(next); // unused chunks above the top, too small for this frame
        if (next == m_chunks.size()) {
            std::size_t size = std::max(next == 0 ? kFirstChunk : kChunk, n);
            m_chunks.push_back(Chunk{std::make_unique<Variant[]>(size), size, nullptr});
        }
        m_chunks[next].below = m_top;
        enter(next);
        m_top = m_start + n;
        return m_start;
    }

    void leaveChunk() noexcept
    {
        if (m_chunks.empty() || m_chunk == 0) {
            m_top = m_start;
            return;
        }
        Variant* below = m_chunks[m_chunk].below;
        enter(m_chunk - 1);
        m_top = below;
    }

    void enter(std::size_t chunk) noexcept
    {
        m_chunk = chunk;
        m_start = m_chunks[chunk].values.get();
        m_end = m_start + m_chunks[chunk].size;
        m_floor = chunk == 0 ? nullptr : m_start;
    }

    std::vector<Chunk> m_chunks;
    std::size_t m_chunk = 0;
    Variant* m_start = nullptr; // the current chunk's first value
    Variant* m_floor = nullptr; // the base of the frame that entered it (none in the first chunk)
    Variant* m_top = nullptr;   // its first free value
    Variant* m_end = nullptr;   // and its end: none before the first push
};

} // namespace qv::engine
