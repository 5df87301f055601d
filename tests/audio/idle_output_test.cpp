// Quiet at rest: the output device closes when nothing plays and opens again
// for the next sound; the microphone is open only while a recording runs.
#include "audio/engine/mixer.h"
#include "audio/engine/sinks.h"
#include "audio_fixtures.h"
#include "disk_audio.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace qv::test {
namespace {

using namespace std::chrono_literals;
using audio::MixerCommand;

// A device that the test renders by hand; it counts its openings.
struct CountingSink : audio::AudioSink {
    // The number of start attempts, including attempts that fail because broken is set.
    std::atomic<int> starts{0};
    std::atomic<bool> running{false};
    std::atomic<bool> broken{false};
    bool start(audio::Mixer&) override
    {
        ++starts;
        if (broken)
            return false;
        running = true;
        return true;
    }
    void stop() override { running = false; }
};

// The mixer runs at 44100 Hz, and the sound is 4410 mono frames of 0.5, one tenth of a second.
// device points at the CountingSink that the idle sink owns, and the idle sink closes it after 50
// ms of nothing playing. SetUp attaches the sound and reports the posted command with false, while
// play() reports with true.
struct IdleOutput : ::testing::Test {
    audio::Mixer mixer{44100};
    audio::Pcm tenthOfASecond{std::vector<float>(4410, 0.5f), 1, 44100};
    CountingSink* device = nullptr;
    std::unique_ptr<audio::AudioSink> sink;

    void SetUp() override
    {
        auto inner = std::make_unique<CountingSink>();
        device = inner.get();
        sink = audio::makeIdleSink(std::move(inner), 50ms);
        MixerCommand attach;
        attach.op = MixerCommand::Op::Attach;
        attach.pcm = &tenthOfASecond;
        mixer.post(attach);
        sink->commandsPosted(false);
    }
    // Stops the idle sink at the end of each test.
    void TearDown() override { sink->stop(); }

    void play()
    {
        MixerCommand c;
        c.op = MixerCommand::Op::Play;
        c.restart = true;
        mixer.post(c);
        sink->commandsPosted(true);
    }
    // What the device thread does while open: renders the whole sound.
    void renderToTheEnd()
    {
        // 2 × 512 floats hold 512 stereo frames. Ten renders make 5120 frames, more than the 4410
        // in the sound, so it always ends; the loop stops early once the device closes.
        std::vector<float> out(2 * 512);
        for (int i = 0; i < 10 && device->running; ++i)
            mixer.render(out.data(), 512);
    }
};

TEST_F(IdleOutput, TheDeviceClosesAfterTheLastSoundAndOpensForTheNext)
{
    // The first start opens the device once. With nothing playing, it closes again after the idle
    // time.
    ASSERT_TRUE(sink->start(mixer));
    EXPECT_EQ(device->starts, 1) << "the first start learns that the device can be had";
    ASSERT_TRUE(waitUntil([&] { return !device->running; })) << "nothing plays: the device closes";

    play();
    ASSERT_TRUE(waitUntil([&] { return device->running.load(); })) << "a sound opens it again";
    EXPECT_EQ(device->starts, 2);
    // While the sound plays the device stays open, however long that takes.
    std::vector<float> out(2 * 64);
    // For 200 ms, well past the 50 ms idle time, Play is posted again without restart and only one
    // frame is rendered each round. The sound keeps playing, so the device must stay open.
    const auto until = std::chrono::steady_clock::now() + 200ms;
    while (std::chrono::steady_clock::now() < until) {
        MixerCommand c;
        c.op = MixerCommand::Op::Play; // from where it stands: it never ends here
        mixer.post(c);
        mixer.render(out.data(), 1);
        ASSERT_TRUE(device->running) << "closed under a playing sound";
        std::this_thread::sleep_for(5ms);
    }
    renderToTheEnd();
    ASSERT_TRUE(waitUntil([&] { return !device->running; })) << "the sound ended: the device closes";
    EXPECT_EQ(device->starts, 2);
}

// With the device closed, the sink must still take posted commands (processed() catches up with
// posted()) without opening the device, so starts stays at 1.
TEST_F(IdleOutput, CommandsPostedWhileClosedAreTakenWithoutOpening)
{
    ASSERT_TRUE(sink->start(mixer));
    ASSERT_TRUE(waitUntil([&] { return !device->running; }));
    MixerCommand volume;
    volume.op = MixerCommand::Op::Volume;
    volume.value = 0.5f;
    mixer.post(volume);
    sink->commandsPosted(false);
    ASSERT_TRUE(waitUntil([&] { return mixer.processed() == mixer.posted(); }))
        << "freed sounds are let go of at rest too";
    EXPECT_EQ(device->starts, 1);
}

// The default output: nothing is opened at start, the first sound opens it.
struct LazyIdleOutput : IdleOutput {
    // The spare sink that a lazy idle sink turns to when the device cannot start.
    CountingSink* fallback = nullptr;

