// The audio library the rest of the program plays and records through: output
// and capture devices, samples decoded from files or memory, channels with
// volume, pan and rate, URL streams, and recording with a callback.
//
// All calls come from the main thread. Handles are 32-bit with a generation
// count: a freed handle, or one of another kind, makes a call fail (false, 0 or
// Stopped), never reach another object.
#pragma once

#include "audio/engine/handles.h"
#include "audio/engine/sinks.h"
#include "core/download_policy.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace qv::audio {

class StreamRing;

enum class ActiveState {
    Stopped = 0,
    Playing = 1,
    Stalled = 2,
    Paused = 3
};
enum class Attribute {
    Freq = 1,
    Volume = 2,
    Pan = 3
};

// Record input flags.
inline constexpr std::uint32_t InputOff = 0x10000;
inline constexpr std::uint32_t InputOn = 0x20000;
inline constexpr std::uint32_t InputError = 0xFFFFFFFFu;

// Called on the capture thread with each block of recorded bytes; returning
// false stops the recording.
using RecordCallback = std::function<bool(Handle, const void* data, std::size_t bytes)>;
// Called on the download thread with each block of downloaded bytes, never
// after streamFree() has returned.
using DownloadCallback = std::function<void(const void* data, std::size_t bytes)>;
// Called once on the download thread when the transfer has ended: complete
// when every byte of the body came. Never after streamFree() has returned.
using DownloadEndCallback = std::function<void(bool complete)>;

// URL streams are sounds: a smaller cap and an end to the whole transfer.
inline FetchPolicy defaultStreamPolicy()
{
    FetchPolicy policy;
    policy.connectTimeoutSeconds = 10;
    policy.totalTimeoutSeconds = 120;
    policy.maxBytes = 16 << 20;
    return policy;
}

struct EngineOptions {
    int outputRate = 44100;
    // Makes the output sinks; empty = SDL devices and the null sink.
    SinkFactory sinkFactory;
    FetchPolicy url = defaultStreamPolicy();
    // A program that lists the output devices (qv-audio-devices) while the
    // sound system has not started; empty, or when it fails: SDL lists them.
    std::string deviceListHelper;
};

class AudioEngine {
public:
    explicit AudioEngine(EngineOptions options = {});
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Output devices: 0 is "No sound", 1.. the system's devices; nothing after the last.
    std::optional<std::string> deviceName(int index) const;
    // Capture devices from 0 up.
    std::optional<std::string> recordDeviceName(int index) const;

    // Opens output device (-1 default, 0 no sound, n). False when it cannot be had.
    bool init(int device);
    // Closes output and frees every sample, channel and stream.
    void free();
    // The open output device, -1 when none.
    int device() const;

    bool recordInit(int device); // -1 default
    void recordFree();
    int recordDevice() const; // -1 when none
    std::optional<std::string> recordInputName(int index) const;
    std::uint32_t recordGetInput(int index, float* volume = nullptr) const;
    bool recordSetInput(int index, std::uint32_t flags, float volume = -1);
    // Starts recording 16-bit PCM; 0 on failure. The callback never sees the
    // handle before this call has returned it.
    Handle recordStart(int freq, int channels, RecordCallback callback);
    // The capture device is open: only while a recording runs.
    bool captureOpen() const;
    // The recording still runs: not freed, and its device not closed under it.
    bool recordActive(Handle recording) const;

    Handle sampleLoadFile(const std::string& path);
    Handle sampleLoadMemory(std::span<const std::byte> bytes);
    // The sample's channel (one per sample: a sample plays once at a time).
    Handle sampleGetChannel(Handle sample);
    bool sampleFree(Handle sample);

    bool channelSetAttribute(Handle channel, Attribute attribute, float value);
    std::optional<float> channelGetAttribute(Handle channel, Attribute attribute) const;
    bool channelPlay(Handle channel, bool restart);
    bool channelPause(Handle channel);
    bool channelStop(Handle channel);
    ActiveState channelIsActive(Handle channel) const;

    // Streams a URL (http and https only) while it downloads; 0 when refused.
    Handle streamCreateUrl(const std::string& url, DownloadCallback onData = {}, DownloadEndCallback onEnd = {});
    // A stream fed by the caller from one producer thread through streamRing().
    // While it waits for data it does not keep the output open: whoever feeds
    // it calls wakeOutput() when there is more to play.
    Handle streamCreatePush(int rate, int channels);
    // Opens the output again if it was closed at rest.
    void wakeOutput();
    // Starts the sound system (loading its libraries) without opening a
    // device, so the first sound does not wait for it. For once the program is
    // up: a sound played before starts it then.
    void prepareOutput();
    // Whether the sound system was started (listing or opening a device):
    // a start that needs no device does not load it.
    bool soundSystemStarted() const;
    std::shared_ptr<StreamRing> streamRing(Handle stream);
    // Frees a stream or a recording.
    bool streamFree(Handle handle);

private:
    struct Private;
    const std::unique_ptr<Private> d;
};

} // namespace qv::audio
