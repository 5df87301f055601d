// One received voice message: its address and, once a download of it went
// through to the end, its bytes, so that later plays come from memory.
//
// Each play that streams the address fills a download of its own on the audio
// library's download thread, under that download's lock. Only a download that
// ended complete is kept: one that stopped part-way (the line was cut, the
// message outgrew the cap, the user stopped it) is dropped, and the next play
// streams the message again.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace qv {

class VoiceDownload {
public:
    explicit VoiceDownload(std::size_t maxBytes) : m_maxBytes(maxBytes) {}

    // Download thread.
    void append(const void* data, std::size_t bytes);
    void end(bool complete);
    // Main thread: the bytes once the download ended complete; none before,
    // and none ever for a broken one.
    std::optional<std::string> takeComplete();

private:
    enum class State { Running, Complete, Broken };
    std::mutex m_mutex;
    std::string m_bytes;
    std::size_t m_maxBytes;
    State m_state = State::Running;
};

class VoiceClip {
public:
    VoiceClip(std::string url, std::size_t maxBytes) : m_url(std::move(url)), m_maxBytes(maxBytes) {}

    const std::string& url() const { return m_url; }
    // A new download of the address; an earlier one that did not finish is dropped.
    std::shared_ptr<VoiceDownload> beginDownload();
    // The stored bytes; empty until a download has finished complete.
    const std::string& memory();

private:
    std::string m_url;
    std::size_t m_maxBytes;
    std::string m_memory;
    std::shared_ptr<VoiceDownload> m_download;
};

} // namespace qv
