// libogg and libvorbis, loaded when the first sound's headers are checked;
// a start without sound never needs them. Every function of theirs the
// program calls is defined here and forwarded.
#include "core/lazy_library.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

namespace {

// libogg and libvorbis are separate shared objects, so each gets its own LazyLibrary.
qv::LazyLibrary libogg("libogg.so.0");
qv::LazyLibrary libvorbis("libvorbis.so.0");

} // namespace

// The value after each name matches what the callers in ogg_check.cpp treat as failure or as
// nothing more: nullptr from ogg_sync_buffer makes feed() fail, 0 from ogg_sync_pageout ends the
// page loop, 0 from vorbis_synthesis_idheader reads as not Ogg Vorbis, and -1 from
// ogg_stream_pagein, ogg_stream_packetout or vorbis_synthesis_headerin reads as damaged.
QV_LAZY_FUNCTION(libogg, int, ogg_sync_init, -1, (ogg_sync_state * sync), (sync))
QV_LAZY_FUNCTION(libogg, int, ogg_sync_clear, 0, (ogg_sync_state * sync), (sync))
QV_LAZY_FUNCTION(libogg, char*, ogg_sync_buffer, nullptr, (ogg_sync_state * sync, long size), (sync, size))
QV_LAZY_FUNCTION(libogg, int, ogg_sync_wrote, -1, (ogg_sync_state * sync, long bytes), (sync, bytes))
QV_LAZY_FUNCTION(libogg, int, ogg_sync_pageout, 0, (ogg_sync_state * sync, ogg_page* page), (sync, page))
QV_LAZY_FUNCTION(libogg, int, ogg_page_bos, 0, (const ogg_page* page), (page))
QV_LAZY_FUNCTION(libogg, int, ogg_page_serialno, 0, (const ogg_page* page), (page))
QV_LAZY_FUNCTION(libogg, int, ogg_stream_init, -1, (ogg_stream_state * stream, int serial), (stream, serial))
QV_LAZY_FUNCTION(libogg, int, ogg_stream_clear, 0, (ogg_stream_state * stream), (stream))
QV_LAZY_FUNCTION(libogg, int, ogg_stream_pagein, -1, (ogg_stream_state * stream, ogg_page* page), (stream, page))
QV_LAZY_FUNCTION(libogg, int, ogg_stream_packetout, -1, (ogg_stream_state * stream, ogg_packet* packet),
                 (stream, packet))

QV_LAZY_PROCEDURE(libvorbis, vorbis_info_init, (vorbis_info * info), (info))
QV_LAZY_PROCEDURE(libvorbis, vorbis_info_clear, (vorbis_info * info), (info))
QV_LAZY_PROCEDURE(libvorbis, vorbis_comment_init, (vorbis_comment * comment), (comment))
QV_LAZY_PROCEDURE(libvorbis, vorbis_comment_clear, (vorbis_comment * comment), (comment))
QV_LAZY_FUNCTION(libvorbis, int, vorbis_synthesis_idheader, 0, (ogg_packet * packet), (packet))
QV_LAZY_FUNCTION(libvorbis, int, vorbis_synthesis_headerin, -1,
                 (vorbis_info * info, vorbis_comment* comment, ogg_packet* packet), (info, comment, packet))
