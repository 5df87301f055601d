// Speech: modes, the worker's FIFO and interrupts, delayed speech, numbers, and
// the real back ends (libspeechd against a fake daemon, espeak-ng).
#include "audio/screenreader.h"
#include "audio/speech/espeak_backend.h"
#include "audio/speech/speechd_backend.h"
#include "audio/talker.h"
#include "audio_fixtures.h"
#include "fake_speechd.h"
#include "support/scratch_dir.h"
#include "support/speech_fakes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace qv::test {
namespace {

// A back end that holds the worker on each text until the test lets go.
class Gate : public speech::SpeechBackend {
public:
    Gate(RecordingBackend& to, std::shared_future<void> open)
        : m_to(to)
        , m_open(std::move(open))
    { }
    void speak(const std::string& t) override
    {
        m_to.speak(t);
        m_open.wait();
    }
    void cancel() override { m_to.cancel(); }

private:
    RecordingBackend& m_to;
    std::shared_future<void> m_open;
};

// A reader found on the accessibility bus (with the desktop's flag off) and a
// speech-dispatcher that answers are both "a screen reader runs" for the
// screen-reader modes; only a reader keeps "auto" off our own voice.
TEST(ScreenReader, ModesChooseTheBackEnd)
{
    struct Case {
        int mode;
        bool readerRunning, serverAnswers;
        bool toReader, toOwn;
    };
    const Case cases[] = {
        {0, true, true, false, false},   {1, true, false, true, false},
        {1, false, false, false, false}, {1, false, true, true, false},
        {2, true, false, true, false},   {2, false, true, true, false},
        {2, false, false, false, false}, // "others" never falls back to our own voice
        {3, true, true, false, true},    // "sapi5" always prefers it
        {4, true, false, true, false},   {4, false, false, false, true},
        {4, false, true, false, true}, // a speech server without a reader: our own voice at once
    };
    for (const Case& c : cases) {
        Readers r(c.readerRunning, c.mode, c.serverAnswers);
        r.say("hello");
        EXPECT_EQ(r.reader.count() == 1, c.toReader) << c.mode << " " << c.readerRunning << c.serverAnswers;
        EXPECT_EQ(r.own.count() == 1, c.toOwn) << c.mode << " " << c.readerRunning << c.serverAnswers;
    }
}

// A screen reader's voice held inside its first text until the test opens the
// gate, so that what is queued behind it can be looked at.
struct GatedReader {
    GatedReader()
    {
        ScreenReaderParts parts;
        parts.makeReaderBackend = [this] { return std::make_unique<Gate>(rec, opened); };
        parts.probe = std::make_unique<FixedProbe>(true);
        sr = std::make_unique<ScreenReader>(std::move(parts));
        sr->SetSpeechMode(1);
    }
    // Speaks the first text and waits until the voice is inside it.
    void speakFirst(const std::string& text)
    {
        sr->Speak(text, false);
        while (rec.count() == 0)
            std::this_thread::yield();
    }
    RecordingBackend rec;
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::unique_ptr<ScreenReader> sr;
};

TEST(ScreenReader, InterruptEmptiesTheQueueAndCancels)
{
    GatedReader g;
    RecordingBackend& rec = g.rec;
    ScreenReader& sr = *g.sr;
    g.speakFirst("first");
    sr.Speak("second", false);
    sr.Speak("third", false);
    sr.Speak("  now  ", true);
    sr.Speak("", true); // an empty interrupting text only silences
    g.open.set_value();
    ASSERT_TRUE(sr.waitIdle());
    const std::vector<Event> expected{{Event::Speak, "first"}, {Event::Cancel, ""}};
    EXPECT_EQ(rec.events(), expected);

    sr.Speak("  after  ", true);
    sr.Speak("later", false);
    ASSERT_TRUE(sr.waitIdle());
    const std::vector<Event> more{{Event::Speak, "first"},
                                  {Event::Cancel, ""},
                                  {Event::Cancel, ""},
                                  {Event::Speak, "after"},
                                  {Event::Speak, "later"}};
    EXPECT_EQ(rec.events(), more);
}

// Moving the rate or volume slider while a text is spoken changes the voice of
// the back end that speaks: it is neither rebuilt nor silenced mid-sentence.
TEST(ScreenReader, AVoiceChangeKeepsTheBackEndAndItsSentence)
{
    struct Voiced : Forward {
        Voiced(RecordingBackend& to, std::vector<double>& rates)
            : Forward(to)
            , m_rates(rates)
        { }
        void setVoice(double, double rate) override { m_rates.push_back(rate); }
        std::vector<double>& m_rates;
    };
    RecordingBackend rec;
    std::vector<double> rates;
    int built = 0;
    ScreenReaderParts parts;
    parts.makeReaderBackend = [&] {
        ++built;
        return std::make_unique<Voiced>(rec, rates);
    };
    parts.probe = std::make_unique<FixedProbe>(true);
    ScreenReader sr(std::move(parts));
    SpeechSettings settings;
    settings.speechMode = 1;
    sr.applySettings(settings);
    sr.Speak("a long sentence", false);
    settings.rate = 1.5;
    sr.applySettings(settings);
    settings.volume = 0.25;
    sr.applySettings(settings);
    ASSERT_TRUE(sr.waitIdle());
    EXPECT_EQ(built, 1);
    EXPECT_EQ(rec.events(), (std::vector<Event>{{Event::Speak, "a long sentence"}}));
    ASSERT_FALSE(rates.empty());
    EXPECT_EQ(rates.back(), 1.5);

    settings.speechMode = 2; // a new mode does build anew
    sr.applySettings(settings);
    ASSERT_TRUE(sr.waitIdle());
    EXPECT_EQ(built, 2);
}

// A line (a move, "You play white") is not cut by a later interrupting echo
// while it is probably still being said: the echo follows it. Echoes cut
// echoes, and an empty interrupting text silences everything.
TEST(ScreenReader, LinesAreNotCutByLaterEchoes)
{
    struct Step {
        std::string text;
        bool interrupt;
        int msLater; // before this text
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Event> heard;
    } cases[] = {
        {"an echo right after a line",
         {{"You play white", false, 0}, {"Bob", true, 10}},
         {{Event::Speak, "You play white"}, {Event::Speak, "Bob"}}},
        {"an echo once the line was said",
         {{"You play white", false, 0}, {"Bob", true, 5000}},
         {{Event::Speak, "You play white"}, {Event::Cancel, ""}, {Event::Speak, "Bob"}}},
        {"an echo after an echo",
         {{"Column 3", true, 0}, {"Column 4", true, 10}},
         {{Event::Cancel, ""}, {Event::Speak, "Column 3"}, {Event::Cancel, ""}, {Event::Speak, "Column 4"}}},
        {"silence after a line",
         {{"Alice plays Nine Spades", false, 0}, {"", true, 10}},
         {{Event::Speak, "Alice plays Nine Spades"}, {Event::Cancel, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        RecordingBackend rec;
        ScreenReaderParts parts;
        parts.makeReaderBackend = [&rec] { return std::make_unique<Forward>(rec); };
        parts.probe = std::make_unique<FixedProbe>(true);
        parts.clock = &clock;
        ScreenReader sr(std::move(parts));
        sr.SetSpeechMode(1);
        for (const Step& step : c.steps) {
            clock.advance(std::chrono::milliseconds(step.msLater));
            sr.Speak(step.text, step.interrupt);
            ASSERT_TRUE(sr.waitIdle());
        }
        EXPECT_EQ(rec.events(), c.heard);
    }
}

// A line waiting in the queue is not dropped by an echo pushed behind it.
TEST(ScreenReader, AQueuedLineSurvivesAnEcho)
{
    GatedReader g;
    g.speakFirst("Alice joins");
    g.sr->Speak("You play white", false);
    g.sr->Speak("Game", true);
    g.open.set_value();
    ASSERT_TRUE(g.sr->waitIdle());
    EXPECT_EQ(
        g.rec.events(),
        (std::vector<Event>{{Event::Speak, "Alice joins"}, {Event::Speak, "You play white"}, {Event::Speak, "Game"}}));
}

TEST(ScreenReader, DelayedNextSpeechIsOneTextThatDoesNotInterrupt)
{
    Readers r(true);
    std::vector<std::tuple<std::string, bool, int>> delayed;
    r.sr->setDelayer([&](const std::string& t, bool i, int ms, bool) { delayed.emplace_back(t, i, ms); });
    r.sr->setDelayNextSpeech();
    r.say("focus", true);
    ASSERT_EQ(delayed.size(), 1u);
    EXPECT_EQ(delayed[0], std::make_tuple(std::string("focus"), false, 10));
    EXPECT_EQ(r.reader.count(), 0u);
    r.say("next", true); // immediate again
    EXPECT_EQ(delayed.size(), 1u);
    EXPECT_EQ(r.reader.events(), (std::vector<Event>{{Event::Cancel, ""}, {Event::Speak, "next"}}));
}

TEST(Talker, NumbersUseAPointAndModeZeroIsSilent)
{
    std::setlocale(LC_ALL, "de_DE.UTF-8"); // a comma locale, where one is installed
    Readers r(true);
    TSpeech speech(*r.sr);
    speech.FNum(1.25);
    speech.FNum(1.25, 0);
    speech.FNum(-0.5, 1);
    speech.INum(-42);
    speech.FNum(std::nan(""));
    r.sr->waitIdle();
    std::setlocale(LC_ALL, "C");
    std::vector<std::string> spoken;
    for (const auto& e : r.reader.events())
        spoken.push_back(e.text);
    EXPECT_EQ(spoken, (std::vector<std::string>{"1.25", "1", "-0.5", "-42", "0"}));

    r.sr->SetSpeechMode(0);
    speech.Text("quiet", true);
    r.sr->waitIdle();
    EXPECT_EQ(r.reader.count(), 5u);
}

TEST(SpeechDispatcher, SendsTheExactCommandsAndReconnects)
{
    const ScratchDir scratch;
    const auto& dir = scratch.path();
    audio::test::FakeSpeechd daemon(dir / "speechd.sock");
    auto backend = speech::makeSpeechdBackend(daemon.path());
    backend->speak("Hello 1.5");
    ASSERT_TRUE(daemon.waitForLine("Hello 1.5"));
    backend->cancel();
    ASSERT_TRUE(daemon.waitForLine("CANCEL SELF"));
    const auto lines = daemon.lines();
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0].rfind("SET SELF CLIENT_NAME ", 0), 0u);
    EXPECT_NE(lines[0].find(":qv:main"), std::string::npos);
    const std::vector<std::string> tail(lines.end() - 5, lines.end());
    const std::vector<std::string> expected{"SET SELF PRIORITY MESSAGE", "speak", "Hello 1.5", ".", "CANCEL SELF"};
    EXPECT_EQ(tail, expected);

    // The daemon goes away after a message: the next text opens a new connection.
    daemon.dropAfterNextMessage();
    backend->speak("one");
    ASSERT_TRUE(daemon.waitForLine("one"));
    backend->speak("two");
    EXPECT_TRUE(daemon.waitForLine("two"));
    EXPECT_EQ(daemon.connections(), 2);
}

// The reader speaks at its own loudness: our voice volume setting is not sent.
TEST(SpeechDispatcher, KeepsTheReadersOwnVolume)
{
    const ScratchDir scratch;
    const auto& dir = scratch.path();
    audio::test::FakeSpeechd daemon(dir / "speechd.sock");
    auto backend = speech::makeSpeechdBackend(daemon.path());
    backend->setVoice(0.2, 1.0);
    backend->speak("Quiet?");
    ASSERT_TRUE(daemon.waitForLine("Quiet?"));
    for (const std::string& line : daemon.lines())
        EXPECT_EQ(line.find("VOLUME"), std::string::npos) << line;
}

// Without a daemon texts are dropped quietly; a daemon that starts later is
// found on the first text two seconds after the last try, not on every text.
TEST(SpeechDispatcher, NoDaemonIsSilentAndFoundWhenItStarts)
{
    const ScratchDir scratch;
    const auto socket = scratch.path() / "speechd.sock";
    ManualClock clock;
    auto backend = speech::makeSpeechdBackend(socket.string(), clock);
    backend->speak("nobody listens");
    backend->cancel();

    audio::test::FakeSpeechd daemon(socket);
    backend->speak("too soon");
    clock.advance(std::chrono::seconds(2));
    backend->speak("heard");
    ASSERT_TRUE(daemon.waitForLine("heard"));
    for (const std::string& line : daemon.lines())
        EXPECT_NE(line, "too soon");
}

// A private speech-dispatcher whose output module says each text in a second
// and a half, and writes it to "started" as it begins and to "finished" only
// when it was said to its end (a cancel kills the command before that).
class RealSpeechd {
public:
    explicit RealSpeechd(const std::filesystem::path& dir)
        : m_dir(dir)
    {
        std::filesystem::create_directories(dir / "conf" / "modules");
        std::ofstream(dir / "conf" / "speechd.conf")
            << "LogLevel 3\nLogDir \"" << dir.string() << "\"\nDefaultModule generic\n"
            << "AddModule \"generic\" \"sd_generic\" \"generic.conf\"\nDefaultLanguage \"en\"\n"
            << "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n";
        std::ofstream(dir / "conf" / "modules" / "generic.conf")
            << "GenericExecuteSynth \"t=\\'$DATA\\'; printf '%s\\\\n' \\\"$t\\\" >> " << (dir / "started").string()
            << "; sleep 1.5; printf '%s\\\\n' \\\"$t\\\" >> " << (dir / "finished").string() << "\"\n"
            << "GenericMaxChunkLength 100000\nAddVoice \"en\" \"MALE1\" \"default\"\n"
            << "GenericLanguage \"en\" \"en\" \"utf-8\"\n";
        const std::string conf = (dir / "conf").string();
        const std::string pidFile = (dir / "pid").string();
        const std::string out = (dir / "out").string();
        m_pid = ::fork();
        if (m_pid == 0) {
            const int log = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
            ::execlp("speech-dispatcher", "speech-dispatcher", "-s", "-t", "0", "-C", conf.c_str(), "-S",
                     socket().c_str(), "-P", pidFile.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~RealSpeechd()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    std::string socket() const { return (m_dir / "sock").string(); }
    // Whether the daemon listens, within ten seconds (false: it did not start).
    bool listens() const
    {
        return waitFor([this] { return std::filesystem::exists(socket()); });
    }
    std::vector<std::string> started() const { return lines("started"); }
    std::vector<std::string> finished() const { return lines("finished"); }

    // A ceiling for a slow machine, not a pace: each wait ends as its event comes.
    template <typename Condition>
    static bool waitFor(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    std::vector<std::string> lines(const char* name) const
    {
        std::vector<std::string> out;
        std::ifstream in(m_dir / name);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }

    std::filesystem::path m_dir;
    pid_t m_pid = -1;
};

// The screen reader (another client of the daemon, at Orca's priority) reads
// the control that took the focus; our interrupting text at that moment
// follows the reader's, which is said to its end.
TEST(SpeechDispatcher, OurInterruptingTextLeavesTheReadersSpeech)
{
    if (std::system("command -v speech-dispatcher > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "speech-dispatcher is not installed";
    const ScratchDir scratch;
    RealSpeechd daemon(scratch.path());
    ASSERT_TRUE(daemon.listens());
    auto reader = speech::makeSpeechdBackend(daemon.socket());
    auto ours = speech::makeSpeechdBackend(daemon.socket());

    ours->speak("Connecting");
    ASSERT_TRUE(RealSpeechd::waitFor([&] { return daemon.finished().size() == 1; }));
    reader->speak("Password password text");
    ASSERT_TRUE(RealSpeechd::waitFor([&] { return daemon.started().size() == 2; }));
    ours->cancel();
    ours->speak("Signing in was cancelled");
    RealSpeechd::waitFor([&] { return daemon.finished().size() == 3; });
    EXPECT_EQ(daemon.finished(),
              (std::vector<std::string>{"Connecting", "Password password text", "Signing in was cancelled"}));
}

TEST(Espeak, SynthesisesAudibleSamples)
{
    auto ring = std::make_shared<audio::StreamRing>(1, speech::EspeakRate, 1 << 18);
    auto backend = speech::makeEspeakBackend(ring, std::make_shared<std::atomic<bool>>(false));
    ASSERT_NE(backend, nullptr);
    backend->speak("Hello world");
    const std::size_t frames = ring->available();
    EXPECT_GT(frames, static_cast<std::size_t>(speech::EspeakRate / 4));
    float peak = 0;
    float sample;
    while (ring->readFrame(&sample))
        peak = std::max(peak, std::abs(sample));
    EXPECT_GT(peak, 0.05f);
    // Cancelling drops what was not played yet.
    backend->speak("Another sentence");
    backend->cancel();
    EXPECT_EQ(ring->available(), 0u);
}

TEST(Espeak, OwnVoiceReachesTheMixer)
{
    audio::test::ManualEngine m;
    ScreenReaderParts parts;
    parts.engine = m.engine.get();
    parts.probe = std::make_unique<FixedProbe>(false);
    ScreenReader sr(std::move(parts));
    sr.SetSpeechMode(3);
    sr.Speak("Testing", true);
    ASSERT_TRUE(sr.waitIdle());
    float peak = 0;
    for (int i = 0; i < 40; ++i) {
        for (float s : m.pull(1024))
            peak = std::max(peak, std::abs(s));
    }
    EXPECT_GT(peak, 0.05f);
}

// The voice volume is the user's setting once: half the setting is half the
// amplitude (not a quarter, as when the synthesiser and the channel both apply it).
TEST(Espeak, TheVolumeSettingIsAppliedOnce)
{
    const auto peakAt = [](double volume) {
        audio::test::ManualEngine m;
        ScreenReaderParts parts;
        parts.engine = m.engine.get();
        parts.probe = std::make_unique<FixedProbe>(false);
        ScreenReader sr(std::move(parts));
        SpeechSettings settings;
        settings.speechMode = 3;
        settings.volume = volume;
        sr.applySettings(settings);
        sr.Speak("Testing", true);
        EXPECT_TRUE(sr.waitIdle());
        float peak = 0;
        for (int i = 0; i < 40; ++i) {
            for (float s : m.pull(1024))
                peak = std::max(peak, std::abs(s));
        }
        return peak;
    };
    const float full = peakAt(1.0);
    ASSERT_GT(full, 0.05f);
    EXPECT_NEAR(peakAt(0.5) / full, 0.5f, 0.05f);
}

} // namespace
} // namespace qv::test
