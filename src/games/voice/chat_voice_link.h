// Voice messages in a table's chat: the chat's Voice button, its menus and its
// voice entries reach the table's voice half through this link. A recording is
// addressed with a number of the chat's sequence, the private recipient and
// the start time, and its chunks go to the table as "msgvc"; a received
// message's entry keeps its clip, so that its bytes are fetched once.
// Main thread only.
#pragma once

#include "games/chat/chat_voice.h"
#include "games/voice/voice_messages.h"

#include <QMetaObject>

#include <map>
#include <memory>

namespace qv {

class TChatPanel;
class TTableGameInterf;

class ChatVoiceLink final : public IChatVoice {
public:
    // The recorder is the program's one, shared by every chat.
    ChatVoiceLink(TChatPanel& chat, std::shared_ptr<IVoiceRecorder> recorder, audio::AudioEngine& engine,
                  VoiceHosts hosts, const SteadyClock& clock, std::function<float()> volume);
    ~ChatVoiceLink() override;

    void startOrStop(TUserInfo* recipient) override;
    void stopRecording() override { m_voice.stopRecording(); }
    void received(TChatMessage& entry, bool announce) override;
    void playOrStop(TChatMessage& entry) override;
    bool recording() const override { return m_voice.recording(); }

    VoiceMessages& voice() { return m_voice; }

private:
    VoiceMessagesHooks hooks(std::function<float()> volume);
    std::string announcement(const TChatMessage& entry) const;

    TChatPanel& m_chat;
    std::shared_ptr<IVoiceRecorder> m_recorder;
    VoiceMessages m_voice;
    // The clip of each voice entry; an entry that goes takes its clip along.
    std::map<const TChatMessage*, std::shared_ptr<VoiceClip>> m_clips;
    std::map<const TChatMessage*, QMetaObject::Connection> m_watches;
};

// The voice half of a table's chat over the application's recorder and audio
// output; none when the application has no audio (tests, early start-up).
std::unique_ptr<IChatVoice> MakeChatVoice(TChatPanel& chat, TTableGameInterf& table);

} // namespace qv
