// Voice recording as a mono 16-bit 44100 Hz WAV image, into the recorder's own
// buffer or a caller's, and playback of the own buffer.
//
// The recording thread appends to the target (whose capacity is reserved at
// start, so it never reallocates there) or hands blocks to OnData on that
// thread. For voice chunks the owner can instead take the bytes on the main
// thread through OnMainData: the blocks pass a lock-free ring and arrive in
// their order, the last of them before Stop() returns. A recording that is
// never stopped ends at MaxSeconds.
#pragma once

#include "audio/engine/audio_engine.h"

#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qv {

class AudioOutput;

inline constexpr int WavHeaderSize = 44;

// The 44-byte header; both lengths are 0 while recording.
std::string VoiceWavHeader(std::uint32_t dataLength = 0);
// Sets bytes 4..7 to length - 8 and bytes 40..43 to length - 44.
void CompleteWavHeader(std::string& wav);

class TAudioRecorder {
public:
    // On the recording thread: (recorder, bytes, length).
    using TRecordDataEvent = std::function<void(TAudioRecorder&, const void*, std::size_t)>;
    // On the main thread, in order.
    using MainDataEvent = std::function<void(const char*, std::size_t)>;

    static constexpr int DefaultMaxSeconds = 5 * 60;

    explicit TAudioRecorder(AudioOutput& output);
    ~TAudioRecorder();
    TAudioRecorder(const TAudioRecorder&) = delete;
    TAudioRecorder& operator=(const TAudioRecorder&) = delete;

    // Records into target (emptied, header written) or the own buffer when null.
    bool Start(std::string* target = nullptr);
    // Stops; the own buffer's header is completed, a caller's stream is left to its owner.
    bool Stop(std::string* target = nullptr);
    // False as well once the recording device was closed under a running
    // recording (a device switch); the next Start then works again.
    bool IsRecording() const;
    // Counts the recordings started, so that a starter can tell its recording
    // from a later one of somebody else.
    std::uint64_t RecordingNumber() const { return m_recordingNumber; }

    bool Play();
    void StopPlayback();
    void SetVolume(double volume);
    float Volume() const { return m_volume; }

    const std::string& Buffer() const { return m_buffer; }
    TRecordDataEvent GetOnData() const { return m_onData; }
    void SetOnData(TRecordDataEvent handler) { m_onData = std::move(handler); }
    void SetOnMainData(MainDataEvent handler) { m_onMainData = std::move(handler); }
    // Called on the main thread after a recording stopped by itself at the cap.
    void SetOnCapped(std::function<void()> handler) { m_onCapped = std::move(handler); }

    void SetMaxSeconds(int seconds) { m_maxBytes = static_cast<std::size_t>(seconds) * 88200; }
    // Main thread: hands what the recording thread left in the ring to
    // OnMainData and finishes a capped recording. Runs from a timer while recording.
    void deliverPending();

private:
    bool recordProc(const void* data, std::size_t bytes);
    // Main thread, once the recording thread no longer runs our callback.
    void finishRecording(std::string* target);

    AudioOutput& m_output;
    std::string m_buffer;
    std::string* m_target = nullptr;
    float m_volume = 1.0f;
    TRecordDataEvent m_onData;
    MainDataEvent m_onMainData;
    std::function<void()> m_onCapped;
    std::atomic<audio::Handle> m_recordChannel{0};
    audio::Handle m_playbackSample = 0;
    audio::Handle m_playbackChannel = 0;
    std::size_t m_maxBytes = static_cast<std::size_t>(DefaultMaxSeconds) * 88200;
    std::uint64_t m_recordingNumber = 0;
    std::size_t m_recorded = 0;        // recording thread only
    std::atomic<bool> m_capped{false}; // set by the recording thread
    struct ByteRing;
    std::unique_ptr<ByteRing> m_ring;
    QTimer m_timer;
};

} // namespace qv
