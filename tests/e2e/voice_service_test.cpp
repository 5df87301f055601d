// Voice messages through the local service: alice records at a table where bob
// sits, her chunks go up as the chat cuts them, and both of them receive the
// message's address, from which the chat's player streams exactly the bytes
// she recorded. Chunks that are malformed, missing or for the wrong table
// never turn into a message.
#include "local_service_suite.h"

#include "audio/audio_fixtures.h"
#include "audio/audio_recorder.h"
#include "core/funcs_text.h"
#include "core/userinfo.h"
#include "games/voice/voice_chunks.h"
#include "games/voice/voice_clip.h"
#include "games/voice/voice_player.h"
#include "games/voice/voice_url.h"
#include "scripthost/interfaces/interface_package.h"
#include "service/request/request_text.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

const std::string Game = "tgam/stones";

std::string record(std::uint32_t id, const std::string& name)
{
    TUserInfo user("en");
    user.ID = id;
    user.name = name;
    user.NickName = name;
    return user.SaveToString();
}

// A recording as the recorder delivers it: header, then samples.
std::string recording(std::size_t samples)
{
    std::string bytes = VoiceWavHeader();
    for (std::size_t i = 0; i < samples; ++i)
        bytes.push_back(static_cast<char>((i * 31 + i / 7) & 0xFF));
    return bytes;
}

// The chunks the chat sends for it.
std::vector<VoiceChunk> chunksOf(const std::string& bytes)
{
    VoiceChunker chunker;
    for (std::size_t at = 0; at < bytes.size(); at += 4410)
        chunker.append(bytes.data() + at, std::min<std::size_t>(4410, bytes.size() - at));
    chunker.finish();
    return chunker.takeReady();
}

class VoiceService : public LocalServiceSuite {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(serviceStarted());
        ASSERT_TRUE((alice = signedIn("alice")) && (bob = signedIn("bob")));
        // alice opens a table that waits for players; bob joins it.
        const auto opened = replyLines(*alice, Game, "get", {record(101, "alice"), "new"});
        ASSERT_FALSE(opened.empty());
        table = opened[0].substr(0, opened[0].find('|'));
        replyLines(*alice, Game, "tgsm", {table, "2", "0", "0"});
        replyLines(*bob, Game, "get", {record(102, "bob"), "join", table});
        ASSERT_TRUE(alice->nextPush()) << stuckAt("seeing bob join");
    }

    // Sends a message's chunks as alice; every reply is the table's "ok".
    void send(const std::vector<VoiceChunk>& chunks, const std::string& voiceId, const std::string& recipient)
    {
        for (const VoiceChunk& c : chunks) {
            EXPECT_EQ(replyLines(*alice, Game, "msgvc",
                                 {table, voiceId, std::to_string(c.number), c.last ? "1" : "0", recipient, "1700000000",
                                  c.encoded}),
                      std::vector<std::string>{"ok=" + table});
        }
    }

    // What the chat's player streams from the address.
    static std::string played(const std::string& url)
    {
        audio::test::ManualEngine audio;
        VoicePlayer player(*audio.engine, [] { return 1.0f; });
        const auto clip = std::make_shared<VoiceClip>(url, 1 << 24);
        EXPECT_TRUE(player.play(clip)) << url;
        EXPECT_TRUE(waitUntil([&] {
            audio.pull(4096);
            return !player.playing() && !clip->memory().empty();
        })) << stuckAt("hearing the voice message");
        return clip->memory();
    }

    std::unique_ptr<DemoUser> alice, bob;
    std::string table;
};

TEST_F(VoiceService, ARecordedMessageReachesTheTableAndPlaysAsRecorded)
{
    const std::string bytes = recording(200000);
    const auto chunks = chunksOf(bytes);
    ASSERT_GT(chunks.size(), 2u);
    send(chunks, "5", "*");
    const auto toBob = pushLines(*bob, "receiving alice's voice message");
    const auto toAlice = pushLines(*alice, "receiving her own voice message");
    ASSERT_EQ(toBob.size(), 2u);
    EXPECT_EQ(toBob[0], "msgvc=" + table + "/alice/");
    EXPECT_EQ(toAlice, toBob);
    const VoiceHosts hosts{service->settings().domain, "127.0.0.1"};
    ASSERT_TRUE(isAcceptedVoiceUrl(toBob[1], hosts)) << toBob[1];
    EXPECT_EQ(played(toBob[1]), bytes);

    // A private message reaches its recipient (and its sender) only.
    send(chunksOf(recording(100)), "6", "102#bob");
    const auto privately = pushLines(*bob, "receiving a private voice message");
    ASSERT_EQ(privately.size(), 2u);
    EXPECT_EQ(privately[0], "msgvc=" + table + "/alice/bob");
    EXPECT_EQ(pushLines(*alice, "receiving her private message back"), privately);
}

TEST_F(VoiceService, BrokenMessagesNeverArrive)
{
    const auto chunks = chunksOf(recording(150000));
    ASSERT_GE(chunks.size(), 3u);
    // A chunk missing in the middle.
    send({chunks[0], chunks.back()}, "7", "*");
    // A chunk that is no packed data, a number out of range, a bad recipient.
    VoiceChunk garbage = chunks.back();
    garbage.encoded = "not packed!";
    send({garbage}, "8", "*");
    VoiceChunk far = chunks.back();
    far.number = 65535;
    send({far}, "9", "*");
    const auto single = chunksOf(recording(10));
    send(single, "10", "bob|x");
    send(single, "12", "103#carol"); // nobody of that name at the table
    // Another table's number.
    EXPECT_EQ(replyLines(*bob, Game, "msgvc", {"999999", "1", "0", "1", "*", "0", "*"}),
              std::vector<std::string>{"err"});
    // The next message to arrive is the sound one after them.
    send(single, "11", "*");
    const auto next = pushLines(*bob, "receiving the sound message");
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(played(next[1]), recording(10));
}

} // namespace
