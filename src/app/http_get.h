// One HTTP(S) GET into a file, run synchronously on the caller's (worker) thread.
// Only http and https are fetched, certificates and host names are verified, a
// stalled transfer times out, the body is capped, and nothing appears at the
// target unless the whole body arrived with status 200.
#pragma once

#include "core/clock.h"
#include "core/download_policy.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

// Where the body goes. The default writes "<target>.part" and renames it over the
// target on commit; an uncommitted part file is removed.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool write(const char* data, std::size_t size) = 0;
    virtual bool commit() = 0;
    // Why the last write or commit failed.
    virtual std::string error() const = 0;
};

class PartFileSink final : public ByteSink {
public:
    explicit PartFileSink(std::string target);
    ~PartFileSink() override;
    PartFileSink(const PartFileSink&) = delete;
    PartFileSink& operator=(const PartFileSink&) = delete;

    bool write(const char* data, std::size_t size) override;
    bool commit() override;
    std::string error() const override { return m_error; }

private:
    bool open();
    void discard();

    std::string m_target;
    std::string m_part;
    int m_fd = -1;
    bool m_committed = false;
    std::string m_error;
};

// What to fetch, under the program's download policy.
struct HttpGetOptions : FetchPolicy {
    std::string url;
    std::int64_t expectedSize = 0;    // bytes; 0 = unknown
    bool requireExpectedSize = false; // the body must be exactly expectedSize bytes
};

enum class HttpGetOutcome {
    Saved,
    BadUrl,       // not http(s), or plain http where https is required
    HttpStatus,   // the server answered with a status other than 200
    Stopped,      // the caller asked to stop
    TimedOut,
    TooLarge,     // above maxBytes, or not the expected size
    WriteFailed,  // the body could not be stored
    NetworkFailed // connection, TLS or protocol failure
};

struct HttpGetResult {
    HttpGetOutcome outcome = HttpGetOutcome::NetworkFailed;
    long status = 0;       // the HTTP status, when one arrived
    std::int64_t bytes = 0;
    std::string detail;    // a text for the log and the user (not translated)
};

// Called on the worker thread with the bytes received so far.
using HttpProgress = std::function<void(std::int64_t received)>;

// Performs the GET; returns when it ended for any reason. Setting stop makes it
// end within a fraction of a second. The stall time-out is measured on clock,
// read on the calling thread.
HttpGetResult httpGet(const HttpGetOptions& options, ByteSink& sink, const std::atomic<bool>& stop,
                      const HttpProgress& progress, const SteadyClock& clock = SteadyClock::system());

} // namespace qv
