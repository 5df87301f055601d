// Recording a voice message at a table and sending it while it runs. The
// recorder's bytes (on whatever thread it delivers them) are cut into chunks;
// the chunks go out as "msgvc" requests on the main thread, in their order,
// the last one when the recording stops, after every earlier one.
//
// A press of the voice key starts or stops; presses within a second of a start
// while nothing records are taken as a double press and ignored. While this
// chat records, watch() every 100 ms applies push-to-talk (Ctrl held after the
// first second keeps it going up to 30 s, releasing Ctrl stops it) and the
// 10 s limit without Ctrl. Main thread only, except the recorder's sink.
#pragma once

#include "core/clock.h"
#include "games/voice/voice_chunks.h"
#include "games/voice/voice_recorder.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// Who a message is for and when it started, as "msgvc" carries them.
struct VoiceAddress {
    std::uint32_t voiceId = 0;
    std::string recipient = "*"; // the recipient's id, "#" and name; "*" for everybody
    std::int64_t startUnix = 0;
};

// The chat's side of a recording: its captions and sounds.
struct VoiceRecordingEvents {
    std::function<void()> starting;             // before the recorder starts
    std::function<void(RecordRefusal)> refused; // the recorder did not start
    std::function<void()> stopped;              // the recording ended, its last chunk sent
};

enum class VoicePress { Ignored, Started, Stopped, Refused };

class VoiceRecording {
public:
    // Sends one chunk: the six parameters of "msgvc".
    using SendChunk = std::function<void(std::vector<std::string> params)>;

    VoiceRecording(IVoiceRecorder& recorder, const SteadyClock& clock, SendChunk send, VoiceRecordingEvents events);
    // A running recording is stopped and its last chunk sent.
    ~VoiceRecording();
    VoiceRecording(const VoiceRecording&) = delete;
    VoiceRecording& operator=(const VoiceRecording&) = delete;

    // The voice key. mayStart: the own chat is on and input is allowed.
    // address is asked for only when a recording starts.
    VoicePress press(bool mayStart, const std::function<VoiceAddress()>& address);
    // Stops this chat's recording; nothing when it has none.
    void stop();
    // Every 100 ms while active().
    void watch(bool ctrlHeld);
    // This chat's recording runs (or ended under it and is not finished yet).
    bool active() const { return m_session != nullptr; }
    // Any recording of the program runs.
    bool anyRecording() const { return m_recorder.recording(); }

private:
    struct Session;
    VoicePress begin(const std::function<VoiceAddress()>& address);
    void finish();
    void sendReady();

    IVoiceRecorder& m_recorder;
    const SteadyClock& m_clock;
    SendChunk m_send;
    VoiceRecordingEvents m_events;
    std::shared_ptr<Session> m_session;
    std::uint64_t m_number = 0;
    std::optional<SteadyClock::TimePoint> m_startedAt;
    bool m_pushToTalk = false;
    // Chunks cut on the recorder's thread are sent from this object's thread.
    QObject m_mainThread;
};

} // namespace qv
