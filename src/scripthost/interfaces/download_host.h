// What the package and cache handling of an interface needs from the
// application: the download window for content archives, and the codec of
// the cache files.
#pragma once

#include "scripthost/interfaces/interface_cache.h"

#include <cstdint>
#include <string>

namespace qv {

enum class DownloadResult : std::uint8_t {
    Ok,
    Failed,
    Cancelled,
    WrongSize // the body was not the size announced; the transfer stopped there
};

class IDownloadHost {
public:
    virtual ~IDownloadHost() = default;

    // The modal download window: fetches url into target; the expected size
    // (0 = unknown) moves its progress bar and is the most that is taken.
    virtual DownloadResult download(const std::string& url, const std::string& target, std::uint64_t expectedSize) = 0;
    virtual PackFn packer() = 0;
    virtual UnpackFn unpacker() = 0;
};

} // namespace qv
