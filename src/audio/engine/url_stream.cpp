/*
 * Plays audio from a URL while it downloads. The constructor starts two threads: one downloads the
 * body through curl and appends it to State's bytes, and the other reads those growing bytes with
 * libsndfile and writes stereo frames into the StreamRing. Both threads share State through a
 * shared_ptr, wake each other through its condition variable and watch its cancelled flag. cancel
 * also clears the caller's callbacks under callbackMutex, so none of them runs afterwards. The
 * destructor cancels and then joins both threads.
 */
#include "audio/engine/url_stream.h"

#include "audio/engine/ogg_check.h"
#include "audio/engine/sndfile_io.h"
#include "core/download_policy.h"

#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::audio {

struct UrlStream::State {
    std::string url;
    FetchPolicy limits;
    // Always two channels, with room for 65536 frames. The rate stays 0 until the decoder has read
    // the header.
    std::shared_ptr<StreamRing> ring = std::make_shared<StreamRing>(2, 0, 1 << 16);

    std::mutex mutex; // guards the fields below
    std::condition_variable changed;
    std::vector<char> bytes;
    // Stays -1 until the reply states a length within maxBytes.
    long long contentLength = -1;
    bool downloadDone = false;
    bool cancelled = false;

    std::mutex callbackMutex; // held while the caller's callback runs
    DownloadCallback onData;
    DownloadEndCallback onEnd;

    // Each thread decrements this as it ends, so finished() is true only after both threads have
    // returned.
    std::atomic<int> workersLeft{2};

    CURL* curl = nullptr; // the download thread's transfer, read by its callbacks only
};