    void SetUp() override
    {
        auto inner = std::make_unique<CountingSink>();
        auto spare = std::make_unique<CountingSink>();
        device = inner.get();
        fallback = spare.get();
        sink = audio::makeLazyIdleSink(std::move(inner), std::move(spare), 50ms);
        MixerCommand attach;
        attach.op = MixerCommand::Op::Attach;
        attach.pcm = &tenthOfASecond;
        mixer.post(attach);
        sink->commandsPosted(false);
    }
};

// Start leaves the device untouched. The first play opens it, it closes after the sound ends, and
// the fallback is never started.
TEST_F(LazyIdleOutput, TheFirstSoundOpensTheDevice)
{
    ASSERT_TRUE(sink->start(mixer));
    EXPECT_EQ(device->starts, 0) << "not tried at start";
    play();
    ASSERT_TRUE(waitUntil([&] { return device->running.load(); }));
    EXPECT_EQ(device->starts, 1);
    renderToTheEnd();
    ASSERT_TRUE(waitUntil([&] { return !device->running; }));
    EXPECT_EQ(fallback->starts, 0);
}

// With the device broken, start still succeeds because nothing is tried. The play tries the device
// once, then moves to the fallback, which closes after 5120 frames end the sound. Once the device
// works again, the next play goes back to it.
TEST_F(LazyIdleOutput, ASoundTheDeviceCannotPlayStillEnds)
{
    device->broken = true;
    ASSERT_TRUE(sink->start(mixer)) << "not tried at start";
    play();
    ASSERT_TRUE(waitUntil([&] { return fallback->running.load(); })) << "the fallback plays it";
    EXPECT_EQ(device->starts, 1);
    // The fallback renders like a device: the sound ends, then it closes.
    std::vector<float> out(2 * 512);
    for (int i = 0; i < 10; ++i)
        mixer.render(out.data(), 512);
    ASSERT_TRUE(waitUntil([&] { return !fallback->running; }));
    device->broken = false;
    play();
    ASSERT_TRUE(waitUntil([&] { return device->running.load(); })) << "the next sound tries the device again";
    renderToTheEnd();
}

// A start with the default devices that plays and records nothing does not
// start the sound system; asking about the microphone or playing does.
TEST(LeanStart, TheSoundSystemStartsWhenFirstNeeded)
{
    // DiskAudio points SDL at its disk driver with a prepared input file. Output reports ready
    // without starting the sound system, and asking for the record device starts it.
    DiskAudio disk;
    audio::AudioEngine& engine = disk.output->engine();
    EXPECT_TRUE(disk.output->AudioOutputReady());
    EXPECT_FALSE(engine.soundSystemStarted());
    ASSERT_TRUE(disk.output->RecordDeviceReady());
    EXPECT_TRUE(engine.soundSystemStarted());
    engine.prepareOutput(); // started already: nothing more
    EXPECT_TRUE(engine.soundSystemStarted());
}

TEST(LeanStart, TheFirstSoundReachesTheDefaultDevice)
{
    DiskAudio disk;
    audio::AudioEngine& engine = disk.output->engine();
    // 4410 frames at 44100 Hz make a tenth of a second of a constant 8000.
    const std::vector<std::byte> wav = audio::test::wavBytes(audio::test::constant(4410, 8000), 44100);
    const audio::Handle channel = engine.sampleGetChannel(engine.sampleLoadMemory(wav));
    ASSERT_NE(channel, 0u);
    EXPECT_FALSE(engine.soundSystemStarted());
    ASSERT_TRUE(engine.channelPlay(channel, true));
    ASSERT_TRUE(waitUntil([&] { return engine.channelIsActive(channel) == audio::ActiveState::Stopped; }))
        << "played on the device and ended";
    EXPECT_TRUE(engine.soundSystemStarted());
    // A non-empty out.raw shows the disk driver received the played audio.
    EXPECT_GT(std::filesystem::file_size(disk.dir / "out.raw"), 0u);
}

// Choosing the record device does not open capture. recordStart opens it, and freeing the
// recording stream closes it again.
TEST(Microphone, OpenOnlyWhileRecording)
{
    DiskAudio disk;
    audio::AudioEngine& engine = disk.output->engine();
    ASSERT_TRUE(disk.output->RecordDeviceReady());
    EXPECT_FALSE(engine.captureOpen()) << "a chosen device is not an open one";
    const audio::Handle recording =
        engine.recordStart(44100, 1, [](audio::Handle, const void*, std::size_t) { return true; });
    ASSERT_NE(recording, 0u);
    EXPECT_TRUE(engine.captureOpen());
    EXPECT_TRUE(engine.streamFree(recording));
    EXPECT_FALSE(engine.captureOpen());
}

} // namespace
} // namespace qv::test
