/*
 * Runs one chat's recording as a session. begin() gives the recorder a sink that feeds the
 * session's chunker and queues sendReady() on m_mainThread whenever a chunk is ready. Every way
 * out goes through finish(), which sends the last chunk and drops the session; this includes a
 * recording that ended under the chat.
 */
#include "games/voice/voice_recording.h"

#include <chrono>

namespace qv {

using namespace std::chrono_literals;

// Shared with the sink, so the chunker outlives m_session's reset for as long as the recorder
// still holds the sink.
struct VoiceRecording::Session {
    VoiceAddress address;
    VoiceChunker chunker;
};

VoiceRecording::VoiceRecording(IVoiceRecorder& recorder, const SteadyClock& clock, SendChunk send,
                               VoiceRecordingEvents events)
    : m_recorder(recorder), m_clock(clock), m_send(std::move(send)), m_events(std::move(events))
{
}

VoiceRecording::~VoiceRecording()
{
    // Emptied first, so the stop below sends the last chunk without calling back into the chat.
    m_events = {};
    stop();
}

VoicePress VoiceRecording::press(bool mayStart, const std::function<VoiceAddress()>& address)
{
    if (m_session && !m_recorder.recording(m_number))
        finish(); // it ended under us (a device switch); this press may start anew
    if (m_session) {
        stop();
        return VoicePress::Stopped;
    }
    const auto now = m_clock.now();
    // An ignored press moves the start to now, so quick repeats stay ignored. begin() sets the
    // start before the recorder answers, so a refused start counts too.
    if (m_startedAt && now - *m_startedAt < 1s && !m_recorder.recording()) {
        m_startedAt = now;
        return VoicePress::Ignored;
    }
    if (!mayStart || m_recorder.recording())
        return VoicePress::Ignored;
    return begin(address);
}

VoicePress VoiceRecording::begin(const std::function<VoiceAddress()>& address)
{
    if (m_events.starting)
        m_events.starting();
    auto session = std::make_shared<Session>();
    session->address = address();
    m_startedAt = m_clock.now();
    m_pushToTalk = false;
    QObject* mainThread = &m_mainThread;
    // The recorder calls this on its own thread until stop() has returned,
    // which the destructor waits for, so the object outlives every call.
    const auto started = m_recorder.start([session, mainThread, this](const char* data, std::size_t bytes) {
        if (session->chunker.append(data, bytes))
            QMetaObject::invokeMethod(mainThread, [this] { sendReady(); }, Qt::QueuedConnection);
    });
    if (started.number == 0) {
        if (m_events.refused)
            m_events.refused(started.refusal);
        return VoicePress::Refused;
    }
    m_session = std::move(session);
    m_number = started.number;
    return VoicePress::Started;
}

void VoiceRecording::stop()
{
    if (!m_session)
        return;
    m_recorder.stop(m_number);
    finish();
}

void VoiceRecording::finish()
{
    // The last chunk is cut and sent before the session is dropped, because sendReady() needs the
    // session's address.
    m_session->chunker.finish();
    sendReady();
    m_session.reset();
    m_number = 0;
    if (m_events.stopped)
        m_events.stopped();
}

void VoiceRecording::watch(bool ctrlHeld)
{
    if (!m_session)
        return;
    if (!m_recorder.recording(m_number)) {
        finish();
        return;
    }
    const auto elapsed = m_clock.now() - *m_startedAt;
    if (elapsed < 1s)
        return;
    if (ctrlHeld)
        m_pushToTalk = true;
    // Example: with Ctrl pressed at 2 s and released at 5 s, the next watch stops it. Never
    // pressed, it stops past 10 s; held throughout, it stops past 30 s.
    if ((!ctrlHeld && elapsed > 10s) || elapsed > 30s || (!ctrlHeld && m_pushToTalk))
        stop();
}

void VoiceRecording::sendReady()
{
    if (!m_session)
        return;
    const VoiceAddress& a = m_session->address;
    for (VoiceChunk& chunk : m_session->chunker.takeReady()) {
        m_send({std::to_string(a.voiceId), std::to_string(chunk.number), chunk.last ? "1" : "0", a.recipient,
                std::to_string(a.startUnix), std::move(chunk.encoded)});
    }
}

} // namespace qv
