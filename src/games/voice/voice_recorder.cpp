#include "games/voice/voice_recorder.h"

#include "audio/audio_output.h"
#include "audio/audio_recorder.h"

#include <string>

namespace qv {

IVoiceRecorder::Started AudioVoiceRecorder::start(Sink sink)
{
    if (m_recorder.IsRecording())
        return {0, RecordRefusal::Busy};
    if (!m_output.RecordDeviceReady())
        return {0, RecordRefusal::NoDevice};
    // The recorder writes the header into the target and delivers the samples
    // through the ring on later main-thread turns, so the header goes first.
    m_header.clear();
    m_recorder.SetOnMainData(sink);
    if (!m_recorder.Start(&m_header)) {
        m_recorder.SetOnMainData({});
        return {0, RecordRefusal::DeviceFailed};
    }
    sink(m_header.data(), m_header.size());
    return {m_recorder.RecordingNumber(), RecordRefusal::None};
}

void AudioVoiceRecorder::stop(std::uint64_t number)
{
    if (number == 0 || m_recorder.RecordingNumber() != number)
        return; // somebody else's recording runs now; ours ended before
    if (m_recorder.IsRecording()) {
        m_recorder.Stop(&m_header);
    }
    // A recording that ended under us (a device switch) leaves the hand-over
    // set; the scripts' own recordings must not run into it.
    m_recorder.SetOnMainData({});
}

bool AudioVoiceRecorder::recording() const { return m_recorder.IsRecording(); }

bool AudioVoiceRecorder::recording(std::uint64_t number) const
{
    return number != 0 && m_recorder.RecordingNumber() == number && m_recorder.IsRecording();
}

} // namespace qv
