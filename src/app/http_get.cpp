/*
 * Streams the body of an HTTP GET through curl into a ByteSink and turns the way the transfer
 * ended into an HttpGetOutcome. httpGet fills a Transfer record, which onBody and onProgress share
 * through curl's user pointers. onBody refuses any body under a status other than 200, enforces
 * the byte cap and forwards bytes to the sink. onProgress handles the stop flag, the stall
 * time-out and progress reports. After curl_easy_perform returns, classify maps the flags and the
 * curl code to a result, and only a complete 200 body reaches sink.commit, which for PartFileSink
 * renames the part file over the target.
 */
#include "app/http_get.h"

#include <curl/curl.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qv {

// ---- PartFileSink ----

PartFileSink::PartFileSink(std::string target) : m_target(std::move(target)), m_part(m_target + ".part") {}

PartFileSink::~PartFileSink()
{
    if (!m_committed)
        discard();
}

bool PartFileSink::open()
{
    if (m_fd >= 0)
        return true;
    // O_TRUNC empties a part file left by an earlier attempt. O_NOFOLLOW makes the open fail when
    // the part path is a symbolic link. Mode 0600 gives read and write access to the owner only.
    m_fd = ::open(m_part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_error = m_part + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool PartFileSink::write(const char* data, std::size_t size)
{
    if (!open())
        return false;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns zero without an error is reported as a full disk, so the loop
        // cannot spin forever.
        if (n <= 0) {
            m_error = m_part + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

bool PartFileSink::commit()
{
    if (!open()) // an empty body still makes an (empty) file
        return false;
    // The data is synced before the rename. The descriptor is closed and m_fd reset whatever the
    // outcome, so it is never closed twice.
    const bool synced = ::fsync(m_fd) == 0;
    const int closeErr = ::close(m_fd) == 0 ? 0 : errno;
    m_fd = -1;
    if (!synced || closeErr != 0) {
        m_error = m_part + ": " + std::strerror(closeErr ? closeErr : errno);
        return false;
    }
    if (std::rename(m_part.c_str(), m_target.c_str()) != 0) {
        m_error = m_target + ": " + std::strerror(errno);
        return false;
    }
    m_committed = true;
    return true;
}

void PartFileSink::discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(m_part.c_str());
    }
}

// ---- the transfer ----

namespace {

// State shared by httpGet and both callbacks for one transfer. received counts the accepted body
// bytes, reported is the count last passed to progress, and lastData is when received last grew,
// as seen by onProgress.
struct Transfer {
    CURL* curl = nullptr;
    ByteSink* sink = nullptr;
    const std::atomic<bool>* stop = nullptr;
    const HttpProgress* progress = nullptr;
    std::int64_t maxBytes = 0;
    std::int64_t received = 0;
    std::int64_t reported = 0;
    long badStatus = 0;
    std::chrono::milliseconds stallTimeout{0};
    const SteadyClock* clock = nullptr;
    SteadyClock::TimePoint lastData;
    bool stalled = false;
    bool tooLarge = false;
    bool writeFailed = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    // Returning anything other than bytes, here CURL_WRITEFUNC_ERROR, makes curl abort the
    // transfer with a write error.
    const size_t bytes = size * count;
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) { // never store an error page
        t->badStatus = status;
        return CURL_WRITEFUNC_ERROR;
    }
    // Checked before writing, so the sink never gets more than maxBytes: with a cap of 1000 and
    // 900 received, a 200-byte chunk is refused whole.
    if (t->received + std::int64_t(bytes) > t->maxBytes) {
        t->tooLarge = true;
        return CURL_WRITEFUNC_ERROR;
    }
    if (!t->sink->write(data, bytes)) {
        t->writeFailed = true;
        return CURL_WRITEFUNC_ERROR;
    }
    t->received += std::int64_t(bytes);
    return bytes;
}

// Called by curl often, also while nothing arrives: the place to stop at once.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->stop->load())
        return 1;
    const auto now = t->clock->now();
    // No new bytes since the last call: with a 30 s stallTimeout, the first call more than 30 s
    // after lastData ends the transfer.
    if (t->received == t->reported) {
        t->stalled = now - t->lastData > t->stallTimeout;
        return t->stalled ? 1 : 0;
    }
    t->lastData = now;
    t->reported = t->received;
    if (*t->progress)
        (*t->progress)(t->received);
    return 0;
}

HttpGetResult failure(HttpGetOutcome outcome, std::string detail, const Transfer& t, long status = 0)
{
    return HttpGetResult{outcome, status, t.received, std::move(detail)};
}

HttpGetResult classify(CURLcode rc, const Transfer& t, const char* errorBuffer, long status)
{
    // The order matters. A refused status outranks the write error it caused in curl. A stall and
    // a stop both end as CURLE_ABORTED_BY_CALLBACK, so stalled is checked first.
    if (t.badStatus != 0 || (rc == CURLE_OK && status != 200))
        return failure(HttpGetOutcome::HttpStatus, "HTTP status " + std::to_string(t.badStatus ? t.badStatus : status), t,
                       t.badStatus ? t.badStatus : status);
    if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
        return failure(HttpGetOutcome::TooLarge, "the download is larger than allowed", t, status);
    if (t.writeFailed)
        return failure(HttpGetOutcome::WriteFailed, t.sink->error(), t, status);
    if (t.stalled)
        return failure(HttpGetOutcome::TimedOut, "no data arrived for too long", t, status);
    if (rc == CURLE_ABORTED_BY_CALLBACK)
        return failure(HttpGetOutcome::Stopped, "stopped", t, status);
    if (rc == CURLE_OPERATION_TIMEDOUT)
        return failure(HttpGetOutcome::TimedOut, errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc), t, status);
    if (rc == CURLE_UNSUPPORTED_PROTOCOL)
        return failure(HttpGetOutcome::BadUrl, errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc), t, status);
    return failure(HttpGetOutcome::NetworkFailed, errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc), t, status);
}