namespace {

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* s = static_cast<UrlStream::State*>(user);
    const std::size_t n = size * count;
    // The decoder asks for the file's length as it opens it; known from the
    // reply's header, it can start before the whole body has come.
    curl_off_t length = -1;
    // If the length cannot be read, it stays -1, meaning unknown.
    if (s->curl && curl_easy_getinfo(s->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        length = -1;
    {
        std::lock_guard lock(s->mutex);
        // Checked before appending, so the bytes never exceed maxBytes: with a limit of 1000 and
        // 900 bytes held, a 200-byte chunk ends the transfer.
        if (s->cancelled || s->bytes.size() + n > static_cast<std::uint64_t>(s->limits.maxBytes))
            return 0; // aborts the transfer
        s->bytes.insert(s->bytes.end(), data, data + n);
        // Only the first usable length is kept. A length above maxBytes is ignored.
        if (s->contentLength < 0 && length >= 0 && length <= s->limits.maxBytes)
            s->contentLength = length;
    }
    // Wakes the decoder and the growing reader, which wait for bytes. This happens after the state
    // lock is released and before the caller's callback runs.
    s->changed.notify_all();
    // Holding callbackMutex here lets cancel wait for a running callback before it clears the
    // callbacks.
    std::lock_guard lock(s->callbackMutex);
    if (s->onData)
        s->onData(data, n);
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* s = static_cast<UrlStream::State*>(user);
    std::lock_guard lock(s->mutex);
    // A non-zero return makes curl abort the transfer, so a cancel takes effect even while no body
    // data arrives.
    return s->cancelled ? 1 : 0;
}

void download(const std::shared_ptr<UrlStream::State>& s)
{
    bool complete = false;
    // If setup fails, complete stays false, but the download is still marked done below so that
    // waiting readers wake.
    const CurlEasy curl = makeFetch(s->url, s->limits);
    if (curl) {
        CURL* c = curl.get();
        s->curl = c;
        // HTTP error statuses fail the transfer instead of passing an error page to the decoder.
        curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, s.get());
        // curl calls the progress function only when this is 0, and onProgress is what notices a
        // cancel.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, s.get());
        complete = curl_easy_perform(c) == CURLE_OK;
    }
    {
        std::lock_guard lock(s->mutex);
        s->downloadDone = true;
        // A transfer cut short by cancel reports false even if curl returned OK.
        complete = complete && !s->cancelled;
    }
    s->changed.notify_all();
    std::lock_guard lock(s->callbackMutex);
    if (s->onEnd)
        s->onEnd(complete);
}

// libsndfile reads the growing download; a read waits until the bytes are there
// or the download has ended.
struct GrowingReader {
    UrlStream::State* s;
    sf_count_t position = 0;
    WavHeaderFix fix;
};

sf_count_t growLength(void* user)
{
    auto* r = static_cast<GrowingReader*>(user);
    std::unique_lock lock(r->s->mutex);
    // Formats that look at the end of the file need its length before it all came.
    r->s->changed.wait(lock, [r] { return r->s->contentLength >= 0 || r->s->downloadDone || r->s->cancelled; });
    // While bytes are still arriving, the announced length is used. Once the download is done, or
    // when no length is known, the result is the number of bytes received.
    return r->s->contentLength >= 0 && !r->s->downloadDone ? r->s->contentLength
                                                           : static_cast<sf_count_t>(r->s->bytes.size());
}

sf_count_t growSeek(sf_count_t offset, int whence, void* user)
{
    auto* r = static_cast<GrowingReader*>(user);
    const sf_count_t base = whence == SEEK_CUR ? r->position : whence == SEEK_END ? growLength(user) : 0;
    // Only clamped below, so a position past the bytes received is allowed: growRead then waits
    // for the bytes or returns 0.
    r->position = std::max<sf_count_t>(0, base + offset);
    return r->position;
}

sf_count_t growRead(void* ptr, sf_count_t count, void* user)
{
    auto* r = static_cast<GrowingReader*>(user);
    auto* s = r->s;
    std::unique_lock lock(s->mutex);
    // Waits for the whole requested range, not just part of it, unless the download ended or was
    // cancelled. libsndfile therefore sees a short read only at the real end.
    s->changed.wait(lock, [&] {
        return s->cancelled || s->downloadDone || static_cast<sf_count_t>(s->bytes.size()) >= r->position + count;
    });
    // A cancelled read returns nothing, which ends the sf_readf_float loop in decode.
    if (s->cancelled)
        return 0;
    const auto have = static_cast<sf_count_t>(s->bytes.size());
    const sf_count_t n = std::clamp<sf_count_t>(have - r->position, 0, count);
    if (n > 0)
        std::memcpy(ptr, s->bytes.data() + r->position, static_cast<std::size_t>(n));
    r->fix.apply(ptr, r->position, n);
    r->position += n;
    return n;
}

sf_count_t growWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t growTell(void* user) { return static_cast<GrowingReader*>(user)->position; }

bool cancelled(UrlStream::State& s)
{
    std::lock_guard lock(s.mutex);
    return s.cancelled;
}

void decode(const std::shared_ptr<UrlStream::State>& s)
{
    {
        std::unique_lock lock(s->mutex);
        // Waits for the first 44 bytes so that inspect sees a whole header. A download that
        // finished shorter than that leaves the fix off.
        s->changed.wait(lock, [&] { return s->bytes.size() >= 44 || s->downloadDone || s->cancelled; });
    }
    GrowingReader reader{s.get(), 0, {}};
    {
        std::lock_guard lock(s->mutex);
        reader.fix.inspect(s->bytes.data(), s->bytes.size());
    }
    SF_VIRTUAL_IO io{growLength, growSeek, growRead, growWrite, growTell};
    SF_INFO info{};
    // Opening reads the start of the data and seeks back, and growRead blocks until those bytes
    // have arrived.
    SNDFILE* file = cancelled(*s) ? nullptr : openVirtualChecked(io, info, &reader);
    // The same channel and rate limits as readAll, checked before the ring is given a rate.
    if (file && info.channels >= 1 && info.samplerate > 0 && info.samplerate <= 384000) {
        // The mixer learns the rate only here, once the header has been read.
        s->ring->setRate(info.samplerate);
        std::vector<float> in(1024 * static_cast<std::size_t>(info.channels));
        std::vector<float> stereo(1024 * 2);
        for (;;) {
            const sf_count_t got = sf_readf_float(file, in.data(), 1024);
            if (got <= 0)
                break;
            for (sf_count_t f = 0; f < got; ++f) {
                const float* frame = in.data() + f * info.channels;
                // Only the first two channels are kept, and mono is copied to both sides.
                stereo[2 * f] = frame[0];
                stereo[2 * f + 1] = info.channels > 1 ? frame[1] : frame[0];
            }
            std::size_t done = 0;
            // The ring may be full, so the loop retries every 5 ms until the mixer has made room
            // or the stream is cancelled.
            while (done < static_cast<std::size_t>(got) && !cancelled(*s)) {
                done += s->ring->write(stereo.data() + 2 * done, static_cast<std::size_t>(got) - done);
                if (done < static_cast<std::size_t>(got))
                    std::this_thread::sleep_for(std::chrono::milliseconds(5)); // the mixer drains it
            }
            if (cancelled(*s))
                break;
        }
    }
    if (file)
        sf_close(file);
    // Called on every path, including a failed open, so the consumer ends instead of waiting for
    // frames that never come.
    s->ring->finish();
}

} // namespace

UrlStream::UrlStream(std::string url, DownloadCallback onData, const FetchPolicy& limits, DownloadEndCallback onEnd)
    : m_state(std::make_shared<State>())
{
    m_state->url = std::move(url);
    m_state->limits = limits;
    m_state->onData = std::move(onData);
    m_state->onEnd = std::move(onEnd);
    // Each lambda holds its own shared_ptr, which keeps State alive for as long as its thread
    // runs.
    m_download = std::thread([s = m_state] {
        download(s);
        s->workersLeft.fetch_sub(1);
    });
    m_decode = std::thread([s = m_state] {
        decode(s);
        s->workersLeft.fetch_sub(1);
    });
}

UrlStream::~UrlStream()
{
    // Cancelling first ends the waits in both threads, so the joins below do not wait for the
    // whole download.
    cancel();
    m_download.join();
    m_decode.join();
}

void UrlStream::cancel()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->cancelled = true;
    }
    m_state->changed.notify_all();
    // Taking callbackMutex waits out a callback that is already running. After these clears,
    // neither callback is called again.
    std::lock_guard lock(m_state->callbackMutex);
    m_state->onData = nullptr;
    m_state->onEnd = nullptr;
}

std::shared_ptr<StreamRing> UrlStream::ring() const { return m_state->ring; }

bool UrlStream::finished() const { return m_state->workersLeft.load() == 0; }

} // namespace qv::audio
