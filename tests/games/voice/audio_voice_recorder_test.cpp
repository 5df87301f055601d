// The application's recorder behind the chat's seam, on SDL's disk driver.
#include "audio/audio_recorder.h"
#include "audio/disk_audio.h"
#include "games/voice/voice_recorder.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace qv::test {
namespace {

TEST(AudioVoiceRecorder, HeaderFirstThenTheSamplesAndTheRecorderLeftAsItWas)
{
    DiskAudio disk;
    TAudioRecorder recorder(*disk.output);
    AudioVoiceRecorder a(recorder, *disk.output);
    AudioVoiceRecorder b(recorder, *disk.output);
    std::string got;
    const auto started = a.start([&](const char* p, std::size_t n) { got.append(p, n); });
    ASSERT_NE(started.number, 0u);
    EXPECT_EQ(got, VoiceWavHeader());
    EXPECT_EQ(b.start([](const char*, std::size_t) {}).refusal, RecordRefusal::Busy);
    EXPECT_TRUE(b.recording());
    EXPECT_FALSE(b.recording(started.number + 1));
    b.stop(started.number + 1); // not its recording
    EXPECT_TRUE(a.recording(started.number));

    ASSERT_TRUE(waitUntil([&] { return got.size() > 20000; }));
    a.stop(started.number);
    EXPECT_FALSE(recorder.IsRecording());
    const std::size_t atStop = got.size();
    EXPECT_EQ(got.substr(WavHeaderSize), disk.input.substr(0, atStop - WavHeaderSize));

    // The scripts' own recording afterwards goes to the recorder's buffer again.
    ASSERT_TRUE(recorder.Start());
    ASSERT_TRUE(waitUntil([&] {
        recorder.deliverPending();
        return recorder.Buffer().size() > 1000;
    }));
    ASSERT_TRUE(recorder.Stop());
    EXPECT_EQ(got.size(), atStop);
    a.stop(started.number); // a stale stop leaves the later recording's state alone
    EXPECT_GT(recorder.Buffer().size(), 1000u);
}

TEST(AudioVoiceRecorder, NoDeviceIsSaidAsSuch)
{
    AudioOutput output; // never opened
    TAudioRecorder recorder(output);
    AudioVoiceRecorder voice(recorder, output);
    EXPECT_EQ(voice.start([](const char*, std::size_t) {}).refusal, RecordRefusal::NoDevice);
}

} // namespace
} // namespace qv::test
