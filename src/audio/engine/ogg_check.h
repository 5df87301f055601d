// libsndfile (1.2) loses the Vorbis decoder's set-up, about 6 KB, every time the
// headers of an Ogg Vorbis stream fail to read: the codec's own close routine is
// not installed yet on that error path, so nothing frees it. Every damaged sound
// from a content folder or a voice message would add to it. Ogg Vorbis data is
// therefore first checked here with libvorbis, which frees everything on every
// path, and handed to libsndfile only when its three headers read.
#pragma once

#include <sndfile.h>

#include <cstddef>
#include <functional>

namespace qv::audio {

enum class OggCheck {
    NotOggVorbis, // something else: libsndfile decides
    HeadersRead,  // safe to open
    Damaged,      // the headers do not read: do not open
};

// Reads the data from its start through `read` (bytes into the buffer, 0 at the
// end) as far as the end of the third Vorbis header.
OggCheck checkOggVorbisHeaders(const std::function<std::size_t(void*, std::size_t)>& read);

// sf_open_virtual behind the check: the reader is read from its start, sought
// back to 0 and then opened; nullptr for damaged Ogg Vorbis data.
SNDFILE* openVirtualChecked(SF_VIRTUAL_IO& io, SF_INFO& info, void* user);

// sf_open behind the same check.
SNDFILE* openFileChecked(const char* path, SF_INFO& info);

} // namespace qv::audio
