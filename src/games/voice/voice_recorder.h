// The program's one voice recorder as a table's chat records messages with it.
// Only one recording runs at a time in the whole program; a recording is known
// by the number the recorder gave it when it started, so a chat can tell its
// own recording from a later one of somebody else (another table, a script).
// Main thread only, except the sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qv {

class AudioOutput;
class TAudioRecorder;

// Why a recording did not start.
enum class RecordRefusal {
    None,
    Busy,        // a recording runs already
    NoDevice,    // no recording device is open
    DeviceFailed // the device did not start
};

class IVoiceRecorder {
public:
    // Receives a recording's bytes in their order, the 44-byte WAV header
    // first; it may be called on any thread, and never after stop() returned.
    using Sink = std::function<void(const char* data, std::size_t bytes)>;

    struct Started {
        std::uint64_t number = 0; // 0 when refused
        RecordRefusal refusal = RecordRefusal::None;
    };

    virtual ~IVoiceRecorder() = default;
    virtual Started start(Sink sink) = 0;
    // Stops that recording; a recording of another number is left alone.
    virtual void stop(std::uint64_t number) = 0;
    // Any recording runs.
    virtual bool recording() const = 0;
    // That recording still runs.
    virtual bool recording(std::uint64_t number) const = 0;
};

// The recorder of the application behind the seam. The bytes come on the main
// thread in their order: the recorder hands them over through its ring.
class AudioVoiceRecorder final : public IVoiceRecorder {
public:
    AudioVoiceRecorder(TAudioRecorder& recorder, const AudioOutput& output) : m_recorder(recorder), m_output(output) {}

    Started start(Sink sink) override;
    void stop(std::uint64_t number) override;
    bool recording() const override;
    bool recording(std::uint64_t number) const override;

private:
    TAudioRecorder& m_recorder;
    const AudioOutput& m_output;
    std::string m_header; // the recorder's target: it writes only the header there
};

} // namespace qv
