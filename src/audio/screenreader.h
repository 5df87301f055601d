// Every spoken text of the program goes through ScreenReader::Speak, which
// hands it to the user's screen reader or to our own voice by speech mode.
//
// Speak never blocks the user interface: texts go through a FIFO to one speech
// worker thread, which talks to the back end. An interrupting text empties the
// FIFO and silences what we are saying (never what the screen reader says
// itself) before it is spoken, with one
// exception: a line (a text that does not interrupt: a move, a chat line, a
// result) is not cut by a later interrupting text (a focus or navigation
// echo) while it is probably still being said; the echo follows it. An empty
// interrupting text silences everything.
#pragma once

#include "audio/engine/audio_engine.h"
#include "audio/speech/speech_backend.h"
#include "core/clock.h"

#include <functional>
#include <memory>
#include <string>

namespace qv {

// The stored speech modes ("speech_mode" of the "init" settings).
enum class TSpeechMode : int {
    disabled = 0, // nothing is spoken
    jawsnvda = 1, // the screen reader, when one runs (or its speech server answers)
    others = 2,   // the same; never our own voice
    sapi5 = 3,    // our own voice (espeak-ng) always
    auto_ = 4,    // the screen reader when one ran at the switch and still runs, else our own voice
};

// What the host takes from the settings and hands in.
struct SpeechSettings {
    int speechMode = 1;
    double volume = 1.0; // our own voice's volume, 0..1
    double rate = 1.0;   // our own voice's rate, 1 = normal
};

// The parts a screen reader object is built from; tests give fakes.
struct ScreenReaderParts {
    std::function<std::unique_ptr<speech::SpeechBackend>()> makeReaderBackend; // default: speech-dispatcher
    std::function<std::unique_ptr<speech::SpeechBackend>()> makeOwnVoice;      // default: espeak-ng into the engine
    // Asked from the speech thread and the main thread. Default: the accessibility bus.
    std::shared_ptr<speech::ReaderProbe> probe;
    audio::AudioEngine* engine = nullptr; // for the default own voice
    const SteadyClock* clock = nullptr;   // default: the system's
};

class ScreenReader {
public:
    explicit ScreenReader(ScreenReaderParts parts = {});
    ~ScreenReader();
    ScreenReader(const ScreenReader&) = delete;
    ScreenReader& operator=(const ScreenReader&) = delete;

    // Main thread. When DelayNextSpeech is set, this one text is spoken 10 ms
    // later and does not interrupt.
    void Speak(const std::string& text, bool interrupt);
    // Through the delayer (the focus monitor's timer) when there is one, else now.
    // keep: a line, which a later delayed text must not replace.
    void SpeakLater(const std::string& text, bool interrupt, int delayMs, bool keep = false);
    void SetSpeechMode(int mode);
    TSpeechMode SpeechMode() const { return m_mode; }
    void applySettings(const SpeechSettings& settings);

    // A screen reader reads the screen now: it reads what takes the focus, so
    // the program need not say it again. Main thread; cached by the probe.
    bool ReaderReadsScreen() const;

    void setDelayNextSpeech() { m_delayNext = true; }
    bool DelayNextSpeech() const { return m_delayNext; }
    using Delayer = std::function<void(const std::string& text, bool interrupt, int delayMs, bool keep)>;
    void setDelayer(Delayer delayer) { m_delayer = std::move(delayer); }
    // Whether the screen reader has just read this text by itself (the focused
    // object, the active dialog): then it is not said again.
    using EchoFilter = std::function<bool(const std::string& text)>;
    void setEchoFilter(EchoFilter filter) { m_echoFilter = std::move(filter); }

    // After the output device was reopened: our own voice gets a new stream.
    void outputReset();
    // Waits until the worker has handed over everything queued (tests, shutdown).
    bool waitIdle(int timeoutMs = 5000);

private:
    struct Worker;
    void startOwnVoice();

    ScreenReaderParts m_parts;
    TSpeechMode m_mode = TSpeechMode::jawsnvda;
    bool m_delayNext = false;
    Delayer m_delayer;
    EchoFilter m_echoFilter;
    SpeechSettings m_settings;
    audio::Handle m_voiceStream = 0;
    std::unique_ptr<Worker> m_worker;
};

} // namespace qv
