/*
 * Implements libsndfile's read-only virtual I/O over a span of bytes held in a MemoryReader,
 * together with the WAV header fix. inspect copies and rewrites a zero-length header once. Every
 * later read overlays the rewritten bytes on whatever part of the first 44 bytes it returns.
 */
#include "audio/engine/sndfile_io.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qv::audio {

namespace {

sf_count_t memLength(void* user)
{
    return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->bytes.size());
}

sf_count_t memSeek(sf_count_t offset, int whence, void* user)
{
    auto* r = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(r->bytes.size());
    // Any whence other than SEEK_CUR or SEEK_END counts from the start.
    sf_count_t base = whence == SEEK_CUR ? r->position : whence == SEEK_END ? size : 0;
    // The position is clamped to the buffer: seeking to -10 gives 0, and seeking past the end
    // gives the size, so reads never start outside the bytes.
    r->position = std::clamp<sf_count_t>(base + offset, 0, size);
    return r->position;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user)
{
    auto* r = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(r->bytes.size());
    // Bytes left, capped at count and never below 0: with 100 bytes, position 90 and count 32, n
    // is 10.
    const sf_count_t n = std::clamp<sf_count_t>(size - r->position, 0, std::max<sf_count_t>(count, 0));
    if (n > 0)
        std::memcpy(ptr, r->bytes.data() + r->position, static_cast<std::size_t>(n));
    // Runs after the copy, so the rewritten header replaces the original bytes. It only touches
    // positions below 44.
    r->fix.apply(ptr, r->position, n);
    r->position += n;
    return n;
}

sf_count_t memWrite(const void*, sf_count_t, void*)
{
    // Writes are refused, so nothing changes the caller's bytes.
    return 0;
}

sf_count_t memTell(void* user)
{
    return static_cast<MemoryReader*>(user)->position;
}

std::uint32_t le32(const unsigned char* p)
{
    // p[3] is widened to unsigned before its shift, so the top byte is not shifted into an int's
    // sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
}

void putLe32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

} // namespace

void WavHeaderFix::inspect(const void* first44, std::size_t available)
{
    active = false;
    // Shorter data leaves the fix off.
    if (available < sizeof header)
        return;
    std::memcpy(header, first44, sizeof header);
    // Only a header with RIFF, WAVE and data at their fixed places and both lengths 0 is
    // rewritten. Any other file reads unchanged.
    if (std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0
        || std::memcmp(header + 36, "data", 4) != 0 || le32(header + 4) != 0 || le32(header + 40) != 0)
        return;
    putLe32(header + 4, 0x7FFFFFF0u);
    // The data length is the RIFF length less 36, the same relation wavHeader16 writes.
    putLe32(header + 40, 0x7FFFFFF0u - 36);
    active = true;
}

void WavHeaderFix::apply(void* dst, sf_count_t position, sf_count_t count) const
{
    if (!active)
        return;
    // Stops at count or at byte 44, whichever comes first: a 10-byte read from position 40
    // overlays only 4 bytes.
    for (sf_count_t i = 0; i < count && position + i < static_cast<sf_count_t>(sizeof header); ++i)
        static_cast<unsigned char*>(dst)[i] = header[position + i];
}

SF_VIRTUAL_IO memoryReaderIo()
{
    return SF_VIRTUAL_IO{memLength, memSeek, memRead, memWrite, memTell};
}

} // namespace qv::audio
