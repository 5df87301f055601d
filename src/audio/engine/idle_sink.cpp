#include "audio/engine/sinks.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qv::audio {

namespace {

// A thread of its own opens and closes the inner device, so the main thread
// never waits for the sound system: it only sets a flag. While the device is
// open the thread looks at the mixer a few times a second; while it is closed
// the thread sleeps until a sound starts.
class IdleSink : public AudioSink {
public:
    IdleSink(std::unique_ptr<AudioSink> inner, std::unique_ptr<AudioSink> fallback, std::chrono::milliseconds grace)
        : m_inner(std::move(inner))
        , m_fallback(std::move(fallback))
        , m_grace(grace)
        , m_check(std::max(grace / 4, std::chrono::milliseconds(1)))
    { }
    ~IdleSink() override { stop(); }

    bool start(Mixer& mixer) override
    {
        stop();
        // Without a fallback the device is tried now, so a device that
        // cannot be had fails here; with one, the first sound opens it.
        if (!m_fallback) {
            if (!m_inner->start(mixer))
                return false;
            m_active = m_inner.get();
        }
        m_mixer = &mixer;
        m_stopping = false;
        m_open = m_active != nullptr;
        m_playWanted = false;
        m_drainWanted = false;
        m_lastBusy = Clock::now();
        m_thread = std::thread([this] { run(); });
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
        if (m_open)
            m_active->stop();
        m_open = false;
        m_active = nullptr;
        m_mixer = nullptr;
    }

    void commandsPosted(bool play) override
    {
        bool wake = false;
        {
            std::lock_guard lock(m_mutex);
            if (play)
                m_playWanted = true;
            else if (!m_open)
                m_drainWanted = true;
            wake = !m_open;
        }
        if (wake)
            m_wake.notify_one();
    }

private:
    using Clock = std::chrono::steady_clock;

    AudioSink* open()
    {
        if (m_inner->start(*m_mixer))
            return m_inner.get();
        if (m_fallback && m_fallback->start(*m_mixer))
            return m_fallback.get();
        return nullptr;
    }

    void run()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            if (m_open) {
                m_wake.wait_for(lock, m_check, [this] { return m_stopping; });
                if (m_stopping)
                    break;
                const auto now = Clock::now();
                if (m_playWanted || m_mixer->busy()) {
                    m_playWanted = false;
                    m_lastBusy = now;
                } else if (now - m_lastBusy >= m_grace) {
                    // Marked closed first: a sound posted while the device
                    // closes leaves its flag for the wait below.
                    m_open = false;
                    lock.unlock();
                    m_active->stop();
                    lock.lock();
                    m_active = nullptr;
                }
                continue;
            }
            m_wake.wait(lock, [this] { return m_stopping || m_playWanted || m_drainWanted; });
            if (m_stopping)
                break;
            if (m_playWanted) {
                m_playWanted = false;
                m_drainWanted = false;
                // The main thread never waits for the sound system.
                lock.unlock();
                AudioSink* opened = open();
                lock.lock();
                if (opened) {
                    m_active = opened;
                    m_open = true;
                    m_lastBusy = Clock::now();
                    continue;
                }
            }
            // Nobody renders while the device is closed: take the commands
            // here, so freed sounds are let go of and nothing piles up.
            m_drainWanted = false;
            m_mixer->render(nullptr, 0);
        }
        lock.unlock();
        m_inner->threadEnding();
    }

    std::unique_ptr<AudioSink> m_inner;
    const std::unique_ptr<AudioSink> m_fallback;
    // The sink that plays while open: the inner one or the fallback.
    AudioSink* m_active = nullptr;
    const std::chrono::milliseconds m_grace;
    const std::chrono::milliseconds m_check;
    Mixer* m_mixer = nullptr;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    bool m_open = false;
    bool m_playWanted = false;
    bool m_drainWanted = false;
    Clock::time_point m_lastBusy;
};

} // namespace

std::unique_ptr<AudioSink> makeIdleSink(std::unique_ptr<AudioSink> inner, std::chrono::milliseconds grace)
{
    return std::make_unique<IdleSink>(std::move(inner), nullptr, grace);
}

std::unique_ptr<AudioSink> makeLazyIdleSink(std::unique_ptr<AudioSink> inner, std::unique_ptr<AudioSink> fallback,
                                            std::chrono::milliseconds grace)
{
    return std::make_unique<IdleSink>(std::move(inner), std::move(fallback), grace);
}

} // namespace qv::audio
