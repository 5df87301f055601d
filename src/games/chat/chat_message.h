// One line of a table chat's history: who it is about, what happened, and for
// a text message the text (for a voice message the recording's address).
// Entries point at the chat's own copies of the users, so a later change of a
// user (a new nickname) shows in old lines too.
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <string>

namespace qv {

class TUserInfo;

enum class ChatKind : std::uint8_t {
    Joined = 0,
    Left = 1,
    Text = 2,
    Voice = 3,
    ViewerOnlyOn = 4,
    ViewerOnlyOff = 5,
    Manager = 6,
    ChatOn = 7,
    ChatOff = 8,
    CapOn = 9,
    CapOff = 10,
    Away = 11,
    Back = 12,
};

// The numbers that chat entries and voice recordings take, one sequence for
// every table of the program so that a number names one message.
class ChatCounter {
public:
    std::uint32_t current() const { return m_next.load(); }
    std::uint32_t take() { return m_next.fetch_add(1); }

private:
    std::atomic<std::uint32_t> m_next{0};
};

class TChatMessage : public QObject {
    Q_OBJECT
public:
    TChatMessage(std::uint32_t number, ChatKind kind, TUserInfo* sender, TUserInfo* recipient, std::string text)
        : number(number)
        , kind(kind)
        , sender(sender)
        , recipient(recipient)
        , text(std::move(text))
    { }

    const std::uint32_t number;
    const ChatKind kind;
    TUserInfo* const sender;
    TUserInfo* const recipient;
    // The message; the recording's address for a voice message.
    const std::string text;
};

} // namespace qv
