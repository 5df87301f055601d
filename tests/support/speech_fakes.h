// Speech stand-ins shared by the tests: a screen reader whose two back ends
// record what they were asked.
#pragma once

#include "audio/screenreader.h"
#include "audio/speech/speech_backend.h"

#include <memory>
#include <string>

namespace qv::test {

using speech::RecordingBackend;
using Event = RecordingBackend::Event;

class FixedProbe : public speech::ReaderProbe {
public:
    explicit FixedProbe(bool running, bool serverAnswers = false)
        : m_running(running)
        , m_server(serverAnswers)
    { }
    bool readerRunning() override { return m_running; }
    bool speechServerAnswers() override { return m_server; }

private:
    bool m_running;
    bool m_server;
};

// A back end that only forwards to a recording one that the test keeps.
class Forward : public speech::SpeechBackend {
public:
    explicit Forward(RecordingBackend& to)
        : m_to(to)
    { }
    void speak(const std::string& t) override { m_to.speak(t); }
    void cancel() override { m_to.cancel(); }

private:
    RecordingBackend& m_to;
};

struct Readers {
    RecordingBackend reader; // stands for speech-dispatcher
    RecordingBackend own;    // stands for espeak-ng
    std::unique_ptr<ScreenReader> sr;

    explicit Readers(bool readerRunning, int mode = 1, bool serverAnswers = false)
    {
        ScreenReaderParts parts;
        parts.makeReaderBackend = [this] { return std::make_unique<Forward>(reader); };
        parts.makeOwnVoice = [this] { return std::make_unique<Forward>(own); };
        parts.probe = std::make_unique<FixedProbe>(readerRunning, serverAnswers);
        sr = std::make_unique<ScreenReader>(std::move(parts));
        sr->SetSpeechMode(mode);
    }
    void say(const std::string& text, bool interrupt = false)
    {
        sr->Speak(text, interrupt);
        sr->waitIdle();
    }
    std::vector<std::string> spoken() const
    {
        std::vector<std::string> texts;
        for (const auto& e : reader.events()) {
            if (e.kind == Event::Speak)
                texts.push_back(e.text);
        }
        return texts;
    }
};

} // namespace qv::test
