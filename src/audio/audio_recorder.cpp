/*
 * Records mono 16-bit 44100 Hz audio and plays back the recorder's own buffer. Start writes a WAV
 * header into the target and opens a record stream whose callback, recordProc, runs on the
 * recording thread and sends each block to OnMainData through ByteRing, to OnData, or onto the
 * target, counting bytes up to m_maxBytes. A 20 ms timer runs deliverPending on the main thread,
 * which drains the ring, notices a recording the device closed, and stops a capped one. Stop frees
 * the stream before finishRecording, so the callback is done with m_target and the ring before the
 * last drain and the header completion.
 */
#include "audio/audio_recorder.h"

#include "audio/audio_output.h"
#include "audio/engine/pcm.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qv {

namespace {

// Little-endian: v = 0x11223344 writes 44 33 22 11 from at on; the caller must leave four bytes at
// at.
void putLe32(std::string& s, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace

std::string VoiceWavHeader(std::uint32_t dataLength)
{
    return audio::wavHeader16(44100, 1, dataLength);
}

void CompleteWavHeader(std::string& wav)
{
    if (wav.size() < WavHeaderSize)
        return;
    // For 44 + 88200 bytes the RIFF size becomes 88236 and the data size 88200; anything shorter
    // than a header is left alone.
    putLe32(wav, 4, static_cast<std::uint32_t>(wav.size() - 8));
    putLe32(wav, 40, static_cast<std::uint32_t>(wav.size() - WavHeaderSize));
}

// Bytes from the recording thread to the main thread without locks or allocation.
struct TAudioRecorder::ByteRing {
    // A power of two, so & (Size - 1) wraps the counters into the buffer; 1 MiB holds about 11.9 s
    // of 88200 bytes per second.
    static constexpr std::size_t Size = std::size_t{1} << 20;
    // Left uninitialised: its pages take memory only once a recording writes them.
    std::unique_ptr<char[]> data{new char[Size]};
    // write and read only grow; write - read is the number of bytes held. Only the recording
    // thread stores write and only the main thread stores read.
    std::atomic<std::uint64_t> write{0};
    std::atomic<std::uint64_t> read{0};
    std::atomic<bool> overflowed{false};

    void push(const char* p, std::size_t n)
    {
        const std::uint64_t w = write.load(std::memory_order_relaxed);
        // The acquire load pairs with drain's release store, so bytes the main thread has
        // delivered may be overwritten.
        const std::size_t space = Size - static_cast<std::size_t>(w - read.load(std::memory_order_acquire));
        if (n > space) {
            overflowed = true; // the main thread has stalled for seconds
            // Bytes that do not fit are dropped rather than overwriting ones not yet delivered.
            n = space;
        }
        for (std::size_t i = 0; i < n; ++i)
            data[(w + i) & (Size - 1)] = p[i];
        // The release store publishes the copied bytes before drain can see the new write.
        write.store(w + n, std::memory_order_release);
    }

    template <typename F>
    void drain(F&& deliver)
    {
        const std::uint64_t w = write.load(std::memory_order_acquire);
        std::uint64_t r = read.load(std::memory_order_relaxed);
        while (r < w) {
            const std::size_t at = static_cast<std::size_t>(r & (Size - 1));
            // A span that crosses the end is delivered in two parts: at Size - 100 with 300 bytes
            // waiting, 100 and then 200.
            const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(w - r), Size - at);
            deliver(data.get() + at, n);
            r += n;
        }
        read.store(r, std::memory_order_release);
    }
};

TAudioRecorder::TAudioRecorder(AudioOutput& output)
    : m_output(output)
    , m_ring(std::make_unique<ByteRing>())
{
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { deliverPending(); });
}

TAudioRecorder::~TAudioRecorder()
{
    StopPlayback();
    if (IsRecording())
        Stop(nullptr);
}

bool TAudioRecorder::IsRecording() const
{
    return m_recordChannel != 0 && m_output.engine().recordActive(m_recordChannel);
}

