// libsndfile virtual I/O over a block of memory.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <span>

namespace qv::audio {

// A WAV file written while recording has both lengths 0 until it is closed, and
// voice messages travel that way. This header fix says "until the end of the
// file" instead, which libsndfile then cuts to the real length.
struct WavHeaderFix {
    bool active = false;
    unsigned char header[44] = {};

    // Looks at the first 44 bytes of a file.
    void inspect(const void* first44, std::size_t available);
    // Overlays the fixed header on bytes just read from position.
    void apply(void* dst, sf_count_t position, sf_count_t count) const;
};

struct MemoryReader {
    std::span<const std::byte> bytes;
    sf_count_t position;
    WavHeaderFix fix;
};

// Callbacks whose user data is a MemoryReader.
SF_VIRTUAL_IO memoryReaderIo();

} // namespace qv::audio
