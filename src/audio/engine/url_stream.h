// A URL stream: libcurl fetches on one worker thread, libsndfile decodes the
// bytes as they arrive on another and fills a StreamRing for the mixer. Freeing
// never waits for the network: cancel() stops the caller's callback at once, and
// the engine keeps the cancelled stream until its workers have ended.
#pragma once

#include "audio/engine/audio_engine.h"
#include "audio/engine/stream_ring.h"

#include <memory>
#include <string>
#include <thread>

namespace qv::audio {

class UrlStream {
public:
    UrlStream(std::string url, DownloadCallback onData, const FetchPolicy& limits, DownloadEndCallback onEnd = {});
    ~UrlStream(); // cancels and joins the workers (quick once finished())

    // Neither download callback is called after this returns.
    void cancel();
    std::shared_ptr<StreamRing> ring() const;
    // Both workers are done, so destroying is instant.
    bool finished() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
    std::thread m_download;
    std::thread m_decode;
};

} // namespace qv::audio
