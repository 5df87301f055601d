#include "audio/screenreader.h"

#include "audio/speech/espeak_backend.h"
#include "audio/speech/reader_probe.h"
#include "audio/speech/speechd_backend.h"
#include "core/funcs.h"

#include <QLoggingCategory>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace qv {

// The speech thread. Back ends live and die on it; the main thread only queues
// texts and settings changes.
struct ScreenReader::Worker {
    struct Item {
        enum Kind {
            Text,
            Configure,
            Voice
        } kind = Text;
        std::string text;
        bool interrupt = false;
        bool line() const { return kind == Text && !interrupt && !text.empty(); }
        // Configure (and Voice: settings only):
        TSpeechMode mode = TSpeechMode::disabled;
        std::function<std::unique_ptr<speech::SpeechBackend>()> makeReader;
        std::function<std::unique_ptr<speech::SpeechBackend>()> makeOwn;
        SpeechSettings settings;
    };

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<Item> queue;
    bool busy = false;
    bool stopping = false;
    std::shared_ptr<speech::ReaderProbe> probe;
    std::shared_ptr<std::atomic<bool>> interrupted = std::make_shared<std::atomic<bool>>(false);

    const SteadyClock* clock = &SteadyClock::system();
    bool speakingLine = false; // under the mutex: the worker is saying a line now
    // Worker-thread state.
    TSpeechMode mode = TSpeechMode::disabled;
    // Until when the last line is probably heard: the back end may still be
    // saying it after it was handed over.
    SteadyClock::TimePoint lineHeardUntil{};
    double rate = 1.0;
    bool readerAtSwitch = false;
    std::unique_ptr<speech::SpeechBackend> reader;
    std::unique_ptr<speech::SpeechBackend> own;
    std::thread thread;

    void push(Item item)
    {
        {
            std::lock_guard lock(mutex);
            if (item.kind == Item::Text && item.interrupt) {
                // Nothing queued before an interrupting text is worth saying
                // now, except lines, which only an empty text silences.
                const bool silence = Trim(item.text).empty();
                std::erase_if(queue,
                              [silence](const Item& i) { return i.kind == Item::Text && (silence || !i.line()); });
                if (silence || !speakingLine)
                    interrupted->store(true);
            }
            queue.push_back(std::move(item));
        }
        wake.notify_one();
    }

    bool readerRunning() { return probe && probe->readerRunning(); }
    // In the screen-reader modes a speech server that answers stands for a
    // reader the probe cannot see; our own voice never starts one by itself.
    bool readerOrServer() { return readerRunning() || (probe && probe->speechServerAnswers()); }

    // The back end for the mode, asked at each text like a reader check.
    speech::SpeechBackend* backend()
    {
        switch (mode) {
        case TSpeechMode::disabled:
            return nullptr;
        case TSpeechMode::jawsnvda:
        case TSpeechMode::others:
            return readerOrServer() ? reader.get() : nullptr;
        case TSpeechMode::sapi5:
            return own.get();
        case TSpeechMode::auto_:
            if (readerAtSwitch && readerRunning())
                return reader.get();
            return own.get();
        }
        return nullptr;
    }

    void configure(Item& item)
    {
        reader.reset();
        own.reset();
        mode = item.mode;
        const bool wantsReader =
            mode == TSpeechMode::jawsnvda || mode == TSpeechMode::others || mode == TSpeechMode::auto_;
        const bool wantsOwn = mode == TSpeechMode::sapi5 || mode == TSpeechMode::auto_;
        if (wantsReader && item.makeReader)
            reader = item.makeReader();
        if (wantsOwn && item.makeOwn)
            own = item.makeOwn();
        readerAtSwitch = mode == TSpeechMode::auto_ && readerRunning();
        setVoice(item.settings);
    }

    void setVoice(const SpeechSettings& settings)
    {
        rate = settings.rate > 0.1 ? settings.rate : 1.0;
        for (auto* b : {reader.get(), own.get()}) {
            if (b)
                b->setVoice(settings.volume, settings.rate);
        }
    }

    void say(const Item& item)
    {
        speech::SpeechBackend* b = backend();
        if (!b)
            return;
        const std::string text = Trim(item.text);
        const auto now = clock->now();
        // An echo waits behind a line that is still being said; silence does not.
        if (item.interrupt && (text.empty() || now >= lineHeardUntil))
            b->cancel();
        if (text.empty()) {
            if (item.interrupt)
                lineHeardUntil = {};
            return;
        }
        b->speak(text);
        if (item.line()) {
            // About fifteen characters a second at the normal rate.
            const auto lasts = std::chrono::milliseconds(static_cast<long long>(text.size() * 66 / rate));
            lineHeardUntil = std::max(lineHeardUntil, now) + lasts;
        }
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            if (queue.empty() && stopping)
                break;
            Item item = std::move(queue.front());
            queue.pop_front();
            busy = true;
            // Only the newest interrupting text clears the flag that stops synthesis.
            const bool lastInterrupt =
                std::none_of(queue.begin(), queue.end(), [](const Item& i) { return i.interrupt; });
            if (item.kind == Item::Text && item.interrupt && lastInterrupt)
                interrupted->store(false);
            speakingLine = item.line();
            lock.unlock();
            try {
                if (item.kind == Item::Configure)
                    configure(item);
                else if (item.kind == Item::Voice)
                    setVoice(item.settings);
                else
                    say(item);
            } catch (...) {
                // A failing back end must not end the speech thread.
            }
            lock.lock();
            speakingLine = false;
            busy = false;
            idle.notify_all();
        }
        lock.unlock();
        reader.reset();
        own.reset();
    }
};

