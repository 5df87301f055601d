// Sounds by name: look-up order, volume and pan rules, the idle purge.
#include "audio/audio_manager.h"
#include "audio/audio_output.h"
#include "audio/builtin_sounds.h"
#include "audio_fixtures.h"
#include "core/funcs.h"
#include "core/glob.h"
#include "support/hostile_names.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv::test {
namespace {

using namespace std::chrono_literals;
using audio::test::constant;
using audio::test::wavBytes;

// Creates the parent folders first, so nested names such as Mixed/Case.WAV can be written.
void writeFile(const std::filesystem::path& path, const std::vector<std::byte>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A manager over a manual sink, a stepped clock, its own folder and a program
// sound folder; sounds written there hold a DC level that tells them apart.
struct Fixture {
    // Declared before dir, which is initialised from it.
    test::ScratchDir scratch;
    audio::ManualSink* sink = nullptr;
    std::unique_ptr<AudioOutput> output;
    ManualClock clock{ManualClock::TimePoint{}};
    // Declared after the output and the clock because it is built from references to both, so it
    // is destroyed before them.
    std::unique_ptr<TAudioManager> manager;
    std::filesystem::path dir = scratch.path();

    // Passing false leaves the output unopened, the case checked by
    // WithoutAnOpenOutputSoundsStaySilent.
    explicit Fixture(bool init = true)
    {
        audio::EngineOptions options;
        options.sinkFactory = [this](int, const std::string&) {
            auto s = std::make_unique<audio::ManualSink>();
            sink = s.get();
            return s;
        };
        output = std::make_unique<AudioOutput>(std::move(options));
        if (init)
            output->AudioInit(-1, -1, -1);
        manager = std::make_unique<TAudioManager>(*output, clock);
        std::filesystem::create_directories(dir / "snd");
        std::filesystem::create_directories(dir / "sounds");
        manager->SetFolder((dir / "snd").string());
        // Dirs.Sounds is global, so the destructor clears it to keep other tests from using this
        // scratch folder.
        Dirs.Sounds = (dir / "sounds").string();
    }
    ~Fixture() { Dirs.Sounds.clear(); }

    void sound(const std::string& where, const std::string& name, std::int16_t level)
    {
        // One second of mono audio at 44100 Hz with every sample at level.
        writeFile(dir / where / name, wavBytes(constant(44100, level), 44100));
    }
    // With one sound playing, the first output sample is its level scaled by 1/32768; for example,
    // 1000 reads as about 0.0305.
    float level() { return sink->pull(2)[0]; }
    // Reads the volume the engine actually applies to the sound's channel.
    float volumeOf(TSound& s) { return *output->engine().channelGetAttribute(s.Channel(), audio::Attribute::Volume); }
};

TEST(AudioManager, EffectiveVolumeFollowsTheMasterRule)
{
    struct Case {
        double master, own;
        float effective;
    };
    // The effective volume equals own when master is 1 and is 0 when either value is 0. Master 0.5
    // with own 0.5 gives 0.001, not 0.25.
    const Case cases[] = {{1, 0.5, 0.5f}, {0.5, 0.5, 0.001f}, {0, 0.5, 0.0f},
                          {0.5, 1, 0.5f}, {1, 1, 1.0f},       {0.5, 0, 0.0f}};
    for (const Case& c : cases) {
        Fixture f;
        f.sound("snd", "a.wav", 1000);
        f.manager->SetVolume(c.master);
        auto s = f.manager->GetSound("a.wav");
        s->Play(true, c.own);
        EXPECT_FLOAT_EQ(f.volumeOf(*s), c.effective) << c.master << " " << c.own;
    }
}

TEST(AudioManager, OutOfRangeArgumentsKeepTheCurrentValues)
{
    Fixture f;
    f.sound("snd", "a.wav", 1000);
    auto s = f.manager->GetSound("a.wav");
    s->Play(true, 0.4, 0.5);
    // A volume of 2 and a pan of -2 are out of range, so the 0.4 and 0.5 set before stay.
    s->Play(true, 2, -2);
    EXPECT_FLOAT_EQ(s->Volume(), 0.4f);
    EXPECT_FLOAT_EQ(s->Pan(), 0.5f);
    // Both values are out of range, so the master volume and pan keep their current 1 and 0.
    f.manager->SetVolume(1.5);
    f.manager->SetPan(-3);
    EXPECT_FLOAT_EQ(f.manager->Volume(), 1.0f);
    EXPECT_FLOAT_EQ(f.manager->Pan(), 0.0f);
    // Master and own pan add up, limited to the range.
    f.manager->SetPan(0.75);
    s->SetPan(0.5);
    // The master pan 0.75 plus the own pan 0.5 makes 1.25, which is limited to 1.
    EXPECT_FLOAT_EQ(*f.output->engine().channelGetAttribute(s->Channel(), audio::Attribute::Pan), 1.0f);
}

TEST(AudioManager, NamesAreTrimmedAndCaseInsensitiveKeys)
{
    Fixture f;
    auto a = f.manager->GetSound("click.ogg");
    auto b = f.manager->GetSound("CLICK.OGG ");
    // Trailing space and case are ignored, so both calls return one shared object.
    EXPECT_EQ(a, b);
    EXPECT_EQ(f.manager->count(), 1);
}

TEST(AudioManager, LookUpOrderFolderThenProgramSoundsThenBuiltIn)
{
    Fixture f;
    f.sound("snd", "both.wav", 1000);
    f.sound("sounds", "both.wav", 2000);
    f.sound("sounds", "program.wav", 3000);
    // The folder copy holds level 1000 and the program copy holds 2000, so the level tells which
    // file won.
    f.manager->GetSound("both.wav")->Play(true);
    EXPECT_FLOAT_EQ(f.level(), 1000 / 32768.0f);
    // Clearing empties the cache, so the next look-up reads the files again.
    f.manager->Clear();
    f.manager->GetSound("program.wav")->Play(true);
    EXPECT_FLOAT_EQ(f.level(), 3000 / 32768.0f);
    // Neither file present: the built-in click.
    auto click = f.manager->GetSound("click.ogg");
    EXPECT_TRUE(click->Loaded());
    EXPECT_EQ(SoundResourceId(ResourceNameOf("click.ogg")), 1238);
    EXPECT_EQ(SoundResourceId("click_ogg"), 0);
    // Nothing anywhere: a silent sound whose calls do nothing.
    auto none = f.manager->GetSound("nothing.ogg");
    EXPECT_FALSE(none->Loaded());
    none->Play(true);
    EXPECT_FALSE(none->IsPlaying());
}

TEST(AudioManager, NamesCannotLeaveTheirFolderAndMatchIgnoringCase)
{
    Fixture f;
    f.sound("", "outside.wav", 1000);
    f.sound("snd", "Mixed/Case.WAV", 1000);
    const std::string folder = (f.dir / "snd").string();
    f.sound("", "escape.txt", 1000);
    // None of these names may resolve to a file.
    for (const auto& [name, why] : test::hostileNames())
        EXPECT_EQ(findSoundFile(folder, name), "") << why;
    EXPECT_EQ(findSoundFile(folder, (f.dir / "outside.wav").string()), "");
    EXPECT_NE(findSoundFile(folder, "mixed/case.wav"), "");
    // Backslashes work as separators, and case is ignored in each path part.
    EXPECT_NE(findSoundFile(folder, "MIXED\\CASE.wav"), "");
    std::filesystem::create_symlink(f.dir / "outside.wav", f.dir / "snd" / "link.wav");
    // A link inside the folder that leads out of it is refused as well.
    EXPECT_EQ(findSoundFile(folder, "link.wav"), "");
}

TEST(AudioManager, IdlePurgeSparesPlayingAndPausedSounds)
{
    Fixture f;
    f.sound("snd", "idle.wav", 1000);
    f.sound("snd", "paused.wav", 1000);
    std::weak_ptr<TSound> idle = f.manager->GetSound("idle.wav");
    auto paused = f.manager->GetSound("paused.wav");
    paused->Play(true);
    paused->Pause();
    f.clock.advance(61s);
    // Any look-up after 61 idle seconds runs the purge.
    f.manager->GetSound("other.ogg");
    EXPECT_TRUE(idle.expired()); // purged and freed: a weak holder sees it gone
    // Two entries remain: the paused sound and other.ogg.
    EXPECT_EQ(f.manager->count(), 2);
    EXPECT_TRUE(paused->IsPlaying());

    // A shared holder keeps a released, silent shell, never freed memory.
    auto kept = f.manager->GetSound("idle.wav");
    f.clock.advance(61s);
    f.manager->GetSound("other.ogg");
    f.manager->Clear();
    kept->Play(true);
    EXPECT_FALSE(kept->IsPlaying());
}

TEST(AudioManager, WithoutAnOpenOutputSoundsStaySilent)
{
    Fixture f(false);
    auto s = f.manager->GetSound("click.ogg");
    // Even the built-in click cannot be loaded before the output is opened.
    EXPECT_FALSE(s->Loaded());
    s->Play(true);
    EXPECT_FALSE(s->IsPlaying());
}

TEST(AudioManager, SetFolderKeepsTheOldOneWhenMissing)
{
    Fixture f;
    const std::string old = f.manager->Folder();
    f.manager->SetFolder((f.dir / "nowhere").string());
    // A folder that does not exist leaves the previous one in place.
    EXPECT_EQ(f.manager->Folder(), old);
}

} // namespace
} // namespace qv::test
