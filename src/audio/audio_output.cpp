#include "audio/audio_output.h"

#include <QString>

namespace qv {

AudioOutput::AudioOutput(audio::EngineOptions options) : m_engine(std::move(options)) {}

void AudioOutput::AudioInit(int outDevice, int inDevice, int input)
{
    if (!m_initialized) {
        if (!m_engine.init(outDevice)) {
            m_outputReady = false;
            return;
        }
        m_outputReady = true;
        m_initialized = true;
        if (!m_recordReady) {
            bool ok = m_engine.recordInit(inDevice);
            if (!ok && inDevice != -1) {
                m_engine.recordFree();
                ok = m_engine.recordInit(-1);
            }
            m_recordReady = ok;
        }
    }
    if (m_recordReady)
        m_engine.recordSetInput(input < 0 ? 0 : input, audio::InputOn, -1);
}

void AudioOutput::AudioFree()
{
    if (m_recordReady)
        m_engine.recordFree();
    if (m_initialized)
        m_engine.free();
    m_initialized = m_outputReady = m_recordReady = false;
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
    return m_initialized ? m_engine.device() + 1 : 0;
}

int AudioOutput::ListInputDevices(std::vector<std::string>& list) const
{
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
    return lastOn;
}

} // namespace qv
