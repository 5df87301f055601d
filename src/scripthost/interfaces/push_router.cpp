/*
 * RoutePush splits a push into lines and caps them at MaxPushLines, then works through them from
 * the front. A table keyword goes to the tablePush handler, which may take several lines at once.
 * The main interface's own keywords are parsed and passed to their handlers, and anything else is
 * logged. Only the last runits and the last newnotifications line of a push are acted on.
 * PendingStarts keeps the untaken game starts as one "|"-joined string and hands them out one per
 * takeNext.
 */
#include "scripthost/interfaces/push_router.h"

#include "core/config_value.h"

#include "core/funcs_text.h"
#include "core/log.h"
#include "core/outside_names.h"
#include "service/request/request_text.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace qv {

namespace {

// The whole trimmed text must be one int32: " 42 " gives 42, while "4x", "" and a value past the
// int32 range give none.
std::optional<std::int32_t> readInt(std::string_view text)
{
    const std::string trimmed = Trim(text);
    std::int32_t value = 0;
    const char* end = trimmed.data() + trimmed.size();
    const auto [ptr, ec] = std::from_chars(trimmed.data(), end, value);
    if (trimmed.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

void dropLine(std::string_view line, std::string_view why)
{
    writeLog("Push line dropped (" + std::string(why) + "): " + std::string(line.substr(0, 200)));
}

void routeRunits(std::string_view line, const std::string& value, const PushHandlers& h)
{
    // "1500/-20" gives a total of 1500 and a change of -20, and any third field is ignored. A
    // value without "/" returns without a log line.
    const std::size_t slash = value.find('/');
    if (slash == std::string::npos)
        return;
    const std::optional<std::int32_t> total = readInt(std::string_view(value).substr(0, slash));
    std::string_view rest = std::string_view(value).substr(slash + 1);
    rest = rest.substr(0, rest.find('/'));
    const std::optional<std::int32_t> change = readInt(rest);
    if (!total || !change) {
        dropLine(line, "not a number");
        return;
    }
    if (h.runits)
        h.runits(*total, *change);
}

void routeNotifications(const std::string& value, const PushHandlers& h)
{
    if (!h.unreadNotifications)
        return;
    // The 0 comes first, then the count; a negative or unreadable count is passed as 0.
    h.unreadNotifications(0);
    const std::optional<std::int32_t> count = readInt(value);
    h.unreadNotifications(count && *count > 0 ? static_cast<std::uint32_t>(*count) : 0u);
}

// Handles the first line when it is one of the main interface's own; false otherwise.
bool routeOwnLine(const std::string& line, const PushHandlers& h)
{
    const std::size_t eq = line.find('=');
    const std::string keyword = line.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    // A keyword whose handler is unset still counts as handled, so it is not logged.
    const auto call = [&](const std::function<void(const std::string&)>& handler) {
        if (handler)
            handler(Trim(value));
    };
    if (keyword == "presenceonsite")
        call(h.presenceOnSite);
    else if (keyword == "newnotifications")
        routeNotifications(value, h);
    else if (keyword == "runits")
        routeRunits(line, value, h);
    else if (keyword == "updnickfriend")
        call(h.friendNickChanged);
    else if (keyword == "addfriend")
        call(h.friendAdded);
    else if (keyword == "remfriend")
        call(h.friendRemoved);
    else
        return false;
    return true;
}

} // namespace

bool IsTablePushKeyword(std::string_view keyword)
{
    static constexpr std::array<std::string_view, 14> keywords{
        "noagreedraw",       "tgamwait",        "tgambot",    "outplrstgame",
        "starttgame",        "sendcmd",         "changeuser", "tgsm",
        "tgam_changeconf",   "updtmngr",        "msgvc",      "msgtxt",
        "tgam_user_offline", "tgam_userconnect"};
    for (std::string_view k : keywords)
        if (k == keyword)
            return true;
    return false;
}

std::optional<std::int32_t> TablePushServerId(std::string_view line)
{
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    const std::string_view keyword = line.substr(0, eq);
    // These three keywords end the id at "|", the others at "/": "sendcmd=17|x" and
    // "tgamwait=17/3" both give 17, and a value without a separator is read whole.
    const bool bar = keyword == "tgam_userconnect" || keyword == "changeuser" || keyword == "sendcmd";
    std::string_view value = line.substr(eq + 1);
    value = value.substr(0, value.find(bar ? '|' : '/'));
    std::int64_t id = 0;
    if (!ParseInt64Text(value, id) || id < INT32_MIN || id > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(id);
}

void RoutePush(std::string_view text, const PushHandlers& handlers)
{
    // The service separates a push's lines with CR, other senders with LF or
    // CR LF: each is a line break. Every line may sound and speak, so a flood
    // is cut to its first lines.
    std::deque<std::string> lines;
    // The count of lines past the cap, for the log line.
    std::size_t over = 0;
    forEachLine(text, [&lines, &over](std::string_view line) {
        if (lines.size() < MaxPushLines)
            lines.emplace_back(line);
        else
            ++over;
    });
    if (over > 0)
        writeLog("A push of " + std::to_string(lines.size() + over) + " lines: the last " + std::to_string(over)
                 + " were dropped");
    // Only the last of these lines counts: the earlier ones would each sound
    // and speak a value that is already out of date.
    const std::size_t total = lines.size();
    // total stands for "none seen", since no line's index equals it.
    std::size_t lastRunits = total, lastNotifications = total;
    for (std::size_t i = 0; i < total; ++i) {
        if (lines[i].starts_with("runits="))
            lastRunits = i;
        else if (lines[i].starts_with("newnotifications="))
            lastNotifications = i;
    }
    while (!lines.empty()) {
        const std::string& first = lines.front();
        const std::string keyword = first.substr(0, first.find('='));
        // Table handlers take lines from the front only, so this is the line's place in the push.
        const std::size_t index = total - lines.size();
        if ((keyword == "runits" && index != lastRunits)
            || (keyword == "newnotifications" && index != lastNotifications)) {
            lines.pop_front();
            continue;
        }
        // A table keyword arriving when no tablePush handler is set falls through to routeOwnLine,
        // which rejects it, so it is logged.
        if (IsTablePushKeyword(keyword) && handlers.tablePush) {
            const std::size_t before = lines.size();
            handlers.tablePush(lines);
            // A table handler must take at least its own line.
            if (lines.size() == before)
                lines.pop_front();
            continue;
        }
        // Empty lines are dropped without a log line.
        if (!routeOwnLine(first, handlers) && !first.empty())
            dropLine(first, "no handler");
        lines.pop_front();
    }
}

namespace {

// "kind/name", both plain names.
bool isStartName(std::string_view name)
{
    const std::size_t slash = name.find('/');
    return slash != std::string_view::npos && isPlainName(name.substr(0, slash)) && isPlainName(name.substr(slash + 1));
}

// The argument travels as a request parameter: a line break would start another.
bool isPlainArgument(std::string_view argument)
{
    // Any control character, a tab too, makes the argument unfit.
    return !argument.empty() && std::none_of(argument.begin(), argument.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20;
    });
}

} // namespace

void PendingStarts::setFromReply(std::string_view reply)
{
    const std::string trimmed = Trim(reply);
    // An empty or "no" reply does not clear an earlier list.
    if (!trimmed.empty() && trimmed != "no")
        m_list = trimmed;
}

std::optional<PendingStart> PendingStarts::takeNext()
{
    // The list is cleared first, so a list of only malformed entries ends empty.
    TStringArray entries = Explode("|", m_list);
    m_list.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TStringArray parts = Explode("#", entries[i]);
        if (parts.size() != 2 || !isStartName(parts[0]) || !isPlainArgument(parts[1])) {
            writeLog("A pending start was dropped: " + entries[i].substr(0, 200));
            continue;
        }
        // Entries before the taken one were malformed and are gone. With "a/b#1|bad|c/d#2", this
        // call returns a/b and 1 and keeps "bad|c/d#2"; the next call drops "bad" and returns c/d
        // and 2.
        m_list = implode("|", TStringArray(entries.begin() + static_cast<std::ptrdiff_t>(i) + 1, entries.end()));
        return PendingStart{parts[0], parts[1]};
    }
    return std::nullopt;
}

} // namespace qv
