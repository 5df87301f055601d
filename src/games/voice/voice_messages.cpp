#include "games/voice/voice_messages.h"

#include "core/log.h"
#include "games/voice/voice_clip.h"

namespace qv {

namespace {

// A message is a few seconds of WAV; the URL streams' cap bounds it.
std::size_t clipCap() { return static_cast<std::size_t>(audio::defaultStreamPolicy().maxBytes); }

// Hooks the chat did not give do nothing.
template<typename F, typename... Args>
void call(const F& hook, Args&&... args)
{
    if (hook)
        hook(std::forward<Args>(args)...);
}

} // namespace

VoiceMessages::VoiceMessages(IVoiceRecorder& recorder, audio::AudioEngine& engine, VoiceHosts hosts,
                       const SteadyClock& clock, VoiceMessagesHooks hooks)
    : m_hooks(std::move(hooks)),
      m_hosts(std::move(hosts)),
      m_player(engine, m_hooks.volume),
      m_queue({[this] { return m_recording.anyRecording() || m_player.playing(); },
               [this](const std::string& announcement) {
                   call(m_hooks.playSound, "voice_message.ogg");
                   call(m_hooks.speak, announcement);
               },
               [this](const std::shared_ptr<VoiceClip>& clip) { m_player.play(clip); }}),
      m_recording(recorder, clock, [this](std::vector<std::string> params) { call(m_hooks.send, std::move(params)); },
                  {[this] {
                       m_timer.start();
                       call(m_hooks.setVoiceCaption, "_app_stop");
                       call(m_hooks.playSound, "record_start.ogg");
                   },
                   [this](RecordRefusal why) { sayRefusal(why); },
                   [this] {
                       if (m_queue.empty())
                           m_timer.stop();
                       call(m_hooks.setVoiceCaption, "_app_voice");
                       call(m_hooks.playSound, "record_stop.ogg");
                   }})
{
    m_timer.setInterval(100);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
}

VoiceMessages::~VoiceMessages()
{
    m_timer.stop();
    m_hooks = {}; // the chat is going: no requests, captions or sounds from the last stop
    m_recording.stop();
    m_player.stop();
}

VoicePress VoiceMessages::startOrStop(bool mayStart, const std::function<VoiceAddress()>& address)
{
    return m_recording.press(mayStart, address);
}

// The recorder did not start: the button says "Voice" again and the user
// hears why, rather than a Stop button over a silent recorder.
void VoiceMessages::sayRefusal(RecordRefusal why)
{
    if (m_queue.empty())
        m_timer.stop();
    call(m_hooks.setVoiceCaption, "_app_voice");
    if (why == RecordRefusal::Busy)
        return;
    // The built-in English text has no line for these; a language file may.
    const bool noDevice = why == RecordRefusal::NoDevice;
    const std::string key = noDevice ? "_app_record_no_device" : "_app_record_device_failed";
    std::string said = m_hooks.text ? m_hooks.text(key) : key;
    if (said.empty() || said == key)
        said = noDevice ? "No recording device is ready." : "The recording device did not start.";
    call(m_hooks.playSound, "error.ogg");
    call(m_hooks.speak, said);
}

std::shared_ptr<VoiceClip> VoiceMessages::receive(const std::string& url) const
{
    if (!isAcceptedVoiceUrl(url, m_hosts)) {
        writeLog("Voice message refused: its address is not one of the service");
        return nullptr;
    }
    return std::make_shared<VoiceClip>(url, clipCap());
}

void VoiceMessages::enqueue(std::shared_ptr<VoiceClip> clip, std::string announcement)
{
    if (!clip)
        return;
    m_queue.push(std::move(clip), std::move(announcement));
    m_timer.start();
}

void VoiceMessages::playFromHistory(const std::shared_ptr<VoiceClip>& clip)
{
    m_queue.clear();
    if (!clip)
        return;
    if (m_player.current() == clip.get() && m_player.playing()) {
        m_player.stop();
        return;
    }
    call(m_hooks.playSound, "voice_message.ogg");
    m_player.play(clip);
}

void VoiceMessages::tick()
{
    if (m_recording.active()) {
        m_recording.watch(m_hooks.ctrlHeld && m_hooks.ctrlHeld());
        return;
    }
    if (!m_queue.tick())
        m_timer.stop();
}

} // namespace qv
