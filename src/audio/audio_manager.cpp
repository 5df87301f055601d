/*
 * Resolves sound names to files and keeps one TSound per name in each TAudioManager. GetSound
 * upper-cases and trims the name into a map key; a new TSound finds its file through findSoundFile
 * (the manager's folder first, then Dirs.Sounds, then the built-in data) and loads it only if the
 * output is already initialised. A sound's own volume and pan are combined with the manager's in
 * applyVolumePan before they reach the channel. Every lookup purges sounds idle longer than
 * IdlePurgeAge that are not playing; purge, Clear and the destructor release each dropped sound,
 * so any shared_ptr still held elsewhere points to a shell whose calls return early.
 */
#include "audio/audio_manager.h"

#include "audio/audio_output.h"
#include "audio/builtin_sounds.h"
#include "core/funcs.h"
#include "core/glob.h"
#include "core/outside_names.h"

#include <QLoggingCategory>
#include <QString>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace qv {

namespace fs = std::filesystem;

// Every sound that starts, for tests that follow what a user hears
// ("QT_LOGGING_RULES=qv.sound.debug=true").
Q_LOGGING_CATEGORY(lcSound, "qv.sound", QtWarningMsg)

namespace {

// The entry of dir named part, exactly or else ignoring case.
std::optional<fs::path> findEntry(const fs::path& dir, const std::string& part)
{
    // The error_code overloads keep a missing or unreadable directory from throwing; an iterator
    // that fails becomes the end, and the lookup gives nullopt.
    std::error_code ec;
    if (fs::exists(dir / part, ec))
        return dir / part;
    const QString wanted = QString::fromStdString(part);
    // When several entries differ only by case, the first one the directory listing yields wins.
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (QString::fromStdString(entry.path().filename().string()).compare(wanted, Qt::CaseInsensitive) == 0)
            return entry.path();
    }
    return std::nullopt;
}

} // namespace

std::string findSoundFile(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return {};
    // A name the outside-path rule refuses never reaches the file system.
    const auto path = parseOutsidePath(name);
    if (!path)
        return {};
    // Each part is matched in the directory reached so far, so "Sub/Ding.wav" can resolve to
    // "sub/DING.WAV" one level at a time.
    fs::path at = folder;
    for (const auto& part : path->parts) {
        auto next = findEntry(at, part);
        if (!next)
            return {};
        at = *next;
    }
    std::error_code ec;
    // A match that is a directory (or anything other than a regular file) gives "".
    if (!fs::is_regular_file(at, ec))
        return {};
    // Even a regular file found this way is refused unless resolvesBelow accepts it against
    // folder.
    if (!resolvesBelow(at, folder))
        return {};
    return at.string();
}

TSound::TSound(TAudioManager& manager, std::string name)
    : m_manager(&manager)
    , m_name(std::move(name))
{
    m_lastUse = manager.now();
    // This is the only call to load: a sound created before the output is initialised keeps no
    // channel, and every call on it returns early until it is purged or cleared and looked up
    // again.
    if (manager.output().AudioInitialized())
        load();
}

TSound::~TSound()
{
    release();
}

audio::AudioEngine* TSound::engine() const
{
    return m_manager ? &m_manager->output().engine() : nullptr;
}

void TSound::load()
{
    auto& engine = m_manager->output().engine();
    std::string path = findSoundFile(m_manager->Folder(), m_name);
    if (path.empty())
        path = findSoundFile(Dirs.Sounds, m_name);
    if (!path.empty()) {
        m_sample = engine.sampleLoadFile(path);
    } else if (const int id = SoundResourceId(ResourceNameOf(m_name)); id != 0) {
        if (const auto bytes = BuiltInSoundData(id))
            m_sample = engine.sampleLoadMemory(std::as_bytes(std::span(bytes->data(), bytes->size())));
    }
    if (m_sample == 0)
        return;
    m_channel = engine.sampleGetChannel(m_sample);
    if (m_channel == 0)
        return;
    // These are the sound's own values, not combined with the manager's; m_appliedVolume and
    // m_appliedPan are still at their impossible starting values, so the first applyVolumePan
    // always writes the combined ones.
    if (m_freq > 0)
        engine.channelSetAttribute(m_channel, audio::Attribute::Freq, m_freq);
    engine.channelSetAttribute(m_channel, audio::Attribute::Volume, m_volume);
    engine.channelSetAttribute(m_channel, audio::Attribute::Pan, m_pan);
}

void TSound::release()
{
    if (auto* e = engine()) {
        if (m_channel)
            e->channelStop(m_channel);
        if (m_sample)
            e->sampleFree(m_sample);
    }
    // m_manager is cleared as well, so every later call returns at its first check and a second
    // release (from the destructor after Clear) frees nothing twice.
    m_channel = m_sample = 0;
    m_manager = nullptr;
}

void TSound::touch()
{
    if (m_manager)
        m_lastUse = m_manager->now();
}

