// SDL 2 keeps its open devices in a table without a lock of its own, and the
// output device is opened and closed on the idle sink's thread while a
// recording opens the capture device on the main thread: every open and close
// of an SDL device holds this lock.
#pragma once

#include <mutex>

namespace qv::audio {

inline std::mutex& SdlDeviceLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace qv::audio
