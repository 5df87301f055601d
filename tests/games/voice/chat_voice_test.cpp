// Voice messages in a table's chat: the Voice button records and sends, its
// caption follows; received messages are announced with their sender, played,
// and replayed from memory when clicked; an address outside the service stays
// silent.
#include "voice_fakes.h"

#include "audio/audio_fixtures.h"
#include "games/chat/chat_world.h"
#include "games/voice/chat_voice_link.h"
#include "games/voice/voice_chunks.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/crosscontrols_lists.h"
#include "support/loopback_http.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace qv::test {
namespace {

using namespace std::chrono_literals;

struct ChatWithVoice : ::testing::Test {
    FakeChatTable table;
    QWidget page;
    ChatCounter counter;
    ManualClock clock;
    std::shared_ptr<ThreadRecorder> recorder = std::make_shared<ThreadRecorder>();
    audio::test::ManualEngine audio;
    std::unique_ptr<TChatPanel> chat;
    ChatVoiceLink* voice = nullptr;
    TUserInfo bob = User(2, "bob", "Bob");

    void SetUp() override
    {
        chat = std::make_unique<TChatPanel>(table, &page, counter);
        auto link = std::make_unique<ChatVoiceLink>(*chat, recorder, *audio.engine,
                                                    VoiceHosts{"qv.test", "127.0.0.1"}, clock, [] { return 0.5f; });
        voice = link.get();
        // The chat takes ownership of the link, and `voice` keeps pointing at it while `chat`
        // lives.
        chat->setVoice(std::move(link));
        chat->addUser(table.tableMe);
        chat->addUser(bob);
        // Clearing what the table heard means each test sees only the sounds and speech caused by
        // its own steps.
        table.heard.clear();
    }

    // Clicks the native button behind the Voice control, so the press takes the same path as a
    // user's click.
    void clickVoice() { static_cast<QPushButton*>(chat->voiceButton()->native())->click(); }
    std::vector<SentRequest> voiceRequests() const
    {
        std::vector<SentRequest> out;
        for (const SentRequest& r : table.sent)
            if (r.action == "msgvc")
                out.push_back(r);
        return out;
    }
    // Pulls 4096 frames per poll because the engine plays nothing unless pulled; returns false if
    // the wait times out before playback ends.
    bool playToEnd()
    {
        return waitUntil([&] {
            audio.pull(4096);
            return !voice->voice().playing();
        });
    }
};

TEST_F(ChatWithVoice, TheVoiceButtonRecordsAndSendsTheMessage)
{
    // With the header added, 100000 bytes make more than one chunk, so the recording leaves as two
    // requests.
    recorder->samples = std::string(100000, 'v');
    // Read before the click: the recording takes the chat's current sequence number.
    const std::uint32_t id = counter.current();
    clickVoice();
    EXPECT_TRUE(chat->voice().recording());
    EXPECT_EQ(chat->voiceButton()->caption(), "_app_stop");
    // Stopping only after every sample was delivered lets the reassembled bytes be compared with
    // all of `samples`.
    ASSERT_TRUE(waitUntil([&] { return recorder->delivered(); }));
    // Two seconds put the second click outside the one-second double-press window, so it counts as
    // a stop.
    clock.advance(2s);
    clickVoice();
    EXPECT_FALSE(chat->voice().recording());
    EXPECT_EQ(chat->voiceButton()->caption(), "_app_voice");
    EXPECT_EQ(table.heard, (std::vector<std::string>{"sound record_start.ogg", "sound record_stop.ogg"}));

    const auto sent = voiceRequests();
    ASSERT_EQ(sent.size(), 2u);
    std::string bytes;
    // Each request carries the sequence number in [0], the last-chunk mark in [2], the recipient
    // in [3] ("*" for everyone), the address's time value in [4] and the encoded chunk in [5].
    for (const SentRequest& r : sent) {
        EXPECT_EQ(r.params[0], std::to_string(id)) << "the recording takes a number of the chat's sequence";
        EXPECT_EQ(r.params[3], "*");
        EXPECT_EQ(r.params[4], "1700000000");
        bytes += DecodeVoiceChunk(r.params[5]);
    }
    EXPECT_EQ(sent.back().params[2], "1");
    EXPECT_EQ(bytes, VoiceWavHeader() + recorder->samples);

    // From the Voice button's menu: a private recording for bob.
    clock.advance(2s);
    // The private recording is addressed through the chat's own copy of bob, and its recipient is
    // written as his ID, '#' and his name.
    TUserInfo* bobsCopy = chat->findCopy(bob.ID);
    ASSERT_TRUE(bobsCopy);
    chat->voice().startOrStop(bobsCopy);
    clock.advance(2s);
    chat->voice().startOrStop(nullptr);
    EXPECT_EQ(voiceRequests().back().params[3], "2#bob");
}

TEST_F(ChatWithVoice, ReceivedMessagesAreAnnouncedPlayedAndReplayedFromMemory)
{
    // A 8000-sample ramp served from the loopback host, which is among the accepted hosts.
    const auto wav = audio::test::wavBytes(audio::test::ramp(8000, 1), 44100);
    qvtest::LoopbackHttpServer server;
    server.route("/v/1.wav", {200, std::string(reinterpret_cast<const char*>(wav.data()), wav.size())});
    chat->receiveVoiceMessage("bob", "alice", server.url("/v/1.wav"));
    // One tick announces the message and the sixth starts it, 500 ms later.
    for (int i = 0; i < 6; ++i)
        voice->voice().tick();
    EXPECT_EQ(table.heard, (std::vector<std::string>{"sound voice_message.ogg", "say Bob privately for Alice"}));
    EXPECT_TRUE(voice->voice().playing());
    EXPECT_EQ(voice->voice().player().lastSource(), VoicePlayer::Source::Stream);
    ASSERT_TRUE(playToEnd());

    // Clicking the newest history line replays it; the loop is needed because the first stream's
    // download may finish just after its sound, and until then a click streams again instead of
    // playing from memory.
    chat->history()->setItemIndex(chat->entryCount() - 1);
    ASSERT_TRUE(waitUntil([&] {
        chat->clickSelected();
        const bool fromMemory = voice->voice().player().lastSource() == VoicePlayer::Source::Memory;
        if (!fromMemory)
            playToEnd(); // the download's end may come just after the sound's
        return fromMemory;
    }));
    EXPECT_TRUE(voice->voice().playing());
    // A single connection proves the replay made no new request.
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(ChatWithVoice, AnAddressOutsideTheServiceStaysSilent)
{
    // Each address is outside the accepted hosts, so nothing is queued or fetched, though the
    // history still gets bob's line.
    for (const char* url : {"file:///etc/passwd", "http://169.254.169.254/latest", "https://qv.test.evil.net/v"}) {
        const int before = chat->entryCount();
        chat->receiveVoiceMessage("bob", "", url);
        ASSERT_EQ(chat->entryCount(), before + 1) << "the line still says bob sent one";
        EXPECT_TRUE(voice->voice().queue().empty()) << url;
        chat->history()->setItemIndex(chat->entryCount() - 1);
        chat->clickSelected();
        EXPECT_FALSE(voice->voice().playing()) << url;
    }
}

} // namespace
} // namespace qv::test
