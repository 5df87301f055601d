// Where spoken text goes. Back ends are called only from the speech worker
// thread, one call at a time, so they need no locks of their own.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace qv::speech {

class SpeechBackend {
public:
    virtual ~SpeechBackend() = default;
    // Speaks text after whatever this back end is still saying.
    virtual void speak(const std::string& text) = 0;
    // Silences our own current and queued speech (never a screen reader's).
    virtual void cancel() = 0;
    // Volume 0..1 and rate (1 = normal) from the user's settings.
    virtual void setVoice(double /*volume*/, double /*rate*/) { }
};

// Tells whether a screen reader runs now (checked before screen-reader speech).
class ReaderProbe {
public:
    virtual ~ReaderProbe() = default;
    // A screen reader reads the screen (it also reads what takes the focus).
    virtual bool readerRunning() = 0;
    // A speech server answers now: in the screen-reader modes it stands for a
    // reader that this probe cannot see.
    virtual bool speechServerAnswers() { return false; }
};

// Keeps what it was asked, for tests and for the developer's speech log.
class RecordingBackend : public SpeechBackend {
public:
    struct Event {
        enum Kind {
            Speak,
            Cancel
        } kind;
        std::string text;
        bool operator==(const Event&) const = default;
    };

    void speak(const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back({Event::Speak, text});
    }
    void cancel() override
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back({Event::Cancel, {}});
    }
    std::vector<Event> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    std::size_t count() const
    {
        std::lock_guard lock(m_mutex);
        return m_events.size();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

} // namespace qv::speech
