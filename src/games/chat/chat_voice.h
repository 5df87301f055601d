// The voice messages of a table chat. The chat holds one and calls it from
// its Voice button, its menus and its events; until voice messages exist the
// chat holds one that does nothing.
#pragma once

namespace qv {

class TChatMessage;
class TUserInfo;

class IChatVoice {
public:
    virtual ~IChatVoice() = default;
    // The Voice button and its short cut: starts a recording, or stops the
    // running one. recipient is the chat's copy of a private recipient.
    virtual void startOrStop(TUserInfo* recipient) = 0;
    // Stops this chat's recording, if it runs one (the table left the chat
    // page, went offline, the own chat was turned off).
    virtual void stopRecording() = 0;
    // A voice entry entered the history; announce tells whether the user is to
    // hear it (queued, announced and played).
    virtual void received(TChatMessage& entry, bool announce) = 0;
    // The user chose a voice entry: it plays, or stops when it plays already.
    virtual void playOrStop(TChatMessage& entry) = 0;
    // A recording runs in this chat: the Voice button shows "Stop".
    virtual bool recording() const = 0;
};

class NoChatVoice final : public IChatVoice {
public:
    void startOrStop(TUserInfo*) override { }
    void stopRecording() override { }
    void received(TChatMessage&, bool) override { }
    void playOrStop(TChatMessage&) override { }
    bool recording() const override { return false; }
};

} // namespace qv
