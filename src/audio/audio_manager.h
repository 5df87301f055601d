// Sounds by file name. Each interface has a TAudioManager whose folder is the
// interface's sound folder; the application has one more. A name is looked up
// in that folder, then in the installation's "sounds" folder, then among the
// built-in sounds. Sounds idle for a minute are purged.
#pragma once

#include "audio/engine/audio_engine.h"
#include "core/clock.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace qv {

class AudioOutput;
class TAudioManager;

// One sound of a manager. Held by shared_ptr: a script keeps a weak_ptr (or a
// shared one); once the manager purges or clears it, the sound is released and
// every call on it does nothing, so no holder ever reaches freed memory.
class TSound {
public:
    TSound(TAudioManager& manager, std::string name);
    ~TSound();
    TSound(const TSound&) = delete;
    TSound& operator=(const TSound&) = delete;

    const std::string& Name() const { return m_name; }
    float Volume() const { return m_volume; }
    float Pan() const { return m_pan; }
    float Freq() const { return m_freq; }
    bool Loaded() const { return m_channel != 0; }
    audio::Handle Channel() const { return m_channel; }
    std::chrono::steady_clock::time_point LastUse() const { return m_lastUse; }

    // volume 0..1 and pan -1..1 replace the sound's own; other values keep them.
    // freq > 0 sets the playback rate in Hz; 0 leaves it.
    void Play(bool restart, double volume = -1, double pan = -2, double freq = 0);
    void Stop();
    void Pause();
    bool IsPlaying() const;
    void SetVolume(double volume);
    void SetPan(double pan);

    // Stops and frees the sample; the sound stays a silent shell.
    void release();
    void touch();

private:
    void load();
    void applyVolumePan();
    audio::AudioEngine* engine() const;

    TAudioManager* m_manager;
    std::string m_name;
    audio::Handle m_sample = 0;
    audio::Handle m_channel = 0;
    float m_volume = 1;
    float m_pan = 0;
    float m_freq = 0;
    float m_appliedVolume = -1;
    float m_appliedPan = -2;
    std::chrono::steady_clock::time_point m_lastUse;
};

class TAudioManager {
public:
    static constexpr std::chrono::seconds IdlePurgeAge{60};

    explicit TAudioManager(AudioOutput& output, const SteadyClock& clock = SteadyClock::system());
    ~TAudioManager();
    TAudioManager(const TAudioManager&) = delete;
    TAudioManager& operator=(const TAudioManager&) = delete;

    // The sound of that name, created on first use (the key is trimmed and
    // upper-cased); the idle purge runs on every look-up.
    std::shared_ptr<TSound> GetSound(const std::string& name);
    std::shared_ptr<TSound> Sounds(const std::string& name) { return GetSound(name); }
    void Clear();
    int count() const { return static_cast<int>(m_sounds.size()); }

    const std::string& Folder() const { return m_folder; }
    // Taken only when the folder exists. Sounds found in the folder before
    // are dropped, so that a name finds the new folder's sound.
    void SetFolder(const std::string& folder);
    // No folder of its own: only the installation's and the built-in sounds.
    void ClearFolder();
    float Volume() const { return m_volume; }
    float Pan() const { return m_pan; }
    void SetVolume(double volume); // 0..1, other values ignored
    void SetPan(double pan);       // -1..1, other values ignored

    AudioOutput& output() { return m_output; }
    SteadyClock::TimePoint now() const { return m_clock.now(); }

private:
    void purge();

    AudioOutput& m_output;
    const SteadyClock& m_clock;
    std::map<std::string, std::shared_ptr<TSound>> m_sounds;
    std::string m_folder;
    float m_volume = 1;
    float m_pan = 0;
};

// The file a sound name stands for inside folder, or "" when there is none.
// Names the rule for outside names refuses give ""; a missing
// exact name falls back to a case-insensitive match in the same folder.
std::string findSoundFile(const std::string& folder, const std::string& name);

} // namespace qv
