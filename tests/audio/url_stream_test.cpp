// URL streams from an HTTP server on loopback.
#include "audio/audio_recorder.h"
#include "audio_fixtures.h"
#include "support/loopback_http.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <mutex>

namespace qv::audio::test {
namespace {

using namespace std::chrono_literals;

// Copies the bytes unchanged into a string, so a served body can be compared byte for byte with
// what the download callback collected.
std::string asString(const std::vector<std::byte>& b)
{
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

struct Played {
    std::vector<float> left; // every output frame's left side while the stream ran
    // Starts as Playing; if the ten-second deadline passes first, the last state read stays here,
    // so a timeout fails the Stopped assertion instead of passing silently.
    ActiveState end = ActiveState::Playing;
};

// Pulls the manual sink until the stream stops (at most ten seconds).
Played playToEnd(ManualEngine& m, Handle stream)
{
    Played p;
    const auto until = std::chrono::steady_clock::now() + 10s;
    m.engine->channelPlay(stream, true);
    while (std::chrono::steady_clock::now() < until) {
        // Output is interleaved stereo; stepping by two keeps only the left side, at indices 0, 2,
        // 4 and so on.
        const auto out = m.pull(256);
        for (std::size_t i = 0; i < out.size(); i += 2)
            p.left.push_back(out[i]);
        p.end = m.engine->channelIsActive(stream);
        if (p.end == ActiveState::Stopped)
            break;
        // Stalled rounds sleep a millisecond before pulling again, so waiting for data does not
        // spin the thread.
        if (p.end == ActiveState::Stalled)
            std::this_thread::sleep_for(1ms);
    }
    return p;
}

// The callback may run on a download worker while the test reads the bytes, so both sides take the
// mutex.
struct Collected {
    std::mutex mutex;
    std::string bytes;
    DownloadCallback callback()
    {
        // Captures this: the Collected must outlive the stream, which each test frees or ends
        // before got leaves scope.
        return [this](const void* p, std::size_t n) {
            std::lock_guard lock(mutex);
            bytes.append(static_cast<const char*>(p), n);
        };
    }
};

TEST(UrlStream, PlaysWhileDownloadingAndHandsOverEveryByteInOrder)
{
    const auto wav = asString(wavBytes(ramp(30000, 1), 44100));
    // A recorded voice message: header lengths left 0, as the recorder writes them.
    const std::string voice = VoiceWavHeader() + wav.substr(44);
    qvtest::LoopbackHttpServer server;
    server.route("/a.wav", {200, wav});
    qvtest::HttpReply unsized{200, voice};
    // Served without a Content-Length, so playback has to run to the end of a body whose size is
    // never announced.
    unsized.sendLength = false;
    server.route("/voice.wav", unsized);
    for (const std::string path : {"/a.wav", "/voice.wav"}) {
        ManualEngine m;
        Collected got;
        const Handle stream = m.engine->streamCreateUrl(server.url(path), got.callback());
        ASSERT_NE(stream, 0u);
        const Played p = playToEnd(m, stream);
        EXPECT_EQ(p.end, ActiveState::Stopped) << path;
        // The ramp came out in order: sample k is k / 32768.
        std::size_t k = 0;
        // k moves on only when the next expected sample appears: silent or repeated frames in
        // between are skipped, but a missing or reordered sample leaves k below 30000.
        for (float v : p.left) {
            if (k < 30000 && v == static_cast<float>(k) / 32768.0f)
                ++k;
        }
        EXPECT_EQ(k, 30000u) << path;
        m.engine->streamFree(stream);
        std::lock_guard lock(got.mutex);
        // Each callback must have received the body exactly as served, including the voice file's
        // zero-length header.
        EXPECT_EQ(got.bytes, path == "/a.wav" ? wav : voice);
    }
}

// With the length in the reply's header the sound starts while the rest of the
// body is still on its way, not after the whole download.
TEST(UrlStream, StartsBeforeTheBodyHasCome)
{
    const auto wav = asString(wavBytes(ramp(30000, 1), 44100));
    qvtest::LoopbackHttpServer server;
    // 44 + 2 * 10000 = 20044 bytes: the header plus 10000 mono 16-bit samples go first, and the
    // rest waits until release().
    server.route("/held.wav", {200, wav, 44 + 2 * 10000});
    ManualEngine m;
    const Handle stream = m.engine->streamCreateUrl(server.url("/held.wav"));
    ASSERT_NE(stream, 0u);
    m.engine->channelPlay(stream, true);
    // Any non-zero sample shows the sound started while the rest of the body was still held back.
    EXPECT_TRUE(qv::test::waitUntil([&] {
        const auto out = m.pull(256);
        return std::any_of(out.begin(), out.end(), [](float v) { return v != 0.0f; });
    }));
    server.release();
    EXPECT_EQ(playToEnd(m, stream).end, ActiveState::Stopped);
}

TEST(UrlStream, AFailedDownloadEndsTheStream)
{
    qvtest::LoopbackHttpServer server;
    server.route("/big.wav", {200, asString(wavBytes(ramp(30000, 1), 44100))});
    struct Case {
        std::string path;
        std::size_t cap;
    };
    // /missing.wav has no route; /big.wav is 44 + 60000 bytes, far over the 10000-byte cap.
    for (const Case& c : {Case{"/missing.wav", 1u << 20}, Case{"/big.wav", 10000}}) {
        EngineOptions options;
        ManualEngine m;
        Collected got;
        // The size cap comes from the options; rebuild the engine with it.
        options.url.maxBytes = c.cap;
        options.sinkFactory = [&m](int, const std::string&) {
            auto s = std::make_unique<ManualSink>();
            m.sink = s.get();
            return s;
        };
        // The engine is rebuilt because the cap is read only from the options it is built with;
        // the factory points m.sink at the new sink so m.pull reads from it.
        m.engine = std::make_unique<AudioEngine>(std::move(options));
        m.engine->init(-1);
        const Handle stream = m.engine->streamCreateUrl(server.url(c.path), got.callback());
        ASSERT_NE(stream, 0u);
        EXPECT_EQ(playToEnd(m, stream).end, ActiveState::Stopped) << c.path;
        std::lock_guard lock(got.mutex);
        // No bytes for the missing file, and at most the cap for the oversized one.
        EXPECT_LE(got.bytes.size(), c.path == "/missing.wav" ? 0u : c.cap);
    }
}

TEST(UrlStream, OnlyWebUrlsAreAccepted)
{
    ManualEngine m;
    // Each is refused with handle 0: other schemes, a bare path, an empty string, and an http URL
    // with no host.
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/a.wav", "http://", "javascript:alert(1)",
                            "/etc/passwd", "", "gopher://127.0.0.1/"}) {
        EXPECT_EQ(m.engine->streamCreateUrl(url), 0u) << url;
    }
}

TEST(UrlStream, FreeingStopsTheCallbackAtOnce)
{
    qvtest::LoopbackHttpServer server;
    server.route("/a.wav", {200, asString(wavBytes(ramp(30000, 1), 44100))});
    ManualEngine m;
    std::atomic<int> calls{0};
    std::atomic<bool> freed{false};
    std::atomic<bool> lateCall{false};
    const Handle stream = m.engine->streamCreateUrl(server.url("/a.wav"), [&](const void*, std::size_t) {
        if (freed)
            lateCall = true;
        ++calls;
    });
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(qv::test::waitUntil([&] { return calls > 0; }));
    EXPECT_TRUE(m.engine->streamFree(stream));
    // Set only after streamFree returns, so a callback that sees it true ran after the free.
    freed = true;
    EXPECT_FALSE(m.engine->streamFree(stream));
    // The reset waits for the workers, so any late call has already happened before lateCall is
    // read.
    m.engine.reset(); // waits for the cancelled workers
    EXPECT_FALSE(lateCall);
}

} // namespace
} // namespace qv::audio::test
