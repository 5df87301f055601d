// The settings' switches of the recording device and the record input, on
// SDL's disk driver (one capture device that reads a file of our own).
#include "audio/audio_output.h"
#include "audio_fixtures.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace qv::test {
namespace {

struct DiskCapture : ::testing::Test {
    ScratchDir scratch;
    std::filesystem::path dir = scratch.path();
    std::unique_ptr<AudioOutput> output;

    void SetUp() override
    {
        std::ofstream(dir / "in.raw", std::ios::binary) << std::string(8820, '\1');
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILEIN", (dir / "in.raw").c_str(), 1);
        setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").c_str(), 1);
        output = std::make_unique<AudioOutput>();
        output->AudioInit(-1, -1, -1);
        ASSERT_TRUE(output->RecordDeviceReady());
    }
    void TearDown() override
    {
        output.reset();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    bool inputOn(int input) const
    {
        const std::uint32_t flags = output->engine().recordGetInput(input);
        return flags != audio::InputError && !(flags & audio::InputOff);
    }
};

TEST_F(DiskCapture, ARecordDeviceThatCannotOpenLeavesThePreviousOneInUse)
{
    ASSERT_EQ(output->RecordDevice(), -1);
    // The disk driver has one capture device: 0. Device 7 does not exist.
    EXPECT_EQ(output->SwitchRecordDevice(0), 0);
    EXPECT_EQ(output->RecordDevice(), 0);
    EXPECT_EQ(output->SwitchRecordDevice(7), 0);
    EXPECT_TRUE(output->RecordDeviceReady());
    EXPECT_EQ(output->RecordDevice(), 0);
    // Back to the default.
    EXPECT_EQ(output->SwitchRecordDevice(-1), -1);
    EXPECT_TRUE(output->RecordDeviceReady());
}

TEST_F(DiskCapture, AnInputSwitchTurnsTheOthersOff)
{
    ASSERT_TRUE(inputOn(0));
    // An input the device does not have: every input is off afterwards.
    EXPECT_FALSE(output->SwitchRecordInput(3));
    EXPECT_FALSE(inputOn(0));
    // "default" (-1) is the first input.
    EXPECT_TRUE(output->SwitchRecordInput(-1));
    EXPECT_TRUE(inputOn(0));
}

TEST_F(DiskCapture, AnOutputSwitchReopensOutputAndRecording)
{
    output->SwitchOutputDevice(0, -1, -1); // the no-sound device
    EXPECT_TRUE(output->AudioOutputReady());
    EXPECT_EQ(output->engine().device(), 0);
    EXPECT_TRUE(output->RecordDeviceReady());
    EXPECT_TRUE(inputOn(0));
}

TEST(DeviceSwitch, WithoutRecordingNothingSwitches)
{
    AudioOutput output; // never initialised
    EXPECT_FALSE(output.SwitchRecordInput(0));
    EXPECT_EQ(output.RecordDevice(), -1);
}

} // namespace
} // namespace qv::test
