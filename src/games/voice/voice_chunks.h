// A voice message travels to the service in chunks while it is recorded: the
// recorder's byte stream (WAV header first) is cut whenever more than 64 KB
// have gathered; each chunk is compressed with zlib and encoded as base64, an
// empty one is sent as "*". The last chunk is marked and always leaves after
// every earlier one.
//
// VoiceChunker takes the bytes on whatever thread the recorder delivers them
// and keeps the cut chunks in their order under one lock until the main thread
// takes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::size_t VoiceChunkBytes = 64 * 1024;

// zlib (with header, default level) then base64; "*" for no bytes.
std::string EncodeVoiceChunk(std::string_view bytes);
// The bytes of an encoded chunk; none for "*", "err" on bad data.
std::string DecodeVoiceChunk(std::string_view text);

struct VoiceChunk {
    std::uint16_t number = 0;
    bool last = false;
    std::string encoded;
};

class VoiceChunker {
public:
    // Any thread. Appends; a buffer of more than VoiceChunkBytes becomes a
    // chunk. True when a chunk became ready. Bytes after finish() are dropped.
    bool append(const char* data, std::size_t bytes);
    // Once the recorder no longer delivers: what is left becomes the last chunk
    // (even when empty). Later calls do nothing.
    void finish();
    // The chunks ready so far, in their order.
    std::vector<VoiceChunk> takeReady();
    bool finished() const;

private:
    void cut(bool last); // with the lock held

    mutable std::mutex m_mutex;
    std::string m_buffer;
    std::deque<VoiceChunk> m_ready;
    std::uint16_t m_next = 0;
    bool m_finished = false;
};

} // namespace qv
