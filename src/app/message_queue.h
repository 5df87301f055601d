// The application's message boxes: one message window, and the boxes waiting for
// it. A box is shown at once when the window is free, otherwise it waits; the
// request pump shows the next waiting box once the window is free again (the
// queue tells it when a box starts waiting and when the window is hidden). A
// box identical to the one showing or to the first one waiting is dropped.
#pragma once

#include "app/app_ports.h"
#include "app/lmess.h"
#include "app/message_types.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

// One waiting box.
struct TDataMessageForm {
    MessageOwner* Owner = nullptr;
    std::uint32_t ID = 0;
    std::string Title;
    std::string Text;
    std::vector<std::string> Buttons;
    MessageResult ResultMethod;
    TMessageType MessageType = mtInformation;
    std::string Spoken;   // what is said of it; empty: the text
    bool Untimed = false; // no countdown: it waits for the user's answer
};

class MessageQueue {
public:
    MessageQueue(const LangSource& lang, SoundPlayer& sounds, SpeechOutput& speech);
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Shows the box now when the window is free, else queues it. Returns the
    // box's identifier, or 0 when it was dropped as a duplicate.
    std::uint32_t ShowMessage(MessageOwner* owner, const std::string& text, std::vector<std::string> buttons,
                              MessageResult result, TMessageType type, const std::string& title, std::uint32_t id = 0,
                              const std::string& spoken = {});
    // Always queues (for boxes that must not come before the current one).
    std::uint32_t QueueMessage(MessageOwner* owner, const std::string& text, std::vector<std::string> buttons,
                               MessageResult result, TMessageType type, const std::string& title,
                               const std::string& spoken = {});
    // The box counts no seconds down and answers nothing by itself.
    void KeepOpenUntilAnswered(std::uint32_t id);
    // Withdraws a box, showing or waiting. False for 0 or an unknown id.
    bool CloseMessage(std::uint32_t id);
    // The pump's step: shows the first waiting box when the window is free and
    // the application is not closing. True when one was shown.
    bool ShowNext(bool appClosing);
    // The shutdown: every waiting box goes and the window is freed unanswered.
    void Clear();
    // The owner is being freed: its boxes go, its showing box closes unanswered.
    void DropOwner(MessageOwner* owner);

    // Called when a box starts waiting and each time the window is hidden, so
    // the pump looks for the next box then, not by polling.
    void setOnMayShowNext(std::function<void()> onMayShowNext);

    bool windowBusy() const;
    // The window, once it was needed (null before).
    TMessForm* window() const { return m_window.get(); }
    const std::deque<TDataMessageForm>& waiting() const { return m_queue; }

private:
    bool isDuplicate(const std::string& text, TMessageType type, const std::string& title) const;
    std::uint32_t nextId() { return ++m_lastId; }

    const LangSource& m_lang;
    SoundPlayer& m_sounds;
    SpeechOutput& m_speech;
    std::unique_ptr<TMessForm> m_window;
    std::deque<TDataMessageForm> m_queue;
    std::uint32_t m_lastId = 0;
    std::function<void()> m_onMayShowNext;
};

} // namespace qv
