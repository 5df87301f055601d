// Voice recording through SDL's disk driver: capture reads a file of our own,
// output writes one.
#include "audio/audio_output.h"
#include "audio/audio_recorder.h"
#include "audio_fixtures.h"
#include "disk_audio.h"
#include "support/scratch_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace qv::test {
namespace {

using namespace std::chrono_literals;

std::uint32_t le32(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
    return v;
}

TEST(Recorder, HeaderIsTheExactVoiceWavHeader)
{
    const std::string h = VoiceWavHeader();
    ASSERT_EQ(h.size(), 44u);
    EXPECT_EQ(h.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(h, 4), 0u);
    EXPECT_EQ(h.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(h, 16), 16u);
    EXPECT_EQ(le32(h, 20), 1u | (1u << 16)); // PCM, mono
    EXPECT_EQ(le32(h, 24), 44100u);
    EXPECT_EQ(le32(h, 28), 88200u);
    EXPECT_EQ(le32(h, 32), 2u | (16u << 16)); // block align 2, 16 bits
    EXPECT_EQ(h.substr(36, 4), "data");
    EXPECT_EQ(le32(h, 40), 0u);
}

TEST(Recorder, OneSecondIs88200BytesWithACompletedHeader)
{
    DiskAudio disk;
    ASSERT_TRUE(disk.output->RecordDeviceReady());
    TAudioRecorder recorder(*disk.output);
    recorder.SetMaxSeconds(1); // the cap stops it after exactly one second
    bool capped = false;
    recorder.SetOnCapped([&] { capped = true; });
    ASSERT_TRUE(recorder.Start());
    EXPECT_FALSE(recorder.Start()); // one recording at a time
    ASSERT_TRUE(waitUntil([&] {
        recorder.deliverPending();
        return capped;
    }));
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_FALSE(recorder.Stop()); // already stopped by the cap

    const std::string& wav = recorder.Buffer();
    ASSERT_EQ(wav.size(), 44u + 88200u);
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(le32(wav, 40), 88200u);
    EXPECT_EQ(wav.substr(44), disk.input.substr(0, 88200)); // every byte, in order

    // The recording plays back from the own buffer.
    EXPECT_TRUE(recorder.Play());
}

TEST(Recorder, MainThreadChunksKeepTheirOrderThroughStop)
{
    DiskAudio disk;
    TAudioRecorder recorder(*disk.output);
    std::string target = "old contents";
    std::string received;
    recorder.SetOnMainData([&](const char* p, std::size_t n) { received.append(p, n); });
    ASSERT_TRUE(recorder.Start(&target));
    ASSERT_TRUE(waitUntil([&] {
        recorder.deliverPending();
        return received.size() > 20000;
    }));
    ASSERT_TRUE(recorder.Stop(&target));
    // The last chunk arrived before Stop returned; nothing comes after it.
    const std::size_t atStop = received.size();
    recorder.deliverPending();
    EXPECT_EQ(received.size(), atStop);
    EXPECT_EQ(received, disk.input.substr(0, received.size()));
    // The caller's stream got the header and is completed by its owner.
    EXPECT_EQ(target, VoiceWavHeader());
}

// Switching devices closes the recording device under a running recording: it
// ends there with a complete file, and the next recording starts normally.
TEST(Recorder, ADeviceSwitchEndsTheRecordingCleanly)
{
    DiskAudio disk;
    TAudioRecorder recorder(*disk.output);
    ASSERT_TRUE(recorder.Start());
    // The buffer is the recording thread's until the recording ends: only time tells.
    std::this_thread::sleep_for(300ms);
    disk.output->AudioFree();
    disk.output->AudioInit(-1, -1, -1);
    recorder.deliverPending();
    EXPECT_FALSE(recorder.IsRecording());
    const std::string wav = recorder.Buffer();
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(le32(wav, 40), wav.size() - 44);
    EXPECT_EQ(wav.substr(44), disk.input.substr(0, wav.size() - 44));

    ASSERT_TRUE(recorder.Start());
    EXPECT_TRUE(recorder.IsRecording());
    EXPECT_TRUE(recorder.Stop());
}

TEST(Recorder, RefusesWithoutARecordingDevice)
{
    audio::test::ManualEngine unused; // keeps SDL initialised the usual way
    AudioOutput output;               // never initialised
    TAudioRecorder recorder(output);
    std::string stream = "untouched";
    EXPECT_FALSE(recorder.Start(&stream));
    EXPECT_EQ(stream, "untouched");
    EXPECT_FALSE(recorder.Stop());
    EXPECT_FALSE(recorder.IsRecording());
}

TEST(DiskOutput, MixedSoundReachesTheFile)
{
    DiskAudio disk;
    const std::filesystem::path out = disk.dir / "out.raw";
    auto& e = disk.output->engine();
    const auto bytes = audio::test::wavBytes(audio::test::constant(44100, 16384), 44100);
    const auto channel = e.sampleGetChannel(e.sampleLoadMemory(bytes));
    e.channelSetAttribute(channel, audio::Attribute::Pan, -1);
    const auto before = std::filesystem::exists(out) ? std::filesystem::file_size(out) : 0;
    ASSERT_TRUE(e.channelPlay(channel, true));
    // Half a second of float stereo after the start.
    // The device (and its file) opens for the first sound.
    ASSERT_TRUE(waitUntil(
        [&] { return std::filesystem::exists(out) && std::filesystem::file_size(out) > before + 22050 * 8; }));
    disk.output.reset(); // the device closes the file

    // Float stereo frames: the left side holds the sound, the right is silent.
    std::ifstream in(out, std::ios::binary);
    std::vector<float> frames(std::filesystem::file_size(out) / sizeof(float));
    in.read(reinterpret_cast<char*>(frames.data()), static_cast<std::streamsize>(frames.size() * sizeof(float)));
    int heard = 0;
    for (std::size_t i = 0; i + 1 < frames.size(); i += 2) {
        if (frames[i] == 0.5f && frames[i + 1] == 0.0f)
            ++heard;
    }
    EXPECT_GT(heard, 1000);
}

} // namespace
} // namespace qv::test