bool TAudioRecorder::Start(std::string* target)
{
    if (!m_output.RecordDeviceReady() || IsRecording())
        return false;
    // A channel left from a recording the device switch ended is finished first, so its timer and
    // ring are settled.
    if (m_recordChannel != 0)
        finishRecording(m_target == &m_buffer ? nullptr : m_target); // ended under us by a device switch
    m_target = target ? target : &m_buffer;
    *m_target = VoiceWavHeader();
    // Only when the callback appends to the target itself is capacity reserved, so the recording
    // thread never reallocates it.
    if (!m_onData && !m_onMainData)
        m_target->reserve(WavHeaderSize + m_maxBytes);
    m_recorded = 0;
    m_capped = false;
    const audio::Handle h = m_output.engine().recordStart(
        44100, 1, [this](audio::Handle, const void* data, std::size_t bytes) { return recordProc(data, bytes); });
    m_recordChannel = h;
    if (h != 0) {
        ++m_recordingNumber;
        m_timer.start();
    }
    return h != 0;
}

// Recording thread.
bool TAudioRecorder::recordProc(const void* data, std::size_t bytes)
{
    // Blocks arriving before the handle is stored, or after finishRecording cleared it, are
    // dropped but keep the stream going.
    if (m_recordChannel.load() == 0)
        return true;
    const std::size_t room = m_maxBytes - m_recorded;
    // With 1000 bytes of room and a 4096-byte block, 1000 are kept and the recording is capped;
    // the & keeps n even.
    const std::size_t n = std::min(bytes, room) & ~std::size_t{1}; // whole samples
    m_recorded += n;
    if (n > 0) {
        // OnMainData takes priority over OnData, and either one over appending to the target.
        if (m_onMainData)
            m_ring->push(static_cast<const char*>(data), n);
        else if (m_onData)
            m_onData(*this, data, n);
        else
            m_target->append(static_cast<const char*>(data), n);
    }
    if (m_recorded >= m_maxBytes) {
        m_capped = true;
        return false;
    }
    return true;
}

void TAudioRecorder::deliverPending()
{
    if (m_onMainData)
        m_ring->drain([this](const char* p, std::size_t n) { m_onMainData(p, n); });
    if (m_recordChannel != 0 && !IsRecording()) {
        // The device was closed under the recording: it ended with what it has.
        finishRecording(m_target == &m_buffer ? nullptr : m_target);
        return;
    }
    // exchange clears the flag, so a cap is acted on once.
    if (m_capped.exchange(false) && IsRecording()) {
        Stop(m_target == &m_buffer ? nullptr : m_target);
        if (m_onCapped)
            m_onCapped();
    }
}

bool TAudioRecorder::Stop(std::string* target)
{
    if (!IsRecording() || !m_output.RecordDeviceReady())
        return false;
    // After streamFree the recording thread no longer runs our callback.
    m_output.engine().streamFree(m_recordChannel);
    finishRecording(target);
    return true;
}

void TAudioRecorder::finishRecording(std::string* target)
{
    m_recordChannel = 0;
    m_timer.stop();
    // This last drain delivers the final blocks before Stop returns.
    if (m_onMainData)
        m_ring->drain([this](const char* p, std::size_t n) { m_onMainData(p, n); });
    m_capped = false;
    // Only a recording into the own buffer gets its lengths filled in; a caller's target keeps
    // zeros there.
    if (!target && m_target == &m_buffer)
        CompleteWavHeader(m_buffer);
    m_target = nullptr;
}

bool TAudioRecorder::Play()
{
    StopPlayback();
    auto& e = m_output.engine();
    // The own buffer is loaded as a complete in-memory sample; the previous playback was freed
    // just above.
    m_playbackSample = e.sampleLoadMemory(std::as_bytes(std::span(m_buffer.data(), m_buffer.size())));
    m_playbackChannel = e.sampleGetChannel(m_playbackSample);
    if (!m_playbackChannel) {
        // Frees the sample when no channel could be made for it.
        StopPlayback();
        return false;
    }
    e.channelSetAttribute(m_playbackChannel, audio::Attribute::Volume, m_volume);
    return e.channelPlay(m_playbackChannel, true);
}

void TAudioRecorder::StopPlayback()
{
    auto& e = m_output.engine();
    if (m_playbackChannel)
        e.channelStop(m_playbackChannel);
    if (m_playbackSample)
        e.sampleFree(m_playbackSample);
    m_playbackChannel = m_playbackSample = 0;
}

void TAudioRecorder::SetVolume(double volume)
{
    // The value is stored without a range check and is applied to a channel that is already
    // playing.
    m_volume = static_cast<float>(volume);
    if (m_playbackChannel)
        m_output.engine().channelSetAttribute(m_playbackChannel, audio::Attribute::Volume, m_volume);
}

} // namespace qv
