// A recorder that delivers a recording from a thread of its own, as the audio
// library's recording thread does, and the hooks of a chat that write down
// what they were asked to do.
#pragma once

#include "audio/audio_recorder.h"
#include "games/voice/voice_messages.h"
#include "games/voice/voice_recorder.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

class ThreadRecorder final : public IVoiceRecorder {
public:
    // What the next recording delivers after the header, in blocks of `block` bytes.
    std::string samples;
    std::size_t block = 1000;
    RecordRefusal refusal = RecordRefusal::None;

    ~ThreadRecorder() override { halt(); }

    Started start(Sink sink) override
    {
        if (m_running)
            return {0, RecordRefusal::Busy};
        if (refusal != RecordRefusal::None)
            return {0, refusal};
        halt();
        m_running = true;
        m_stop = false;
        m_delivered = false;
        m_thread = std::thread([this, sink, bytes = samples, block = block] {
            const std::string header = VoiceWavHeader();
            sink(header.data(), header.size());
            for (std::size_t at = 0; at < bytes.size() && !stopAsked(); at += block)
                sink(bytes.data() + at, std::min(block, bytes.size() - at));
            m_delivered = true;
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop; });
        });
        return {++m_number, RecordRefusal::None};
    }
    void stop(std::uint64_t number) override
    {
        if (number == m_number && m_running) {
            halt();
            m_running = false;
        }
    }
    bool recording() const override { return m_running; }
    bool recording(std::uint64_t number) const override { return m_running && number == m_number; }

    bool delivered() const { return m_delivered; }
    // The device went away under the recording.
    void endByItself()
    {
        halt();
        m_running = false;
    }

private:
    bool stopAsked()
    {
        std::lock_guard lock(m_mutex);
        return m_stop;
    }
    void halt()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    std::atomic<bool> m_delivered{false};
    bool m_running = false;
    std::uint64_t m_number = 0;
};

// What a chat was asked to do, in order.
struct ChatLog {
    std::vector<std::vector<std::string>> sent;
    std::vector<std::string> events; // "sound:x", "say:x", "caption:x"
    bool ctrl = false;
    bool untranslated = false; // texts come back as their keys

    VoiceMessagesHooks hooks()
    {
        VoiceMessagesHooks h;
        h.send = [this](std::vector<std::string> params) { sent.push_back(std::move(params)); };
        h.playSound = [this](std::string_view file) { events.push_back("sound:" + std::string(file)); };
        h.speak = [this](const std::string& text) { events.push_back("say:" + text); };
        h.setVoiceCaption = [this](std::string_view key) { events.push_back("caption:" + std::string(key)); };
        h.text = [this](std::string_view key) { return (untranslated ? "" : "text of ") + std::string(key); };
        h.ctrlHeld = [this] { return ctrl; };
        h.volume = [] { return 1.0f; };
        return h;
    }
};

} // namespace qv::test
