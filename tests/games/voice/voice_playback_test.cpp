// Incoming voice messages: fetched by URL from the service only, streamed
// while their bytes are kept, replayed from memory; a download that stopped
// part-way is not kept; the queue announces and plays them one by one.
#include "voice_fakes.h"

#include "audio/audio_fixtures.h"
#include "games/voice/voice_clip.h"
#include "games/voice/voice_player.h"
#include "games/voice/voice_url.h"
#include "support/loopback_http.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace qv::test {
namespace {

using namespace std::chrono_literals;

// Swaps the fixture's standard 44-byte header for the service's own header and keeps the samples
// after it.
std::string voiceWav(std::size_t samples)
{
    const auto bytes = audio::test::wavBytes(audio::test::ramp(samples, 1), 44100);
    // As the service serves a recording: the header's lengths left 0.
    return VoiceWavHeader() + std::string(reinterpret_cast<const char*>(bytes.data()) + 44, bytes.size() - 44);
}

struct PlaybackWorld {
    ManualClock clock;
    ThreadRecorder recorder;
    audio::test::ManualEngine audio;
    ChatLog log;
    VoiceMessages voice{recorder, *audio.engine, VoiceHosts{"example.net", "127.0.0.1"}, clock, log.hooks()};

    // Pulls the output until the chat's playback ended.
    bool playToEnd()
    {
        return waitUntil([&] {
            audio.pull(4096);
            return !voice.playing();
        });
    }
};

TEST(VoicePlayback, AMessageIsStreamedOnceAndThenReplayedFromMemory)
{
    // 20000 samples give a body large enough to be streamed while it downloads.
    const std::string wav = voiceWav(20000);
    qvtest::LoopbackHttpServer server;
    server.route("/m/1.wav", {200, wav});
    PlaybackWorld w;
    const auto clip = w.voice.receive(server.url("/m/1.wav"));
    ASSERT_TRUE(clip);

    w.voice.playFromHistory(clip);
    EXPECT_EQ(w.voice.player().lastSource(), VoicePlayer::Source::Stream);
    ASSERT_TRUE(w.voice.playing());
    ASSERT_TRUE(w.playToEnd());
    // The download can finish after the sound, so the test waits for the kept bytes; they must
    // equal exactly what the server sent.
    EXPECT_TRUE(waitUntil([&] { return !clip->memory().empty(); }));
    EXPECT_EQ(clip->memory(), wav);
    EXPECT_EQ(server.connections(), 1);

    // Each round starts a play from memory and then stops it with a second click, and still no
    // connection is made.
    for (int replay = 0; replay < 2; ++replay) {
        w.voice.playFromHistory(clip);
        EXPECT_EQ(w.voice.player().lastSource(), VoicePlayer::Source::Memory);
        EXPECT_TRUE(w.voice.playing());
        // A second click on the message now playing stops it.
        w.voice.playFromHistory(clip);
        EXPECT_FALSE(w.voice.playing());
    }
    EXPECT_EQ(server.connections(), 1);
}

TEST(VoicePlayback, ADownloadThatStoppedPartWayIsStreamedAgain)
{
    const std::string wav = voiceWav(40000);
    PlaybackWorld w;
    // Stopped by the user while the body is still on its way.
    {
        qvtest::LoopbackHttpServer server;
        // The route's third value makes the server hold the body after half its bytes until
        // `release()`.
        server.route("/v.wav", {200, wav, wav.size() / 2});
        const auto clip = w.voice.receive(server.url("/v.wav"));
        ASSERT_TRUE(clip);
        w.voice.playFromHistory(clip);
        ASSERT_TRUE(waitUntil([&] { return server.connections() == 1; }));
        w.voice.playFromHistory(clip); // stop
        // Stopping while the body was still coming in keeps nothing, so the next play streams
        // again.
        EXPECT_TRUE(clip->memory().empty());
        server.release();
        w.voice.playFromHistory(clip);
        EXPECT_EQ(w.voice.player().lastSource(), VoicePlayer::Source::Stream);
        ASSERT_TRUE(w.playToEnd());
        EXPECT_TRUE(waitUntil([&] { return !clip->memory().empty(); }));
        EXPECT_EQ(clip->memory(), wav);
    }
    // The line cut in the middle of the body.
    std::optional<qvtest::LoopbackHttpServer> server(std::in_place);
    server->route("/v.wav", {200, wav, wav.size() / 2});
    const auto clip = w.voice.receive(server->url("/v.wav"));
    ASSERT_TRUE(clip);
    w.voice.playFromHistory(clip);
    ASSERT_TRUE(waitUntil([&] { return server->connections() == 1; }));
    server.reset();
    // Playback still ends on the cut line, but the partial bytes are not kept.
    ASSERT_TRUE(w.playToEnd());
    EXPECT_TRUE(clip->memory().empty());
    w.voice.playFromHistory(clip);
    EXPECT_EQ(w.voice.player().lastSource(), VoicePlayer::Source::Stream);
}

TEST(VoicePlayback, AMessageBeyondTheCapIsNotKept)
{
    // Ten bytes plus 95 make 105, over the cap of 100, so nothing is handed out even after a
    // successful end.
    VoiceDownload download(100);
    download.append("0123456789", 10);
    download.append(std::string(95, 'x').data(), 95);
    download.end(true);
    EXPECT_FALSE(download.takeComplete());

    VoiceDownload whole(100);
    whole.append("0123456789", 10);
    EXPECT_FALSE(whole.takeComplete()) << "not before the end";
    whole.end(true);
    EXPECT_EQ(whole.takeComplete(), "0123456789");
}

TEST(VoicePlayback, OnlyAddressesOfTheServiceAreFetched)
{
    // By these cases the first host also accepts its subdomains, with any port and query, while
    // the second host matches only exactly; hosts compare case-insensitively, only http and https
    // pass, and user info, a space, a 3000-character path and a host not listed are refused.
    const VoiceHosts hosts{"example.net", "media.example.org"};
    const struct {
        std::string url;
        bool accepted;
    } cases[] = {
        {"https://example.net/voice/1.wav", true},
        {"http://media.example.net:8080/v/2.wav?x=1", true},
        {"https://EXAMPLE.NET/v.wav", true},
        {"https://media.example.org/v.wav", true},
        {"file:///etc/passwd", false},
        {"ftp://example.net/v.wav", false},
        {"gopher://example.net/", false},
        {"javascript:alert(1)", false},
        {"/v.wav", false},
        {"", false},
        {"http://", false},
        {"https://evil.com/v.wav", false},
        {"https://example.net.evil.com/v.wav", false},
        {"https://evilexample.net/v.wav", false},
        {"https://example.net@evil.com/v.wav", false},
        {"http://127.0.0.1/v.wav", false},
        {"http://169.254.169.254/latest/meta-data", false},
        {"http://sub.media.example.org/v.wav", false},
        {"https://example.net/v wav", false},
        {"https://example.net/" + std::string(3000, 'a'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isAcceptedVoiceUrl(c.url, hosts), c.accepted) << c.url;
    // With no hosts given, no address passes.
    EXPECT_FALSE(isAcceptedVoiceUrl("https://example.net/v.wav", VoiceHosts{}));

    PlaybackWorld w;
    // A refused address yields no clip, so nothing is fetched.
    EXPECT_FALSE(w.voice.receive("file:///etc/passwd"));
    EXPECT_FALSE(w.voice.receive("http://10.0.0.1/v.wav"));
}

TEST(VoicePlayback, EachPlayTakesThePlaybackVolumeInForce)
{
    audio::test::ManualEngine audio;
    float volume = 1.0f;
    VoicePlayer player(*audio.engine, [&] { return volume; });
    // A cap of 1 << 20 bytes holds the whole WAV; filling the clip through a finished download
    // lets it play from memory without any network.
    const auto clip = std::make_shared<VoiceClip>("http://example.net/m.wav", 1 << 20);
    const auto wav = audio::test::wavBytes(audio::test::constant(8000, 16000), 44100);
    const auto download = clip->beginDownload();
    download->append(wav.data(), wav.size());
    download->end(true);
    // Plays, pulls 2048 samples and stops, taking the peak only over the second half of the
    // output.
    const auto level = [&] {
        EXPECT_TRUE(player.play(clip));
        const std::vector<float> out = audio.pull(2048);
        player.stop();
        float peak = 0;
        for (std::size_t i = out.size() / 2; i < out.size(); ++i)
            peak = std::max(peak, std::abs(out[i]));
        return peak;
    };
    const float full = level();
    ASSERT_GT(full, 0.1f);
    // The setting changed between two plays of one message: the second is quieter.
    volume = 0.25f;
    // The player reads the volume at each play, so a quarter of the volume gives a quarter of the
    // peak, within 2 %.
    EXPECT_NEAR(level(), full * 0.25f, full * 0.02f);
}

TEST(VoiceQueue, MessagesAreAnnouncedAndPlayedOneByOne)
{
    bool busy = false;
    std::vector<std::string> log;
    // The queue gets three callbacks: whether playback is busy, the announcement of a sender, and
    // the play, which here marks playback busy.
    VoiceQueue queue({[&] { return busy; }, [&](const std::string& who) { log.push_back("announce " + who); },
                      [&](const std::shared_ptr<VoiceClip>&) {
                          log.push_back("play");
                          busy = true;
                      }});
    // Null clips are enough here, since the clip only reaches the play callback.
    queue.push(nullptr, "alice");
    queue.push(nullptr, "bob");
    auto ticks = [&](int n) {
        for (int i = 0; i < n; ++i)
            queue.tick();
    };
    // Tick 1 announces alice, ticks 2 to 5 do nothing and tick 6 plays, 500 ms after the
    // announcement at 100 ms per tick.
    ticks(1);
    EXPECT_EQ(log, (std::vector<std::string>{"announce alice"}));
    ticks(4);
    EXPECT_EQ(log.size(), 1u) << "played 500 ms after the announcement";
    ticks(1);
    EXPECT_EQ(log.back(), "play");
    ticks(10); // playing: nothing moves
    EXPECT_EQ(log.size(), 2u);
    busy = false;
    // The head stays queued while it plays; only the first tick after playback ends removes it,
    // and the next one announces bob.
    ticks(1); // the first leaves
    EXPECT_EQ(queue.size(), 1u);
    EXPECT_EQ(log.size(), 2u);
    ticks(1);
    EXPECT_EQ(log.back(), "announce bob");
    ticks(6);
    busy = false;
    ticks(1);
    EXPECT_TRUE(queue.empty());
    // Once the queue is empty, `tick()` returns false.
    EXPECT_FALSE(queue.tick()) << "an idle queue lets the timer stop";
}

TEST(VoiceQueue, ReceivedMessagesPlayInTurnAndAClickEmptiesTheQueue)
{
    const std::string wav = voiceWav(8000);
    qvtest::LoopbackHttpServer server;
    server.route("/a.wav", {200, wav});
    server.route("/b.wav", {200, wav});
    PlaybackWorld w;
    w.voice.enqueue(w.voice.receive(server.url("/a.wav")), "Alice");
    w.voice.enqueue(w.voice.receive(server.url("/b.wav")), "Bob");
    // Enqueuing starts the timer that drives the announcements.
    EXPECT_TRUE(w.voice.timerActive());
    for (int i = 0; i < 6; ++i)
        w.voice.tick();
    EXPECT_TRUE(w.voice.playing());
    EXPECT_EQ(w.log.events, (std::vector<std::string>{"sound:voice_message.ogg", "say:Alice"}));
    w.voice.tick();
    // Alice's clip stays at the head while it plays, so both remain queued.
    EXPECT_EQ(w.voice.queue().size(), 2u) << "Bob waits while Alice plays";

    const auto clicked = w.voice.receive(server.url("/a.wav"));
    // Clicking a message from the history empties the queue; once that play ends, the next tick
    // lets the timer stop.
    w.voice.playFromHistory(clicked);
    EXPECT_TRUE(w.voice.queue().empty());
    ASSERT_TRUE(w.playToEnd());
    w.voice.tick();
    EXPECT_FALSE(w.voice.timerActive());
}

} // namespace
} // namespace qv::test
