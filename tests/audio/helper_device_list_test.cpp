// The settings' output device list comes from the helper program while qv's
// own sound system has not started, and from SDL when the helper cannot tell.
#include "audio/audio_output.h"
#include "audio/engine/helper_device_list.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qv {
namespace {

// Writes a shell script called qv-audio-devices with the given body into the scratch directory and
// sets its permissions to owner read, write and execute. Returns the script's path.
std::string fakeHelper(const test::ScratchDir& dir, const std::string& body)
{
    const std::filesystem::path path = dir.path() / "qv-audio-devices";
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path.string();
}

TEST(HelperDeviceList, TheHelperListsWhatSdlLists)
{
    // QV_AUDIO_DEVICES_HELPER names the built helper. Its list must match deviceName from index 1
    // up to the first missing index, from an engine in this process; index 0, "No sound", is left
    // out.
    const auto listed = audio::helperDeviceList(QV_AUDIO_DEVICES_HELPER);
    ASSERT_TRUE(listed) << "the helper ran and answered";
    audio::AudioEngine sdl; // no helper: SDL in this process
    std::vector<std::string> own;
    for (int i = 1; const auto name = sdl.deviceName(i); ++i)
        own.push_back(*name);
    EXPECT_EQ(*listed, own);
}

// The helper prints names, each ended by a NUL byte. The cases cover a lone NUL (one empty name)
// and no output at all (an empty list). A non-zero exit, a last name without its NUL, or still
// running after the 300 timeout each give no list. So do a missing path and an empty path.
TEST(HelperDeviceList, WhatTheHelperPrints)
{
    using Names = std::vector<std::string>;
    const struct {
        const char* body;
        std::optional<Names> expected;
    } cases[] = {
        {R"(printf 'Speakers\000USB Headset\000')", Names{"Speakers", "USB Headset"}},
        {R"(printf '\000')", Names{""}},
        {"true", Names{}},
        {R"(printf 'Speakers\000'; exit 1)", std::nullopt},
        {R"(printf 'Speakers\000Cut sho')", std::nullopt},
        {"exec sleep 30", std::nullopt},
    };
    for (const auto& c : cases) {
        test::ScratchDir dir;
        EXPECT_EQ(audio::helperDeviceList(fakeHelper(dir, c.body), 300), c.expected) << c.body;
    }
    test::ScratchDir empty;
    EXPECT_FALSE(audio::helperDeviceList((empty.path() / "missing").string()));
    EXPECT_FALSE(audio::helperDeviceList(""));
}

TEST(HelperDeviceList, TheSettingsListDoesNotStartTheSoundSystem)
{
    test::ScratchDir dir;
    audio::EngineOptions options;
    // The settings list puts "default" and "nosound" first, then the helper's names. Building it
    // leaves the sound system unstarted.
    options.deviceListHelper = fakeHelper(dir, R"(printf 'Speakers\000USB Headset\000')");
    AudioOutput output(std::move(options));
    output.AudioInit(-1, -1, -1);
    std::vector<std::string> list;
    EXPECT_EQ(output.ListOutputDevices(list), 0);
    EXPECT_EQ(list, (std::vector<std::string>{"default", "nosound", "Speakers", "USB Headset"}));
    EXPECT_FALSE(output.engine().soundSystemStarted());
}

// When the helper fails, asking for a device past index 0 starts SDL to list the devices.
TEST(HelperDeviceList, SdlListsWhenTheHelperFails)
{
    test::ScratchDir dir;
    audio::EngineOptions options;
    options.deviceListHelper = fakeHelper(dir, "exit 1");
    audio::AudioEngine engine(std::move(options));
    EXPECT_EQ(engine.deviceName(0), "No sound");
    engine.deviceName(1);
    EXPECT_TRUE(engine.soundSystemStarted());
}

} // namespace
} // namespace qv
