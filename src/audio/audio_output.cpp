/*
 * Tracks what the audio engine has open: output, a pending wish for a recording device, and
 * whether recording works. AudioInit opens the output at once but only records which recording
 * device and input it wants; chooseRecordDevice opens it the first time any recording query asks,
 * trying the wished device and then the default. The switch and list methods go through the same
 * choice first, so they always see a decided recording state. Device numbers are engine numbers,
 * and list entries are those plus one because "default" sits at entry 0.
 */
#include "audio/audio_output.h"

#include <QString>

namespace qv {

AudioOutput::AudioOutput(audio::EngineOptions options)
    : m_engine(std::move(options))
{ }

void AudioOutput::AudioInit(int outDevice, int inDevice, int input)
{
    if (!m_initialized) {
        // On failure m_initialized stays false, so the next AudioInit tries to open the output
        // again.
        if (!m_engine.init(outDevice)) {
            m_outputReady = false;
            return;
        }
        m_outputReady = true;
        m_initialized = true;
        // The first successful open only stores the wish, unless recording is already open or a
        // wish already exists; in those cases the code goes on below and only the input changes.
        if (!m_recordReady && !m_recordWish) {
            m_recordWish = RecordWish{inDevice, input};
            return;
        }
    }
    if (m_recordWish)
        m_recordWish->input = input;
    else if (m_recordReady)
        m_engine.recordSetInput(input < 0 ? 0 : input, audio::InputOn, -1);
}

void AudioOutput::chooseRecordDevice()
{
    if (!m_recordWish)
        return;
    // The wish is dropped before trying, so a device that fails is not tried again on each query.
    const RecordWish wish = *m_recordWish;
    m_recordWish.reset();
    bool ok = m_engine.recordInit(wish.device);
    // A specific device that fails is closed and the default (-1) is tried; a failing default is
    // not retried.
    if (!ok && wish.device != -1) {
        m_engine.recordFree();
        ok = m_engine.recordInit(-1);
    }
    m_recordReady = ok;
    if (ok)
        m_engine.recordSetInput(wish.input < 0 ? 0 : wish.input, audio::InputOn, -1);
}

bool AudioOutput::RecordDeviceReady() const
{
    chooseRecordDevice();
    return m_recordReady;
}

void AudioOutput::AudioFree()
{
    m_recordWish.reset();
    if (m_recordReady)
        m_engine.recordFree();
    if (m_initialized)
        m_engine.free();
    m_initialized = m_outputReady = m_recordReady = false;
}

void AudioOutput::SwitchOutputDevice(int outDevice, int inDevice, int input)
{
    AudioFree();
    AudioInit(outDevice, inDevice, input);
}

int AudioOutput::RecordDevice() const
{
    chooseRecordDevice();
    return m_recordReady ? m_engine.recordDevice() : -1;
}

int AudioOutput::SwitchRecordDevice(int inDevice)
{
    // RecordDevice also settles a pending wish, so previous is the device really open (-1 for the
    // default or none).
    const int previous = RecordDevice();
    if (inDevice == previous)
        return previous;
    if (m_recordReady)
        m_engine.recordFree();
    m_recordReady = m_engine.recordInit(inDevice);
    if (m_recordReady)
        return inDevice;
    // The new device failed: recording goes back to where it was.
    m_engine.recordFree();
    // The return value is previous even when this reopen fails; m_recordReady tells whether it
    // worked.
    m_recordReady = m_engine.recordInit(previous);
    return previous;
}

bool AudioOutput::SwitchRecordInput(int input)
{
    chooseRecordDevice();
    if (!m_recordReady)
        return false;
    // Inputs are numbered from 0 until the library refuses one; the bound
    // keeps a misbehaving device from looping for ever.
    constexpr int MaxInputs = 256;
    for (int i = 0; i < MaxInputs && m_engine.recordSetInput(i, audio::InputOff, -1); ++i) { }
    return m_engine.recordSetInput(input < 0 ? 0 : input, audio::InputOn, -1);
}

int AudioOutput::ListOutputDevices(std::vector<std::string>& list) const
{
    list.push_back("default");
    for (int i = 0;; ++i) {
        const auto name = m_engine.deviceName(i);
        if (!name)
            break;
        list.push_back(QString::fromStdString(*name).toLower() == QLatin1String("no sound") ? "nosound" : *name);
    }
    // Engine device 0 is list entry 1, and -1, the default, is entry 0; with output closed the
    // entry is 0.
    return m_initialized ? m_engine.device() + 1 : 0;
}

int AudioOutput::ListInputDevices(std::vector<std::string>& list) const
{
    chooseRecordDevice();
    if (!m_recordReady)
        return -1;
    list.push_back("default");
    for (int i = 0;; ++i) {
        const auto name = m_engine.recordDeviceName(i);
        if (!name)
            break;
        list.push_back(*name);
    }
    return m_engine.recordDevice() + 1;
}

int AudioOutput::ListInputSources(std::vector<std::string>& list) const
{
    chooseRecordDevice();
    if (!m_recordReady)
        return -1;
    list.push_back("default");
    int lastOn = -1;
    for (int i = 0;; ++i) {
        const auto name = m_engine.recordInputName(i);
        if (!name)
            break;
        list.push_back(*name);
        const std::uint32_t flags = m_engine.recordGetInput(i);
        if (flags != audio::InputError && !(flags & audio::InputOff))
            lastOn = i;
    }
    // This is the input's number, one less than its list entry, since "default" fills entry 0.
    return lastOn;
}

} // namespace qv
