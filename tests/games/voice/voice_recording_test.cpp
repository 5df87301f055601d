// Recording a voice message at a table: chunks cut on the recorder's thread,
// sent in order with the last one after every other; presses, push-to-talk and
// the time limits; the one recorder shared by every table.
#include "voice_fakes.h"

#include "audio/audio_fixtures.h"
#include "games/voice/voice_chunks.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::test {
namespace {

using namespace std::chrono_literals;

// Bytes that do not compress away, so a chunk's size shows where it was cut.
std::string noise(std::size_t n)
{
    std::string s(n, '\0');
    std::uint32_t x = 12345;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

struct VoiceWorld {
    ManualClock clock;
    ThreadRecorder recorder;
    audio::test::ManualEngine audio;
    ChatLog log;
    std::unique_ptr<VoiceMessages> voice = make();

    std::unique_ptr<VoiceMessages> make()
    {
        return std::make_unique<VoiceMessages>(recorder, *audio.engine, VoiceHosts{"example.net", {}}, clock, log.hooks());
    }
    VoicePress press(VoiceMessages& v, std::uint32_t id = 7, std::string recipient = "*")
    {
        return v.startOrStop(true, [=] { return VoiceAddress{id, recipient, 1700000000}; });
    }
    VoicePress press() { return press(*voice); }
};

// The message the chunks carry, checked chunk by chunk.
std::string reassemble(const std::vector<std::vector<std::string>>& sent)
{
    std::string bytes;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const auto& p = sent[i];
        EXPECT_EQ(p.size(), 6u);
        EXPECT_EQ(p[1], std::to_string(i)) << "chunks leave in their order";
        EXPECT_EQ(p[2], i + 1 == sent.size() ? "1" : "0") << "only the last chunk is marked, and it comes last";
        const std::string chunk = DecodeVoiceChunk(p[5]);
        if (i + 1 < sent.size()) {
            EXPECT_GT(chunk.size(), VoiceChunkBytes);
        }
        bytes += chunk;
    }
    return bytes;
}

TEST(VoiceRecording, ARecordingLeavesInOrderedChunksWithTheLastAfterTheOthers)
{
    VoiceWorld w;
    w.recorder.samples = noise(600000);
    w.recorder.block = 777;
    ASSERT_EQ(w.press(*w.voice, 42, "9#bob"), VoicePress::Started);
    EXPECT_TRUE(w.voice->timerActive());
    // Some chunks go out while the recorder still delivers; the stop comes in
    // the middle of it, with chunks cut on its thread still on their way.
    ASSERT_TRUE(waitUntil([&] { return !w.log.sent.empty(); }));
    w.clock.advance(2s);
    ASSERT_EQ(w.press(), VoicePress::Stopped);
    const std::size_t atStop = w.log.sent.size();
    waitUntil([] { return false; }, 50ms); // a late hand-over from the recorder's thread sends nothing more
    ASSERT_EQ(w.log.sent.size(), atStop);
    ASSERT_GE(w.log.sent.size(), 2u);

    const std::string bytes = reassemble(w.log.sent);
    ASSERT_GE(bytes.size(), WavHeaderSize);
    EXPECT_EQ(bytes.substr(0, WavHeaderSize), VoiceWavHeader());
    EXPECT_EQ(bytes.substr(WavHeaderSize), w.recorder.samples.substr(0, bytes.size() - WavHeaderSize));
    for (const auto& p : w.log.sent) {
        EXPECT_EQ(p[0], "42");
        EXPECT_EQ(p[3], "9#bob");
        EXPECT_EQ(p[4], "1700000000");
    }
    const std::vector<std::string> chat{"caption:_app_stop", "sound:record_start.ogg", "caption:_app_voice",
                                        "sound:record_stop.ogg"};
    EXPECT_EQ(w.log.events, chat);
    EXPECT_FALSE(w.voice->timerActive());
}

TEST(VoiceRecording, ShortAndExactSizeRecordingsLeaveAsOneLastChunk)
{
    for (const std::size_t samples : {std::size_t{1000}, VoiceChunkBytes - WavHeaderSize}) {
        VoiceWorld w;
        w.recorder.samples = noise(samples);
        ASSERT_EQ(w.press(), VoicePress::Started);
        ASSERT_TRUE(waitUntil([&] { return w.recorder.delivered(); }));
        waitUntil([] { return false; }, 30ms);
        EXPECT_TRUE(w.log.sent.empty()) << "exactly 64 KB is not yet a chunk";
        w.clock.advance(500ms);
        ASSERT_EQ(w.press(), VoicePress::Stopped);
        ASSERT_EQ(w.log.sent.size(), 1u);
        EXPECT_EQ(w.log.sent[0][1], "0");
        EXPECT_EQ(w.log.sent[0][2], "1");
        EXPECT_EQ(DecodeVoiceChunk(w.log.sent[0][5]), VoiceWavHeader() + w.recorder.samples);
    }
}

TEST(VoiceRecording, APressWithinASecondOfTheStartIsADoublePress)
{
    VoiceWorld w;
    ASSERT_EQ(w.press(), VoicePress::Started);
    w.clock.advance(500ms);
    ASSERT_EQ(w.press(), VoicePress::Stopped);
    w.clock.advance(400ms);
    EXPECT_EQ(w.press(), VoicePress::Ignored); // 0.9 s after the start
    w.clock.advance(900ms);
    EXPECT_EQ(w.press(), VoicePress::Ignored); // the ignored press moved the start
    w.clock.advance(1100ms);
    EXPECT_EQ(w.press(), VoicePress::Started);
    EXPECT_FALSE(w.voice->startOrStop(false, {}) == VoicePress::Started);
}

// Ticks every 100 ms with Ctrl held as `ctrl` says; when the recording stopped.
std::chrono::milliseconds stoppedAfter(const std::function<bool(std::chrono::milliseconds)>& ctrl)
{
    VoiceWorld w;
    EXPECT_EQ(w.press(), VoicePress::Started);
    std::chrono::milliseconds t{0};
    while (w.voice->recording() && t < 40s) {
        t += 100ms;
        w.clock.advance(100ms);
        w.log.ctrl = ctrl(t);
        w.voice->tick();
    }
    return t;
}

TEST(VoiceRecording, PushToTalkAndTheTimeLimits)
{
    struct Case {
        const char* name;
        std::function<bool(std::chrono::milliseconds)> ctrl;
        std::chrono::milliseconds stop;
    };
    const Case cases[] = {
        {"without Ctrl: past 10 s", [](auto) { return false; }, 10100ms},
        {"Ctrl held from the second second: past 30 s", [](auto t) { return t >= 1s; }, 30100ms},
        {"Ctrl released at 5 s: at once", [](auto t) { return t >= 1s && t < 5s; }, 5000ms},
        {"Ctrl let go within the first second: no push-to-talk", [](auto t) { return t < 800ms; }, 10100ms},
    };
    for (const Case& c : cases)
        EXPECT_EQ(stoppedAfter(c.ctrl), c.stop) << c.name;
}

TEST(VoiceRecording, OneRecorderForEveryTable)
{
    VoiceWorld w;
    auto other = w.make();
    ASSERT_EQ(w.press(), VoicePress::Started);
    w.log.events.clear();
    EXPECT_EQ(w.press(*other), VoicePress::Ignored);
    other->stopRecording(); // not its recording
    EXPECT_TRUE(w.voice->recording());
    EXPECT_TRUE(w.log.events.empty());
    w.clock.advance(2s);
    w.voice->stopRecording();
    EXPECT_EQ(w.press(*other), VoicePress::Started);
}

TEST(VoiceRecording, ARecorderThatDoesNotStartGivesTheButtonBackAndSaysWhy)
{
    for (const auto& [refusal, said] :
         {std::pair{RecordRefusal::NoDevice, "say:text of _app_record_no_device"},
          std::pair{RecordRefusal::DeviceFailed, "say:The recording device did not start."}}) {
        VoiceWorld w;
        w.recorder.refusal = refusal;
        if (refusal == RecordRefusal::DeviceFailed)
            w.log.untranslated = true; // a language without the line: the English one
        EXPECT_EQ(w.press(), VoicePress::Refused);
        const std::vector<std::string> chat{"caption:_app_stop", "sound:record_start.ogg", "caption:_app_voice",
                                            "sound:error.ogg", said};
        EXPECT_EQ(w.log.events, chat);
        EXPECT_FALSE(w.voice->recording());
        EXPECT_FALSE(w.voice->timerActive());
        EXPECT_TRUE(w.log.sent.empty());
        // The next press tries again, it is no stop.
        w.recorder.refusal = RecordRefusal::None;
        w.clock.advance(2s);
        EXPECT_EQ(w.press(), VoicePress::Started);
    }
}

TEST(VoiceRecording, ARecordingThatEndedUnderTheChatIsFinishedOnTheNextTick)
{
    VoiceWorld w;
    w.recorder.samples = noise(3000);
    ASSERT_EQ(w.press(), VoicePress::Started);
    ASSERT_TRUE(waitUntil([&] { return w.recorder.delivered(); }));
    w.recorder.endByItself();
    w.clock.advance(100ms);
    w.voice->tick();
    EXPECT_FALSE(w.voice->recording());
    ASSERT_EQ(w.log.sent.size(), 1u);
    EXPECT_EQ(w.log.sent[0][2], "1");
    EXPECT_EQ(w.log.events.back(), "sound:record_stop.ogg");
}

} // namespace
} // namespace qv::test
