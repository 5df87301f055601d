#include "audio/engine/sndfile_io.h"

#include <algorithm>
#include <cstring>

namespace qv::audio {

namespace {

sf_count_t memLength(void* user) { return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->bytes.size()); }

sf_count_t memSeek(sf_count_t offset, int whence, void* user)
{
    auto* r = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(r->bytes.size());
    sf_count_t base = whence == SEEK_CUR ? r->position : whence == SEEK_END ? size : 0;
    r->position = std::clamp<sf_count_t>(base + offset, 0, size);
    return r->position;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user)
{
    auto* r = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(r->bytes.size());
    const sf_count_t n = std::clamp<sf_count_t>(size - r->position, 0, std::max<sf_count_t>(count, 0));
    if (n > 0)
        std::memcpy(ptr, r->bytes.data() + r->position, static_cast<std::size_t>(n));
    r->position += n;
    return n;
}

sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t memTell(void* user) { return static_cast<MemoryReader*>(user)->position; }

} // namespace

SF_VIRTUAL_IO memoryReaderIo() { return SF_VIRTUAL_IO{memLength, memSeek, memRead, memWrite, memTell}; }

} // namespace qv::audio