void setCallbacks(CURL* c, Transfer& t, char* errorBuffer)
{
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
}

} // namespace

HttpGetResult httpGet(const HttpGetOptions& options, ByteSink& sink, const std::atomic<bool>& stop,
                      const HttpProgress& progress, const SteadyClock& clock)
{
    Transfer t;
    t.clock = &clock;
    t.lastData = clock.now();
    t.sink = &sink;
    t.stop = &stop;
    t.progress = &progress;
    t.maxBytes = options.maxBytes;
    t.stallTimeout = options.stallTimeout;
    // The cap shrinks to the expected size, so a longer body is cut off during the transfer: a 10
    // MB maxBytes with expectedSize 4096 gives a cap of 4096.
    if (options.requireExpectedSize && options.expectedSize > 0)
        t.maxBytes = std::min(t.maxBytes, options.expectedSize);
    if (!isFetchableUrl(options.url, options.httpsOnly))
        return failure(HttpGetOutcome::BadUrl, "refused address: " + options.url, t);

    const CurlEasy curl = makeFetch(options.url, options);
    if (!curl)
        return failure(HttpGetOutcome::NetworkFailed, "the HTTP client could not start", t);
    t.curl = curl.get();
    // curl writes its message here during the transfer. It starts zeroed, so classify falls back
    // to curl_easy_strerror when nothing was written.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    setCallbacks(curl.get(), t, errorBuffer);
    const CURLcode rc = curl_easy_perform(curl.get());
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (rc != CURLE_OK || status != 200)
        return classify(rc, t, errorBuffer, status);
    // A body of any length other than expectedSize, a shorter one included, is reported as
    // TooLarge and never committed.
    if (options.requireExpectedSize && t.received != options.expectedSize)
        return failure(HttpGetOutcome::TooLarge,
                       "expected " + std::to_string(options.expectedSize) + " bytes, got " + std::to_string(t.received),
                       t, status);
    if (!sink.commit()) {
        t.writeFailed = true;
        return failure(HttpGetOutcome::WriteFailed, sink.error(), t, status);
    }
    // onProgress may not have passed on the last bytes before the transfer ended, so the final
    // count is reported here.
    if (progress)
        progress(t.received);
    return HttpGetResult{HttpGetOutcome::Saved, status, t.received, {}};
}

} // namespace qv
