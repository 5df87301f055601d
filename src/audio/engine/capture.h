// One SDL capture device delivering 16-bit PCM to a callback on SDL's capture
// thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace qv::audio {

class SdlAudio;

class CaptureDevice {
public:
    using Deliver = std::function<bool(void* data, std::size_t bytes)>;

    explicit CaptureDevice(SdlAudio& sdl);
    ~CaptureDevice();

    // Opens (paused) the device of that name; empty = the default device.
    bool open(const std::string& name, int freq, int channels);
    void close();
    bool isOpen() const;
    int freq() const;
    int channels() const;

    // Starts delivering; deliver returning false pauses the device.
    void start(Deliver deliver);
    // Pauses; after it returns the callback is not running and will not run.
    void stop();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace qv::audio