// Effective volume: master + own - 1, so lowering the master lowers every sound
// by the same amount; a sound both sides want heard never drops to silence
// (master 0.5 with own 0.5 gives 0.001, not 0).
void TSound::applyVolumePan()
{
    float volume = std::min(m_manager->Volume() + m_volume - 1.0f, 1.0f);
    if (volume <= 0)
        volume = m_manager->Volume() > 0 && m_volume > 0 ? 0.001f : 0.0f;
    // Pan is a plain sum, clamped: master 0.5 with own 0.8 gives 1, fully right.
    const float pan = std::clamp(m_manager->Pan() + m_pan, -1.0f, 1.0f);
    // The combined values are only written when the output is ready, and only when they differ
    // from the last ones written.
    if (!m_channel || !m_manager->output().AudioOutputReady())
        return;
    auto& e = m_manager->output().engine();
    if (volume != m_appliedVolume) {
        e.channelSetAttribute(m_channel, audio::Attribute::Volume, volume);
        m_appliedVolume = volume;
    }
    if (pan != m_appliedPan) {
        e.channelSetAttribute(m_channel, audio::Attribute::Pan, pan);
        m_appliedPan = pan;
    }
}

void TSound::Play(bool restart, double volume, double pan, double freq)
{
    if (!m_manager)
        return;
    if (volume >= 0 && volume <= 1)
        m_volume = static_cast<float>(volume);
    if (pan >= -1 && pan <= 1)
        m_pan = static_cast<float>(pan);
    if (!m_channel)
        return;
    touch();
    applyVolumePan();
    auto& e = m_manager->output().engine();
    // freq is stored even when it is 0 or negative; only a positive value reaches the channel.
    if (static_cast<float>(freq) != m_freq) {
        m_freq = static_cast<float>(freq);
        if (m_freq > 0)
            e.channelSetAttribute(m_channel, audio::Attribute::Freq, m_freq);
    }
    e.channelPlay(m_channel, restart);
    qCDebug(lcSound).noquote() << "play:" << QString::fromStdString(m_name);
}

// Stop pauses too: a later Play with restart starts over, a Resume continues.
void TSound::Stop()
{
    Pause();
}

void TSound::Pause()
{
    if (!m_channel)
        return;
    touch();
    engine()->channelPause(m_channel);
}

bool TSound::IsPlaying() const
{
    // Output initialisation is checked before the engine is asked. Any state other than Stopped
    // counts, so a paused sound is kept by the purge.
    return m_channel && m_manager && m_manager->output().AudioInitialized()
           && engine()->channelIsActive(m_channel) != audio::ActiveState::Stopped;
}

void TSound::SetVolume(double volume)
{
    if (!m_manager || !(volume >= 0 && volume <= 1))
        return;
    m_volume = static_cast<float>(volume);
    applyVolumePan();
}

void TSound::SetPan(double pan)
{
    if (!m_manager || !(pan >= -1 && pan <= 1))
        return;
    m_pan = static_cast<float>(pan);
    applyVolumePan();
}

TAudioManager::TAudioManager(AudioOutput& output, const SteadyClock& clock)
    : m_output(output)
    , m_clock(clock)
{ }

TAudioManager::~TAudioManager()
{
    Clear();
}

std::shared_ptr<TSound> TAudioManager::GetSound(const std::string& name)
{
    // " ding.wav " and "DING.WAV" share one entry; the TSound keeps the untrimmed name it was
    // first asked for.
    const std::string key = QString::fromStdString(Trim(name)).toUpper().toStdString();
    std::shared_ptr<TSound> sound;
    if (auto it = m_sounds.find(key); it != m_sounds.end()) {
        sound = it->second;
        sound->touch();
    } else {
        sound = std::make_shared<TSound>(*this, name);
        m_sounds.emplace(key, sound);
    }
    // The purge runs after the lookup touched the found sound or created a new one, so the sound
    // returned is never purged in this same call.
    purge();
    return sound;
}

void TAudioManager::purge()
{
    const auto now = m_clock.now();
    for (auto it = m_sounds.begin(); it != m_sounds.end();) {
        if (now - it->second->LastUse() > IdlePurgeAge && !it->second->IsPlaying()) {
            // The sound is released before it leaves the map, so a holder of a copy of the
            // shared_ptr is left with a silent shell.
            it->second->release();
            it = m_sounds.erase(it);
        } else {
            ++it;
        }
    }
}

void TAudioManager::Clear()
{
    for (auto& [key, sound] : m_sounds)
        sound->release();
    m_sounds.clear();
}

void TAudioManager::SetFolder(const std::string& folder)
{
    std::error_code ec;
    // Asking again for the current folder keeps the cache; a path that is not a directory leaves
    // folder and cache as they were.
    if (!fs::is_directory(folder, ec) || folder == m_folder)
        return;
    m_folder = folder;
    // Clear drops every sound, not only those found in the old folder, so each is looked up again
    // on its next use.
    Clear();
}

void TAudioManager::ClearFolder()
{
    if (m_folder.empty())
        return;
    m_folder.clear();
    Clear();
}

void TAudioManager::SetVolume(double volume)
{
    if (volume >= 0 && volume <= 1)
        m_volume = static_cast<float>(volume);
}

void TAudioManager::SetPan(double pan)
{
    if (pan >= -1 && pan <= 1)
        m_pan = static_cast<float>(pan);
}

} // namespace qv
