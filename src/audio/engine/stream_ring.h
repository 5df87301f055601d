// The audio of a stream on its way from a producer thread (a decoder, the
// speech synthesiser) to the mixer: a single-producer, single-consumer ring of
// interleaved float frames. The producer can discard everything written so far
// (speech interrupted) without touching the consumer's index.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace qv::audio {

class StreamRing {
public:
    // capacityFrames must be a power of two.
    StreamRing(int channels, int rate, std::size_t capacityFrames)
        : m_channels(channels)
        , m_rate(rate)
        , m_data(capacityFrames * static_cast<std::size_t>(channels))
        , m_capacity(capacityFrames)
    { }

    int channels() const { return m_channels; }
    // 0 until the producer knows it (a URL stream before its header arrived).
    int rate() const { return m_rate.load(std::memory_order_acquire); }
    void setRate(int rate) { m_rate.store(rate, std::memory_order_release); }

    // Producer: writes as many whole frames as fit; returns how many.
    std::size_t write(const float* frames, std::size_t count)
    {
        const std::uint64_t w = m_write.load(std::memory_order_relaxed);
        const std::uint64_t r =
            std::max(m_read.load(std::memory_order_acquire), m_discardUntil.load(std::memory_order_relaxed));
        const std::size_t space = m_capacity - static_cast<std::size_t>(w - std::min(w, r));
        const std::size_t n = std::min(space, count);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = static_cast<std::size_t>((w + i) & (m_capacity - 1)) * m_channels;
            std::copy_n(frames + i * m_channels, m_channels, m_data.begin() + static_cast<std::ptrdiff_t>(at));
        }
        m_write.store(w + n, std::memory_order_release);
        return n;
    }

    // Producer: the consumer skips everything written before this call.
    void discard() { m_discardUntil.store(m_write.load(std::memory_order_relaxed), std::memory_order_release); }

    // Producer: no more frames will come (the consumer ends after the rest).
    void finish() { m_finished.store(true, std::memory_order_release); }
    bool finished() const { return m_finished.load(std::memory_order_acquire); }

    // Consumer: one frame into out (channels() floats); false when none is there.
    bool readFrame(float* out)
    {
        std::uint64_t r = m_read.load(std::memory_order_relaxed);
        const std::uint64_t skip = m_discardUntil.load(std::memory_order_acquire);
        if (r < skip)
            r = skip;
        if (r >= m_write.load(std::memory_order_acquire)) {
            m_read.store(r, std::memory_order_release);
            return false;
        }
        const std::size_t at = static_cast<std::size_t>(r & (m_capacity - 1)) * m_channels;
        std::copy_n(m_data.begin() + static_cast<std::ptrdiff_t>(at), m_channels, out);
        m_read.store(r + 1, std::memory_order_release);
        return true;
    }

    // Either side: frames waiting to be read.
    std::size_t available() const
    {
        const std::uint64_t w = m_write.load(std::memory_order_acquire);
        const std::uint64_t r =
            std::max(m_read.load(std::memory_order_acquire), m_discardUntil.load(std::memory_order_acquire));
        return static_cast<std::size_t>(w - std::min(w, r));
    }

private:
    int m_channels;
    std::atomic<int> m_rate;
    std::vector<float> m_data;
    std::size_t m_capacity;
    std::atomic<std::uint64_t> m_write{0};
    std::atomic<std::uint64_t> m_read{0};
    std::atomic<std::uint64_t> m_discardUntil{0};
    std::atomic<bool> m_finished{false};
};

} // namespace qv::audio
