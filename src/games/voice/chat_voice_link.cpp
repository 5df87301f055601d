/*
 * Connects a table's chat panel to VoiceMessages. The constructor builds the hooks from the chat's
 * table, and startOrStop supplies the address of a new recording. received turns a voice entry's
 * text into a clip and may queue it with the sender's name to be spoken; playOrStop plays an
 * entry's clip from the history. Clips are kept per entry, and a connection to each entry's
 * destroyed signal erases both map entries when the entry goes. The destructor disconnects those
 * watches so none fires into a freed link.
 */
#include "games/voice/chat_voice_link.h"

#include "audio/audio_output.h"
#include "audio/audio_recorder.h"
#include "core/userinfo.h"
#include "games/chat/chat_lines.h"
#include "games/chat/chat_panel.h"
#include "games/chat/chat_table.h"
#include "games/table/tgam_interf.h"
#include "games/voice/voice_clip.h"
#include "scripthost/controls/crosscontrols_basic.h"

#include <QGuiApplication>

namespace qv {

ChatVoiceLink::ChatVoiceLink(TChatPanel& chat, std::shared_ptr<IVoiceRecorder> recorder, audio::AudioEngine& engine,
                             VoiceHosts hosts, const SteadyClock& clock, std::function<float()> volume)
    : m_chat(chat),
      m_recorder(std::move(recorder)),
      m_voice(*m_recorder, engine, std::move(hosts), clock, hooks(std::move(volume)))
{
}

ChatVoiceLink::~ChatVoiceLink()
{
    for (auto& [entry, watch] : m_watches)
        QObject::disconnect(watch);
}

VoiceMessagesHooks ChatVoiceLink::hooks(std::function<float()> volume)
{
    VoiceMessagesHooks h;
    // The hooks capture the table by reference, so they are valid only while the chat's table
    // lives.
    IChatTable& table = m_chat.table();
    // A failed request leaves no trace in the chat: nothing to do with the reply.
    h.send = [&table](std::vector<std::string> params) { table.sendRequest("msgvc", params, {}); };
    h.playSound = [&table](std::string_view file) { table.playSound(file); };
    h.speak = [&table](const std::string& text) { table.speak(text); };
    // The button is looked up at each call; with no Voice button the caption change is skipped.
    h.setVoiceCaption = [this](std::string_view key) {
        if (TButton* button = m_chat.voiceButton())
            button->setCaption(m_chat.table().text(key, 0));
    };
    h.text = [&table](std::string_view key) { return table.text(key, 0); };
    // Reads the current keyboard state rather than the last key event, so push-to-talk sees Ctrl
    // even when the chat got no key event.
    h.ctrlHeld = [] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); };
    h.volume = std::move(volume);
    return h;
}

void ChatVoiceLink::startOrStop(TUserInfo* recipient)
{
    // A new recording may start only when the chat is on and input is allowed; whether a press
    // stops a running recording is left to VoiceMessages.
    const bool mayStart = m_chat.chatEnabled() && !m_chat.inputDisabled();
    m_voice.startOrStop(mayStart, [this, recipient] {
        VoiceAddress address;
        // The number is taken from the chat's counter only when this callback runs, that is, when
        // a recording starts.
        address.voiceId = m_chat.counter().take();
        if (recipient)
            address.recipient = std::to_string(recipient->ID) + "#" + recipient->name;
        address.startUnix = m_chat.table().unixTimeNow();
        return address;
    });
}

std::string ChatVoiceLink::announcement(const TChatMessage& entry) const
{
    IChatTable& table = m_chat.table();
    const ChatWords words{[&table](std::string_view key, int form) { return table.text(key, form); },
                          [&table](const TUserInfo& user) { return table.displayName(user); }};
    return ChatSenderName(entry, words);
}

void ChatVoiceLink::received(TChatMessage& entry, bool announce)
{
    // The entry's text is the message address; receive refuses addresses outside the service
    // hosts.
    std::shared_ptr<VoiceClip> clip = m_voice.receive(entry.text);
    if (!clip)
        return; // an address outside the service: the entry stays silent
    m_clips[&entry] = clip;
    // Keyed by the entry's address; erasing on destroyed keeps a later entry created at the same
    // address from finding a stale clip.
    m_watches[&entry] = QObject::connect(&entry, &QObject::destroyed, [this, key = &entry] {
        m_clips.erase(key);
        m_watches.erase(key);
    });
    if (announce)
        m_voice.enqueue(std::move(clip), announcement(entry));
}

void ChatVoiceLink::playOrStop(TChatMessage& entry)
{
    const auto it = m_clips.find(&entry);
    // An entry without a clip passes null, which only empties the queue in playFromHistory.
    m_voice.playFromHistory(it == m_clips.end() ? nullptr : it->second);
}

std::unique_ptr<IChatVoice> MakeChatVoice(TChatPanel& chat, TTableGameInterf& table)
{
    TAudioRecorder* recorder = table.recorder();
    AudioOutput* output = table.audioOutput();
    // Without a recorder or an audio output, the chat gets no voice half.
    if (!recorder || !output)
        return nullptr;
    return std::make_unique<ChatVoiceLink>(chat, std::make_shared<AudioVoiceRecorder>(*recorder, *output),
                                           output->engine(),
                                           VoiceHosts::fromSettings(ServiceSettings::fromEnvironment()),
                                           SteadyClock::system(), [recorder] { return recorder->Volume(); });
}

} // namespace qv
