// Decoded sample data: interleaved float frames at the file's own rate, never
// changed after decoding, so the mixer can read it without locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv::audio {

struct Pcm {
    std::vector<float> samples; // interleaved, channels per frame
    int channels = 1;           // 1 or 2 (more are mixed down to 2)
    int rate = 44100;
    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

// Files larger than this are refused: sounds and voice messages are short.
inline constexpr std::int64_t MaxDecodedFrames = 44100LL * 60 * 10;

// The 44-byte header of a 16-bit PCM WAV file. A data length of 0 leaves both
// lengths 0, as a recording that is still running writes it.
std::string wavHeader16(int rate, int channels, std::uint32_t dataLength);

// Decodes a whole file (Ogg Vorbis, WAV, FLAC, MP3 ... whatever libsndfile reads).
// Returns false with an empty result for a missing, unreadable or oversized file.
bool decodeFile(const std::string& path, Pcm& out);

// The same from bytes in memory.
bool decodeMemory(std::span<const std::byte> bytes, Pcm& out);

} // namespace qv::audio
