// libsndfile virtual I/O over a block of memory.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <span>

namespace qv::audio {

struct MemoryReader {
    std::span<const std::byte> bytes;
    sf_count_t position;
};

// Callbacks whose user data is a MemoryReader.
SF_VIRTUAL_IO memoryReaderIo();

} // namespace qv::audio
