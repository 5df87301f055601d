// The service's pushes to the main interface: lines of "keyword=value". The
// router reads them from the first line on and hands each to its handler; a
// line no handler takes, or one whose value does not read, is logged and
// dropped, so one bad line never stops the lines after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct PushHandlers {
    std::function<void(const std::string& user)> presenceOnSite;
    // Called twice: with 0, then with the pushed count.
    std::function<void(std::uint32_t count)> unreadNotifications;
    std::function<void(std::int32_t total, std::int32_t change)> runits;
    std::function<void(const std::string&text)> friendNickChanged, friendAdded, friendRemoved;
    // A push about a table: takes the first line and the lines that belong to it.
    std::function<void(std::deque<std::string>& lines)> tablePush;
};

// The keywords of pushes about a table; the first field of their value is the
// table's server identifier.
bool IsTablePushKeyword(std::string_view keyword);

// The server identifier a table push line names (the first field of its
// value); none when it is not a whole number.
std::optional<std::int32_t> TablePushServerId(std::string_view line);

// The lines of one push that are acted on; the rest are dropped with one log line.
inline constexpr std::size_t MaxPushLines = 1000;

// Of several "runits" or "newnotifications" lines in one push only the last is
// acted on: only the latest value matters.
void RoutePush(std::string_view text, const PushHandlers& handlers);

// The table games the service says are still running for the user: entries
// "kind/name#argument" ("tgam/durak#17") separated by "|", started one at a
// time.
struct PendingStart {
    std::string name;
    std::string argument;
};

class PendingStarts {
public:
    // The reply to the request for the user's running games; "no" means none.
    void setFromReply(std::string_view reply);
    bool empty() const { return m_list.empty(); }
    // The first well-formed entry, taken off the list; malformed entries (a
    // start name that is not two plain names joined by "/", an argument that
    // is empty or holds a line break) are dropped on the way.
    std::optional<PendingStart> takeNext();

private:
    std::string m_list;
};

} // namespace qv
