// The application's audio library state: the engine, whether output and
// recording are open, and the device lists shown in the settings.
#pragma once

#include "audio/engine/audio_engine.h"

#include <optional>
#include <string>
#include <vector>

namespace qv {

class AudioOutput {
public:
    explicit AudioOutput(audio::EngineOptions options = {});

    audio::AudioEngine& engine() { return m_engine; }

    bool AudioInitialized() const { return m_initialized; }
    bool AudioOutputReady() const { return m_outputReady; }
    bool RecordDeviceReady() const;

    // Opens output outDevice (-1 default, 0 no sound) when not open yet, then the
    // recording device inDevice (falling back to the default), and switches the
    // record input on. Device numbers are list entries minus 1. The recording
    // device is chosen when first asked about: finding out whether there is one
    // starts the sound system, which a start that records nothing does not need.
    void AudioInit(int outDevice, int inDevice, int input);
    // Closes recording and output.
    void AudioFree();

    // The settings' device switches. Device and input numbers are list
    // entries minus 1, as for AudioInit.
    // Reopens everything on outDevice; the caller frees its sounds first.
    void SwitchOutputDevice(int outDevice, int inDevice, int input);
    // Moves recording to inDevice when it differs from the open one; when the
    // new device cannot be opened the previous one is opened again. Returns
    // the recording device in use afterwards (-1 default or none).
    int SwitchRecordDevice(int inDevice);
    // Switches every record input off, then input on (volumes unchanged).
    // False when no recording device is open or the input was refused.
    bool SwitchRecordInput(int input);
    // The open recording device, -1 when none is open (or the default is).
    int RecordDevice() const;

    // "default", then each output device ("nosound" for the no-sound device);
    // returns the entry of the open device.
    int ListOutputDevices(std::vector<std::string>& list) const;
    // "default" and each recording device when recording is ready; the entry of
    // the open device, or -1.
    int ListInputDevices(std::vector<std::string>& list) const;
    // "default" and each input of the recording device; the number of the last
    // input that is on, or -1.
    int ListInputSources(std::vector<std::string>& list) const;

private:
    struct RecordWish {
        int device;
        int input;
    };

    // Chooses the recording device AudioInit asked for, if it has not been yet.
    void chooseRecordDevice();
    // The same from the const queries: asking is what chooses it.
    void chooseRecordDevice() const { const_cast<AudioOutput*>(this)->chooseRecordDevice(); }

    audio::AudioEngine m_engine;
    bool m_initialized = false;
    bool m_outputReady = false;
    bool m_recordReady = false;
    std::optional<RecordWish> m_recordWish;
};

} // namespace qv
