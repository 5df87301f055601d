// The engine over a manual sink: the mixer pulled frame by frame.
#include "audio_fixtures.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include "audio/engine/ogg_check.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace qv::audio::test {
namespace {

// The float that a 16-bit sample of 16384 becomes when the mixer scales it by 32768, that is 0.5.
constexpr float Half = 16384.0f / 32768.0f;

// The two handles a loaded sound needs; a handle of 0 means the engine refused the load.
struct Loaded {
    Handle sample = 0;
    Handle channel = 0;
};

// Wraps the samples in WAV bytes at the given rate, loads them from memory and asks for a playing
// channel. When the load fails, the sample handle is 0 and the tests expect the channel to be 0 as
// well.
Loaded load(AudioEngine& e, const std::vector<std::int16_t>& samples, int rate = 44100)
{
    const auto bytes = wavBytes(samples, rate);
    Loaded l;
    l.sample = e.sampleLoadMemory(bytes);
    l.channel = e.sampleGetChannel(l.sample);
    return l;
}

TEST(Mixer, VolumeAndBalancePan)
{
    struct Case {
        float volume, pan, left, right;
    };
    const Case cases[] = {
        {1, 0, Half, Half},
        {0.5f, 0, Half / 2, Half / 2},
        {1, -1, Half, 0},
        {1, 1, 0, Half},
        {1, 0.5f, Half / 2, Half},
        {1, -0.25f, Half, Half * 0.75f},
        {0.001f, 0, Half * 0.001f, Half * 0.001f}, // the quietest volume stays audible
    };
    for (const Case& c : cases) {
        // A fresh engine for each case, so no channel from an earlier case adds to the mix.
        ManualEngine m;
        auto l = load(*m.engine, constant(1000, 16384));
        ASSERT_NE(l.channel, 0u);
        m.engine->channelSetAttribute(l.channel, Attribute::Volume, c.volume);
        m.engine->channelSetAttribute(l.channel, Attribute::Pan, c.pan);
        m.engine->channelPlay(l.channel, true);
        // The output is interleaved left/right, so indices 2 and 3 are the second frame.
        const auto out = m.pull(4);
        EXPECT_FLOAT_EQ(out[2], c.left) << c.volume << " " << c.pan;
        EXPECT_FLOAT_EQ(out[3], c.right) << c.volume << " " << c.pan;
    }
}

// ramp(1000, 16) makes sample i worth i × 16, so source position p should read p × 16 / 32768. At
// 22050 Hz against a 44100 Hz sound, frame 3 reads position 1.5, which interpolates to 24 / 32768.
TEST(Mixer, RateIsAnAbsoluteFrequencyWithInterpolation)
{
    ManualEngine m;
    auto l = load(*m.engine, ramp(1000, 16));
    m.engine->channelSetAttribute(l.channel, Attribute::Freq, 22050); // half speed
    m.engine->channelPlay(l.channel, true);
    const auto out = m.pull(8);
    // Output frame k reads source position k / 2, between two ramp samples.
    for (int k = 0; k < 8; ++k)
        EXPECT_NEAR(out[2 * k], k / 2.0f * 16 / 32768.0f, 1e-6) << k;
    // The attribute reads back as the absolute frequency in Hz, not as a ratio.
    EXPECT_EQ(m.engine->channelGetAttribute(l.channel, Attribute::Freq), 22050.0f);

    // Changing the rate while playing takes effect at once: double speed now.
    m.engine->channelSetAttribute(l.channel, Attribute::Freq, 88200);
    // Eight frames at half speed left the position at 4. At 88200 Hz the next two frames read
    // positions 4 and 6.
    const auto fast = m.pull(2);
    EXPECT_NEAR(fast[0], 4.0f * 16 / 32768.0f, 1e-6);
    EXPECT_NEAR(fast[2], 6.0f * 16 / 32768.0f, 1e-6);
    // A negative frequency is refused; the call returns false.
    EXPECT_FALSE(m.engine->channelSetAttribute(l.channel, Attribute::Freq, -5));
}

TEST(Mixer, PauseResumeRestartAndStop)
{
    ManualEngine m;
    auto& e = *m.engine;
    auto l = load(e, ramp(1000, 8));
    // ramp(1000, 8) makes sample i worth i × 8, and this turns a source index into the expected
    // mixer output.
    const auto value = [](int sampleIndex) { return sampleIndex * 8 / 32768.0f; };
    e.channelPlay(l.channel, true);
    // One hundred frames at the sound's own rate move the position to sample 100.
    m.pull(100);
    e.channelPause(l.channel);
    EXPECT_EQ(e.channelIsActive(l.channel), ActiveState::Paused);
    EXPECT_FLOAT_EQ(m.pull(10)[0], 0.0f); // a paused channel is silent
    e.channelPlay(l.channel, false);      // resume where it stood
    // Resuming without restart continues at sample 100, where the pause left it.
    EXPECT_FLOAT_EQ(m.pull(1)[0], value(100));
    e.channelPlay(l.channel, true); // restart from the beginning
    // Frame 1 is checked rather than frame 0 because sample 0 is worth 0 and could not be told
    // apart from silence.
    EXPECT_FLOAT_EQ(m.pull(2)[2], value(1));
    e.channelStop(l.channel);
    EXPECT_EQ(e.channelIsActive(l.channel), ActiveState::Stopped);
    e.channelPlay(l.channel, false); // a stopped channel starts from the beginning
    // After a stop, play without restart still begins at sample 0.
    EXPECT_FLOAT_EQ(m.pull(2)[2], value(1));
}

// With 1000 frames in the sound and 999 pulled, exactly one frame is left to play.
TEST(Mixer, EndOfSoundStopsTheChannel)
{
    ManualEngine m;
    auto& e = *m.engine;
    auto l = load(e, constant(1000, 16384));
    e.channelPlay(l.channel, true);
    m.pull(999);
    EXPECT_EQ(e.channelIsActive(l.channel), ActiveState::Playing);
    // tail[0] is frame 999, the last one in the sound, and tail[2] is the first frame past the
    // end.
    const auto tail = m.pull(4);
    EXPECT_FLOAT_EQ(tail[0], Half); // the last frame
    EXPECT_FLOAT_EQ(tail[2], 0.0f); // then silence
    EXPECT_EQ(e.channelIsActive(l.channel), ActiveState::Stopped);
    // Playing again without restart starts over, as the sound had ended.
    e.channelPlay(l.channel, false);
    EXPECT_EQ(e.channelIsActive(l.channel), ActiveState::Playing);
    EXPECT_FLOAT_EQ(m.pull(1)[0], Half);
}

// Two signals of 0.5 sum to exactly 1.0. A third would make 1.5, which the mix clips to 1.0.
TEST(Mixer, ChannelsAddUpAndClip)
{
    ManualEngine m;
    auto a = load(*m.engine, constant(100, 16384));
    auto b = load(*m.engine, constant(100, 16384));
    auto c = load(*m.engine, constant(100, 16384));
    m.engine->channelPlay(a.channel, true);
    m.engine->channelPlay(b.channel, true);
    EXPECT_FLOAT_EQ(m.pull(1)[0], 2 * Half);
    m.engine->channelPlay(c.channel, true);
    EXPECT_FLOAT_EQ(m.pull(1)[0], 1.0f);
}

// Freeing a sample and loading another must give handles with new values, so a freed handle never
// reaches the new sound. Every call made with the stale handles fails: play and free return false,
// the channel lookup gives 0 and the state reads Stopped.
TEST(Handles, StaleHandlesFailSafely)
{
    ManualEngine m;
    auto& e = *m.engine;
    auto first = load(e, constant(100, 100));
    ASSERT_TRUE(e.sampleFree(first.sample));
    auto second = load(e, constant(100, 100)); // may reuse the slots
    EXPECT_NE(first.sample, second.sample);
    EXPECT_NE(first.channel, second.channel);
    EXPECT_FALSE(e.channelPlay(first.channel, true));
    EXPECT_FALSE(e.sampleFree(first.sample));
    EXPECT_EQ(e.sampleGetChannel(first.sample), 0u);
    EXPECT_EQ(e.channelIsActive(first.channel), ActiveState::Stopped);
    // A handle of another kind is refused too.
    EXPECT_FALSE(e.channelPlay(second.sample, true));
    EXPECT_FALSE(e.streamFree(second.channel));
    EXPECT_TRUE(e.channelPlay(second.channel, true));
}

// free() makes existing handles stale, loads then return 0 and device() reads −1. Loading works
// again only after a new init.
TEST(Engine, NothingLoadsBeforeInitOrAfterFree)
{
    ManualEngine m;
    auto l = load(*m.engine, constant(100, 100));
    m.engine->free();
    EXPECT_FALSE(m.engine->channelPlay(l.channel, true));
    EXPECT_EQ(load(*m.engine, constant(100, 100)).sample, 0u);
    EXPECT_EQ(m.engine->device(), -1);
    ASSERT_TRUE(m.engine->init(-1));
    EXPECT_NE(load(*m.engine, constant(100, 100)).channel, 0u);
}

// QV_SOURCE_DIR must name the source tree. The committed click decodes to more than 100 frames,
// while a missing file and 100 identical junk bytes both fail.
TEST(Engine, DecodesTheCommittedSounds)
{
    const char* source = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    Pcm pcm;
    ASSERT_TRUE(decodeFile(std::string(source) + "/resources/sounds/click.ogg", pcm));
    EXPECT_GT(pcm.frames(), 100u);
    EXPECT_FALSE(decodeFile(std::string(source) + "/resources/sounds/missing.ogg", pcm));
    const std::vector<std::byte> junk(100, std::byte{0x41});
    EXPECT_FALSE(decodeMemory(junk, pcm));
}

TEST(Engine, DamagedOggVorbisFailsWithoutLeaking)
{
    // Under the leak checker, each refused start of a sound used to lose the
    // decoder's set-up; the test binary then fails at exit.
    const char* source = std::getenv("QV_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string path = std::string(source) + "/resources/sounds/click.ogg";
    std::ifstream in(path, std::ios::binary);
    const std::string whole{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The cuts go up to 3000 and the garbling writes up to byte cut + 39 = 3039, so the file must
    // be longer than that.
    ASSERT_GT(whole.size(), 3100u);
    const auto bytesOf = [](std::string_view text) {
        return std::vector<std::byte>(reinterpret_cast<const std::byte*>(text.data()),
                                      reinterpret_cast<const std::byte*>(text.data() + text.size()));
    };
    // Feeds the text to the header check through a read callback. Each call copies min(count,
    // bytes left) and advances at, so a call at the end returns 0.
    const auto check = [](std::string_view text) {
        std::size_t at = 0;
        return checkOggVorbisHeaders([&](void* buffer, std::size_t count) {
            const std::size_t n = std::min(count, text.size() - at);
            std::memcpy(buffer, text.data() + at, n);
            at += n;
            return n;
        });
    };
    EXPECT_EQ(check(whole), OggCheck::HeadersRead);
    // A header of another format is reported as NotOggVorbis, not as Damaged.
    EXPECT_EQ(check("RIFF....WAVE"), OggCheck::NotOggVorbis);

    const std::string scratch = ::testing::TempDir() + "qv-damaged.ogg";
    Pcm pcm;
    // Each cut keeps only the first cut bytes. The header check must report Damaged, and decoding
    // from memory and from a file must both fail.
    for (std::size_t cut : {30u, 60u, 100u, 400u, 1000u, 3000u}) {
        std::string damaged = whole.substr(0, cut);
        EXPECT_EQ(check(damaged), OggCheck::Damaged) << cut;
        EXPECT_FALSE(decodeMemory(bytesOf(damaged), pcm)) << cut;
        std::ofstream(scratch, std::ios::binary) << damaged;
        EXPECT_FALSE(decodeFile(scratch, pcm)) << cut;
        // The same bytes garbled in place instead of cut off.
        damaged = whole;
        // Forty bytes starting at cut are XORed with 0x5A, which changes their content while the
        // length stays the same.
        for (std::size_t i = cut; i < cut + 40; ++i)
            damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
        EXPECT_FALSE(decodeMemory(bytesOf(damaged), pcm)) << cut;
    }
    // Removes the scratch file that the loop rewrote on each pass.
    std::remove(scratch.c_str());
}

// Index 0 is always the "No sound" entry, even on an engine that was never initialised. Indices
// below 0 or past the list give no value.
TEST(Engine, DeviceListStartsWithNoSound)
{
    AudioEngine e;
    EXPECT_EQ(e.deviceName(0), "No sound");
    EXPECT_FALSE(e.deviceName(-1).has_value());
    EXPECT_FALSE(e.deviceName(1000).has_value());
}

} // namespace
} // namespace qv::audio::test

namespace qv::audio::test {
namespace {

// Device 0 is the "No sound" device. 2205 frames at 44100 Hz last 50 ms, and the channel must
// still reach Stopped, so playback time passes even without a real device.
TEST(Engine, TheNoSoundDeviceStillEndsSounds)
{
    AudioEngine e;
    ASSERT_TRUE(e.init(0));
    const auto bytes = wavBytes(constant(2205, 100), 44100); // 50 ms
    const Handle channel = e.sampleGetChannel(e.sampleLoadMemory(bytes));
    ASSERT_TRUE(e.channelPlay(channel, true));
    EXPECT_TRUE(qv::test::waitUntil([&] { return e.channelIsActive(channel) == ActiveState::Stopped; }));
}

} // namespace
} // namespace qv::audio::test
