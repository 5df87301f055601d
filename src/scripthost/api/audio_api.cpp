/*
 * Exposes the audio manager and its sounds to scripts through bindings registered on ApiBindings.
 * Each TSound member turns the called handle back into its sound through HostObjectRef. The
 * manager members capture the manager pointer directly and are bound only when a manager exists.
 * soundValue keeps one entry per sound in m_sounds, holding a shared reference and an anchor, so a
 * sound handed over twice reuses its stored anchor. Entries whose sound only the map still holds
 * are pruned on each hand-over.
 */
#include "scripthost/api/audio_api.h"

#include "audio/audio_manager.h"
#include "scripthost/api/host_objects.h"

namespace qv {

namespace {

using engine::HostCall;
using engine::Variant;

// Resolves the call's self under the class word "TSound", the same word soundValue anchors sounds
// under.
TSound& sound(HostCall& c)
{
    return HostObjectRef<TSound>(c.self, "TSound");
}

// Play and Resume: volume, pan and frequency as the script gave them.
void play(HostCall& c, bool restart)
{
    // Arguments 0, 1 and 2 go over in the order volume, pan, frequency; restart is true for Play
    // and false for Resume.
    sound(c).Play(restart, c.args[0].toDouble(), c.args[1].toDouble(), c.args[2].toDouble());
}

} // namespace

// The anchor exists only with a manager, which is why managerValue answers nil without one.
AudioApi::AudioApi(TAudioManager* manager)
    : m_manager(manager)
    , m_anchor(manager ? std::make_unique<engine::ObjectAnchor>(manager, "TAudioManager") : nullptr)
{ }

AudioApi::~AudioApi() = default;

Variant AudioApi::managerValue() const
{
    return m_anchor ? m_anchor->value() : Variant::nil();
}

Variant AudioApi::soundValue(const std::shared_ptr<TSound>& item)
{
    if (!item)
        return Variant::nil();
    // Sounds the manager has let go (purged or cleared) are let go here too:
    // their handles read as freed, and the list stays as small as the manager's.
    std::erase_if(m_sounds, [](const auto& entry) { return entry.second.sound.use_count() == 1; });
    // operator[] inserts an empty Held on first sight, and the missing anchor below marks it as
    // new; after the prune above, a use_count of 1 would mean only this map holds the sound.
    Held& held = m_sounds[item.get()];
    if (!held.anchor) {
        held.sound = item;
        held.anchor = std::make_unique<engine::ObjectAnchor>(item.get(), "TSound");
    }
    return held.anchor->value();
}

void AudioApi::bind(ApiBindings& b)
{
    b.object("Audio", managerValue());
    b.method("TSound", "Play", [](HostCall& c) {
        play(c, true);
        return Variant();
    });
    b.method("TSound", "Resume", [](HostCall& c) {
        play(c, false);
        return Variant();
    });
    b.method("TSound", "Stop", [](HostCall& c) {
        sound(c).Stop();
        return Variant();
    });
    b.method("TSound", "Pause", [](HostCall& c) {
        sound(c).Pause();
        return Variant();
    });
    b.property(
        "TSound", "Volume", [](HostCall& c) { return Variant(static_cast<double>(sound(c).Volume())); },
        [](HostCall& c) {
            sound(c).SetVolume(c.args[0].toDouble());
            return Variant();
        });
    b.property(
        "TSound", "Pan", [](HostCall& c) { return Variant(static_cast<double>(sound(c).Pan())); },
        [](HostCall& c) {
            sound(c).SetPan(c.args[0].toDouble());
            return Variant();
        });
    // Copied into a local for the lambdas to capture; without a manager the TAudioManager members
    // stay unbound, so their calls return null.
    TAudioManager* manager = m_manager;
    if (!manager)
        return;
    b.method("TAudioManager", "Clear", [manager](HostCall&) {
        manager->Clear();
        return Variant();
    });
    b.property(
        "TAudioManager", "Volume", [manager](HostCall&) { return Variant(static_cast<double>(manager->Volume())); },
        [manager](HostCall& c) {
            manager->SetVolume(c.args[0].toDouble());
            return Variant();
        });
    b.property(
        "TAudioManager", "Pan", [manager](HostCall&) { return Variant(static_cast<double>(manager->Pan())); },
        [manager](HostCall& c) {
            manager->SetPan(c.args[0].toDouble());
            return Variant();
        });
    // Assigning to an entry does nothing.
    b.indexed("TAudioManager", "Sounds",
              [this, manager](HostCall& c) { return soundValue(manager->GetSound(c.args[0].toString())); });
}

} // namespace qv
