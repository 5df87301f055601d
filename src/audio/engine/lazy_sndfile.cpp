// libsndfile, loaded when the first sound is decoded; with it come the codecs
// it depends on (FLAC, Opus, MPEG...), which a start without sound never needs.
// Every libsndfile function the program calls is defined here and forwarded.
#include "core/lazy_library.h"

#include <sndfile.h>

namespace {

qv::LazyLibrary sndfile("libsndfile.so.1");

} // namespace

QV_LAZY_FUNCTION(sndfile, SNDFILE*, sf_open, nullptr, (const char* path, int mode, SF_INFO* info), (path, mode, info))
QV_LAZY_FUNCTION(sndfile, SNDFILE*, sf_open_virtual, nullptr, (SF_VIRTUAL_IO * io, int mode, SF_INFO* info, void* user),
                 (io, mode, info, user))
QV_LAZY_FUNCTION(sndfile, sf_count_t, sf_readf_float, 0, (SNDFILE * file, float* frames, sf_count_t count),
                 (file, frames, count))
QV_LAZY_FUNCTION(sndfile, int, sf_close, 0, (SNDFILE * file), (file))
