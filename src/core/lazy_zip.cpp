// libzip, loaded when the first archive is unpacked; it brings libcrypto and
// libbz2, which a start that installs nothing never needs. Every libzip
// function the program calls is defined here and forwarded.
#include "core/lazy_library.h"

#include <zip.h>

namespace {

// Constant-initialized like the other lazy libraries; it is opened on the first call of any
// forwarder below.
qv::LazyLibrary libzip("libzip.so.4");

} // namespace

// The failure values follow libzip's own error conventions: null for archives, files and names, -1
// for counts, reads and status calls, and a fixed text from the strerror functions. A missing
// library therefore takes the callers' ordinary error paths. This zip_open leaves *error as the
// caller set it, and zip_error_init_with_code does nothing.
QV_LAZY_FUNCTION(libzip, zip_t*, zip_open, nullptr, (const char* path, int flags, int* error), (path, flags, error))
QV_LAZY_PROCEDURE(libzip, zip_discard, (zip_t * archive), (archive))
QV_LAZY_FUNCTION(libzip, zip_int64_t, zip_get_num_entries, -1, (zip_t * archive, zip_flags_t flags), (archive, flags))
QV_LAZY_FUNCTION(libzip, int, zip_stat_index, -1,
                 (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat),
                 (archive, index, flags, stat))
QV_LAZY_FUNCTION(libzip, const char*, zip_get_name, nullptr, (zip_t * archive, zip_uint64_t index, zip_flags_t flags),
                 (archive, index, flags))
QV_LAZY_FUNCTION(libzip, int, zip_file_get_external_attributes, -1,
                 (zip_t * archive, zip_uint64_t index, zip_flags_t flags, zip_uint8_t* opsys, zip_uint32_t* attributes),
                 (archive, index, flags, opsys, attributes))
QV_LAZY_FUNCTION(libzip, zip_file_t*, zip_fopen_index, nullptr,
                 (zip_t * archive, zip_uint64_t index, zip_flags_t flags), (archive, index, flags))
QV_LAZY_FUNCTION(libzip, zip_int64_t, zip_fread, -1, (zip_file_t * file, void* buffer, zip_uint64_t length),
                 (file, buffer, length))
QV_LAZY_FUNCTION(libzip, int, zip_fclose, -1, (zip_file_t * file), (file))
QV_LAZY_FUNCTION(libzip, const char*, zip_strerror, "libzip cannot be loaded", (zip_t * archive), (archive))
QV_LAZY_FUNCTION(libzip, const char*, zip_file_strerror, "libzip cannot be loaded", (zip_file_t * file), (file))
QV_LAZY_PROCEDURE(libzip, zip_error_init_with_code, (zip_error_t * error, int code), (error, code))
QV_LAZY_FUNCTION(libzip, const char*, zip_error_strerror, "libzip cannot be loaded", (zip_error_t * error), (error))
QV_LAZY_PROCEDURE(libzip, zip_error_fini, (zip_error_t * error), (error))
