// Voice messages of one table's chat, as the chat panel uses them: the Voice
// button's recording, the incoming messages announced and played one by one,
// and a message played from the history. The chat owns one; it gives the
// requests, sounds, speech, captions and texts through the hooks.
//
// One 100 ms timer serves both halves: while this chat records it watches the
// recording (push-to-talk, time limits); otherwise it moves the queue. It runs
// while there is something to do and stops itself when idle. Main thread only.
#pragma once

#include "core/clock.h"
#include "games/voice/voice_player.h"
#include "games/voice/voice_queue.h"
#include "games/voice/voice_recording.h"
#include "games/voice/voice_url.h"

#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class VoiceClip;

struct VoiceMessagesHooks {
    // Sends "msgvc" with its six parameters.
    std::function<void(std::vector<std::string> params)> send;
    // A sound of the application's own set.
    std::function<void(std::string_view file)> playSound;
    std::function<void(const std::string& text)> speak;
    // The Voice button's caption from a language key ("_app_voice", "_app_stop").
    std::function<void(std::string_view key)> setVoiceCaption;
    // The language text of a key.
    std::function<std::string(std::string_view key)> text;
    // Ctrl is held now.
    std::function<bool()> ctrlHeld;
    // The playback volume ("audiodevice_in_volume").
    std::function<float()> volume;
};

class VoiceMessages {
public:
    VoiceMessages(IVoiceRecorder& recorder, audio::AudioEngine& engine, VoiceHosts hosts, const SteadyClock& clock,
               VoiceMessagesHooks hooks);
    ~VoiceMessages();
    VoiceMessages(const VoiceMessages&) = delete;
    VoiceMessages& operator=(const VoiceMessages&) = delete;

    // The Voice button. mayStart: the own chat is on and input is allowed;
    // address is asked for only when a recording starts.
    VoicePress startOrStop(bool mayStart, const std::function<VoiceAddress()>& address);
    // Stops this chat's recording (the chat page was left, the table went
    // offline, the own chat was switched off).
    void stopRecording() { m_recording.stop(); }
    bool recording() const { return m_recording.active(); }
    bool anyRecording() const { return m_recording.anyRecording(); }

    // A received message: its clip, or none when its address is refused.
    std::shared_ptr<VoiceClip> receive(const std::string& url) const;
    // Queues a received message that may be announced.
    void enqueue(std::shared_ptr<VoiceClip> clip, std::string announcement);
    // A click on a message in the history: the queue is emptied; the message
    // stops when it plays, else it starts with its sound.
    void playFromHistory(const std::shared_ptr<VoiceClip>& clip);
    bool playing() const { return m_player.playing(); }
    const VoicePlayer& player() const { return m_player; }
    const VoiceQueue& queue() const { return m_queue; }

    // The 100 ms step (the timer calls it; tests may too).
    void tick();
    bool timerActive() const { return m_timer.isActive(); }

private:
    void sayRefusal(RecordRefusal why);

    VoiceMessagesHooks m_hooks;
    VoiceHosts m_hosts;
    VoicePlayer m_player;
    VoiceQueue m_queue;
    VoiceRecording m_recording;
    QTimer m_timer;
};

} // namespace qv
