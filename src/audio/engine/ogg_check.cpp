/*
 * Checks an Ogg Vorbis file's three headers with libogg and libvorbis before libsndfile opens it,
 * and refuses only data found damaged. checkOggVorbisHeaders pulls bytes through a read callback
 * into HeaderReader, which splits pages, follows the first logical stream and feeds its packets to
 * libvorbis until the headers are read or a fault is seen. The two open functions wrap this for a
 * virtual stream and for a path.
 */
#include "audio/engine/ogg_check.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cstring>
#include <fstream>
#include <optional>

namespace qv::audio {

namespace {

// The headers of a sound come first; a comment header with a picture may be
// large, but nothing legitimate reads this far without finishing them.
constexpr std::size_t MaxHeaderBytes = 16 * 1024 * 1024;
constexpr std::size_t ChunkBytes = 4096;

// libogg and libvorbis state, released on every way out.
class HeaderReader {
public:
    HeaderReader()
    {
        ogg_sync_init(&m_sync);
        vorbis_info_init(&m_info);
        vorbis_comment_init(&m_comment);
    }
    ~HeaderReader()
    {
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
        // The stream state exists only once a first page has begun it.
        if (m_streamOpen)
            ogg_stream_clear(&m_stream);
        ogg_sync_clear(&m_sync);
    }
    HeaderReader(const HeaderReader&) = delete;
    HeaderReader& operator=(const HeaderReader&) = delete;

    bool feed(const void* bytes, std::size_t count)
    {
        // ogg_sync_buffer returns room for count bytes; ogg_sync_wrote then tells libogg how many
        // were filled.
        char* buffer = ogg_sync_buffer(&m_sync, static_cast<long>(count));
        if (!buffer)
            return false;
        std::memcpy(buffer, bytes, count);
        return ogg_sync_wrote(&m_sync, static_cast<long>(count)) == 0;
    }

    // Takes every complete page fed so far; a result once the headers are decided.
    std::optional<OggCheck> pages()
    {
        ogg_page page;
        while (ogg_sync_pageout(&m_sync, &page) == 1) {
            if (!m_streamOpen) {
                // The first stream is the one libsndfile reads.
                if (!ogg_page_bos(&page))
                    return OggCheck::NotOggVorbis;
                ogg_stream_init(&m_stream, ogg_page_serialno(&page));
                m_streamOpen = true;
            }
            // Pages of other logical streams in the same file are skipped.
            if (ogg_page_serialno(&page) != m_stream.serialno)
                continue;
            if (ogg_stream_pagein(&m_stream, &page) != 0)
                return OggCheck::Damaged;
            if (auto decided = packets())
                return decided;
        }
        return std::nullopt;
    }

private:
    std::optional<OggCheck> packets()
    {
        ogg_packet packet;
        // Stops after three packets (identification, comment, setup), so the packets after the
        // headers are left unread.
        for (int got; m_headers < 3 && (got = ogg_stream_packetout(&m_stream, &packet)) != 0;) {
            if (got < 0)
                return OggCheck::Damaged;
            // Only the first packet must be an identification header; a different one means
            // another codec, not damage.
            if (m_headers == 0 && vorbis_synthesis_idheader(&packet) != 1)
                return OggCheck::NotOggVorbis;
            if (vorbis_synthesis_headerin(&m_info, &m_comment, &packet) != 0)
                return OggCheck::Damaged;
            ++m_headers;
        }
        if (m_headers == 3)
            return OggCheck::HeadersRead;
        return std::nullopt;
    }

    ogg_sync_state m_sync{};
    ogg_stream_state m_stream{};
    bool m_streamOpen = false;
    vorbis_info m_info{};
    vorbis_comment m_comment{};
    int m_headers = 0;
};

} // namespace

OggCheck checkOggVorbisHeaders(const std::function<std::size_t(void*, std::size_t)>& read)
{
    char chunk[ChunkBytes];
    std::size_t got = read(chunk, 4);
    // Data not starting with an Ogg capture pattern is passed on unchecked; the four bytes stay in
    // chunk and are fed below with the rest.
    if (got < 4 || std::memcmp(chunk, "OggS", 4) != 0)
        return OggCheck::NotOggVorbis;
    HeaderReader reader;
    std::size_t total = got;
    while (got > 0 && total <= MaxHeaderBytes) {
        if (!reader.feed(chunk, got))
            return OggCheck::Damaged;
        if (auto decided = reader.pages())
            return *decided;
        got = read(chunk, sizeof chunk);
        total += got;
    }
    return OggCheck::Damaged; // the data ended (or went on too long) inside the headers
}

SNDFILE* openVirtualChecked(SF_VIRTUAL_IO& io, SF_INFO& info, void* user)
{
    // Rewound before and after: the check consumes bytes that libsndfile must read again from the
    // start.
    io.seek(0, SEEK_SET, user);
    const OggCheck check = checkOggVorbisHeaders([&](void* buffer, std::size_t count) {
        const sf_count_t n = io.read(buffer, static_cast<sf_count_t>(count), user);
        return n > 0 ? static_cast<std::size_t>(n) : std::size_t{0};
    });
    // NotOggVorbis still opens, so libsndfile can read the other formats it knows.
    if (check == OggCheck::Damaged)
        return nullptr;
    io.seek(0, SEEK_SET, user);
    return sf_open_virtual(&io, SFM_READ, &info, user);
}

SNDFILE* openFileChecked(const char* path, SF_INFO& info)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    const OggCheck check = checkOggVorbisHeaders([&](void* buffer, std::size_t count) {
        in.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
        // gcount() reports a short final read, and 0 at the end, which ends the loop in
        // checkOggVorbisHeaders.
        return static_cast<std::size_t>(in.gcount());
    });
    if (check == OggCheck::Damaged)
        return nullptr;
    return sf_open(path, SFM_READ, &info);
}

} // namespace qv::audio