ScreenReader::ScreenReader(ScreenReaderParts parts)
    : m_parts(std::move(parts))
    , m_worker(std::make_unique<Worker>())
{
    if (!m_parts.makeReaderBackend)
        m_parts.makeReaderBackend = [] { return speech::makeSpeechdBackend(); };
    if (m_parts.probe)
        m_worker->probe = std::move(m_parts.probe);
    else
        m_worker->probe = speech::makeAccessibilityBusProbe();
    if (m_parts.clock)
        m_worker->clock = m_parts.clock;
    m_worker->thread = std::thread([w = m_worker.get()] { w->run(); });
    SetSpeechMode(static_cast<int>(m_mode));
}

ScreenReader::~ScreenReader()
{
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->stopping = true;
        m_worker->interrupted->store(true);
    }
    m_worker->wake.notify_one();
    m_worker->thread.join();
    if (m_parts.engine && m_voiceStream)
        m_parts.engine->streamFree(m_voiceStream);
}

void ScreenReader::startOwnVoice()
{
    if (m_parts.makeOwnVoice || !m_parts.engine)
        return;
    auto& engine = *m_parts.engine;
    if (m_voiceStream)
        engine.streamFree(m_voiceStream);
    m_voiceStream = engine.streamCreatePush(speech::EspeakRate, 1);
    if (!m_voiceStream)
        return;
    engine.channelSetAttribute(m_voiceStream, audio::Attribute::Volume, static_cast<float>(m_settings.volume));
    engine.channelPlay(m_voiceStream, true);
}

void ScreenReader::SetSpeechMode(int mode)
{
    m_mode = mode >= 0 && mode <= 4 ? static_cast<TSpeechMode>(mode) : TSpeechMode::disabled;
    Worker::Item item;
    item.kind = Worker::Item::Configure;
    item.mode = m_mode;
    item.makeReader = m_parts.makeReaderBackend;
    item.settings = m_settings;
    if (m_mode == TSpeechMode::sapi5 || m_mode == TSpeechMode::auto_) {
        if (m_parts.makeOwnVoice) {
            item.makeOwn = m_parts.makeOwnVoice;
        } else {
            startOwnVoice();
            if (m_voiceStream) {
                auto ring = m_parts.engine->streamRing(m_voiceStream);
                auto interrupted = m_worker->interrupted;
                item.makeOwn = [ring, interrupted] { return speech::makeEspeakBackend(ring, interrupted); };
            }
        }
    }
    m_worker->push(std::move(item));
}

// A new mode builds new back ends; a new volume or rate goes to the ones that
// speak now, after the text they are saying, so a slider never cuts a sentence.
void ScreenReader::applySettings(const SpeechSettings& settings)
{
    const bool sameMode = settings.speechMode == static_cast<int>(m_mode);
    m_settings = settings;
    if (!sameMode) {
        SetSpeechMode(settings.speechMode);
        return;
    }
    if (m_parts.engine && m_voiceStream)
        m_parts.engine->channelSetAttribute(m_voiceStream, audio::Attribute::Volume,
                                            static_cast<float>(settings.volume));
    Worker::Item item;
    item.kind = Worker::Item::Voice;
    item.settings = settings;
    m_worker->push(std::move(item));
}

void ScreenReader::outputReset()
{
    m_voiceStream = 0; // the engine freed every stream with the old device
    SetSpeechMode(static_cast<int>(m_mode));
}

// Every spoken text, whoever speaks it, so a session can be followed in a log
// without a screen reader ("QT_LOGGING_RULES=qv.speech.debug=true").
Q_LOGGING_CATEGORY(lcSpeech, "qv.speech", QtWarningMsg)

void ScreenReader::Speak(const std::string& text, bool interrupt)
{
    if (m_delayNext) {
        m_delayNext = false;
        SpeakLater(text, false, 10, !interrupt);
        return;
    }
    if (m_echoFilter && !text.empty() && m_echoFilter(text)) {
        qCDebug(lcSpeech).noquote() << "read by the screen reader:" << QString::fromStdString(text);
        return;
    }
    qCDebug(lcSpeech).noquote() << (interrupt ? "speak!" : "speak:") << QString::fromStdString(text);
    if (m_mode == TSpeechMode::disabled)
        return;
    Worker::Item item;
    item.text = text;
    item.interrupt = interrupt;
    // The own voice speaks through the mixer, whose output closes at rest.
    if (m_voiceStream && m_parts.engine)
        m_parts.engine->wakeOutput();
    m_worker->push(std::move(item));
}

void ScreenReader::SpeakLater(const std::string& text, bool interrupt, int delayMs, bool keep)
{
    if (m_delayer)
        m_delayer(text, interrupt, delayMs, keep);
    else
        Speak(text, interrupt);
}

bool ScreenReader::ReaderReadsScreen() const
{
    return m_worker->probe && m_worker->probe->readerRunning();
}

bool ScreenReader::waitIdle(int timeoutMs)
{
    std::unique_lock lock(m_worker->mutex);
    return m_worker->idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                   [this] { return m_worker->queue.empty() && !m_worker->busy; });
}

} // namespace qv
