/*
 * Drives the mixer without a device: a thread renders into a scratch buffer it discards, paced by
 * the steady clock, so commands are drained, voices advance and end reports arrive as if sound
 * were playing. start() stops any previous thread first.
 */
#include "audio/engine/sinks.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv::audio {

namespace {

class NullSink : public AudioSink {
public:
    ~NullSink() override { stop(); }

    bool start(Mixer& mixer) override
    {
        stop();
        m_stopping = false;
        m_thread = std::thread([this, &mixer] { run(mixer); });
        return true;
    }

    void stop() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    // Renders the frames that real time has used up, every 10 ms.
    void run(Mixer& mixer)
    {
        using Clock = std::chrono::steady_clock;
        std::vector<float> scratch(BlockFrames * MixerOutputChannels);
        auto last = Clock::now();
        double owed = 0;
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stopping; });
            const auto now = Clock::now();
            // Owed frames follow elapsed time: 10 ms at 48000 Hz owes 480; a 50 ms delay owes
            // 2400, rendered as four blocks of 512 and one of 352, and any fraction carries over.
            owed += std::chrono::duration<double>(now - last).count() * mixer.outputRate();
            last = now;
            while (owed >= 1) {
                const auto n = static_cast<std::size_t>(std::min<double>(owed, BlockFrames));
                mixer.render(scratch.data(), n);
                owed -= static_cast<double>(n);
            }
        }
    }

    static constexpr std::size_t BlockFrames = 512;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

} // namespace

std::unique_ptr<AudioSink> makeNullSink()
{
    return std::make_unique<NullSink>();
}

} // namespace qv::audio
