// Table events as the table keeps them while it cannot take them yet: whole
// structures (a chat text with "|" stays one field), in arrival order, with a
// cap so that a flood from the service cannot grow the queue without end.
#pragma once

#include "core/userinfo.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qv {

enum class TableEventKind : std::uint8_t {
    Start,
    UserConnected,
    UserRemoved,
    UserOffline,
    Manager,
    Config,
    DrawRefused,
    PlayersOut,
    ServerMode,
    UserChanged,
    TextMessage,
    VoiceMessage,
    Command,
};

struct TableEvent {
    TableEventKind kind = TableEventKind::Start;
    // The event's texts: manager text, configuration text, user name, seat list,
    // user record text, the sender of a message or command.
    std::string text;
    // A message's recipient and text (or URL).
    std::string recipient, body;
    // A user id or a server mode.
    std::int64_t number = 0;
    // The record of a user who connected.
    std::unique_ptr<TUserInfo> user;
    // The lines of a command.
    std::vector<std::string> lines;
};

class TableEventQueue {
public:
    // More queued events than this are dropped with a log line.
    static constexpr std::size_t Cap = 2000;

    // False (and the event dropped, logged) when the queue is full.
    bool push(TableEvent event);
    bool empty() const { return m_events.empty(); }
    std::size_t size() const { return m_events.size(); }
    TableEvent takeFirst();
    void dropKind(TableEventKind kind);
    void clear() { m_events.clear(); }
    const std::deque<TableEvent>& events() const { return m_events; }

private:
    std::deque<TableEvent> m_events;
};

} // namespace qv
