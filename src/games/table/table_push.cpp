// Table events from the service's pushes: each line read and checked, then
// applied at once or kept in the queue while the table cannot take it, and
// the queue replayed one event per pump cycle. Nothing here throws at the
// router: a line that does not read is dropped with a log line.
#include "games/table/tgam_interf.h"

#include "core/config_value.h"
#include "core/funcs_text.h"
#include "core/funcs_values.h"
#include "core/log.h"
#include "service/request/request_text.h"

#include <algorithm>
#include <array>

namespace qv {

namespace {

// Describes one push keyword: the separator of the fields after "=", how many fields it needs at
// least, and whether following lines belong to the same event.
struct PushRule {
    std::string_view keyword;
    char separator;
    std::size_t fields; // the fields needed, the server id included
    enum class Follow : std::uint8_t {
        None,
        NextLine,
        AllLines
    } follow;
};

// The keyword is the text before "=" in a push line; a keyword not listed here is dropped as
// unknown.
constexpr std::array<PushRule, 14> PushRules{{
    {"tgam_userconnect", '|', 2, PushRule::Follow::None},
    {"tgam_user_offline", '/', 3, PushRule::Follow::None},
    {"updtmngr", '/', 2, PushRule::Follow::None},
    {"tgam_changeconf", '/', 1, PushRule::Follow::NextLine},
    {"tgsm", '/', 2, PushRule::Follow::None},
    {"changeuser", '|', 3, PushRule::Follow::None},
    {"sendcmd", '|', 2, PushRule::Follow::AllLines},
    {"starttgame", '/', 1, PushRule::Follow::None},
    {"outplrstgame", '/', 2, PushRule::Follow::None},
    {"tgambot", '/', 2, PushRule::Follow::AllLines},
    {"tgamwait", '/', 3, PushRule::Follow::None},
    {"noagreedraw", '/', 2, PushRule::Follow::None},
    {"msgtxt", '/', 2, PushRule::Follow::AllLines},
    {"msgvc", '/', 2, PushRule::Follow::AllLines},
}};

// The lookup is linear and returns null for an unknown keyword.
const PushRule* ruleOf(std::string_view keyword)
{
    for (const PushRule& rule : PushRules)
        if (rule.keyword == keyword)
            return &rule;
    return nullptr;
}

// A whole number, or none: a push's numbers never raise.
std::optional<std::int64_t> strictNumber(std::string_view text)
{
    // Returns nothing when ParseInt64Text refuses the text.
    std::int64_t value = 0;
    if (!ParseInt64Text(text, value))
        return std::nullopt;
    return value;
}

void dropLine(std::string_view line, std::string_view why)
{
    // The logged line is cut to its first 200 bytes.
    writeLog("A table event was dropped (" + std::string(why) + "): " + std::string(line.substr(0, 200)));
}

// The longest text of a push that is kept and spoken (a chat message, a
// name); the local service relays no longer chat text.
constexpr std::size_t MaxPushText = 4096;

// The longest wait a service may announce: a day.
constexpr std::int64_t MaxWaitSeconds = 24 * 60 * 60;

// Cuts a text to MaxPushText bytes at the start of a character.
void capText(std::string& text)
{
    if (text.size() <= MaxPushText)
        return;
    std::size_t end = MaxPushText;
    // The loop backs up over UTF-8 continuation bytes (10xxxxxx) so the cut lands on a lead byte.
    // If byte 4096 continues a character, that whole character is dropped and the text ends before
    // it.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    writeLog("A table message of " + std::to_string(text.size()) + " bytes was cut to " + std::to_string(end));
    text.resize(end);
}

} // namespace

void TTableGameInterf::handleTablePush(std::deque<std::string>& lines)
{
    // Each call consumes one push line plus the lines that follow it.
    if (lines.empty())
        return;
    const std::string line = std::move(lines.front());
    lines.pop_front();
    const auto eq = line.find('=');
    // Without "=", substr takes the whole line; the check below drops it anyway.
    const PushRule* rule = ruleOf(line.substr(0, eq));
    if (!rule || eq == std::string::npos) {
        dropLine(line, "unknown");
        return;
    }
    // The part after "=" is split into at most max(fields, 2) pieces, so the last field keeps any
    // later separators, as in a "changeuser" record.
    std::vector<std::string> fields = Explode(std::string(1, rule->separator), std::string_view(line).substr(eq + 1),
                                              static_cast<int>(std::max<std::size_t>(rule->fields, 2)));
    std::string follow;
    // The follow lines are taken before any check, so a dropped event still consumes them and they
    // are never read as pushes of their own.
    if (rule->follow == PushRule::Follow::NextLine) {
        if (lines.empty()) {
            dropLine(line, "no text");
            return;
        }
        follow = std::move(lines.front());
        lines.pop_front();
    } else if (rule->follow == PushRule::Follow::AllLines) {
        CrLfJoiner joined;
        for (const std::string& l : lines)
            joined.add(l);
        lines.clear();
        follow = Trim(joined.text);
    }
    if (fields.size() < rule->fields) {
        dropLine(line, "too few fields");
        return;
    }
    // Any single field longer than MaxPushText drops the whole event.
    if (std::any_of(fields.begin(), fields.end(), [](const std::string& f) { return f.size() > MaxPushText; })) {
        dropLine(line, "a field too long");
        return;
    }
    // Exceptions from reading the values are logged here and never reach the router.
    try {
        if (!takePush(rule->keyword, fields, follow))
            dropLine(line, "bad value");
    } catch (const std::exception& e) {
        dropLine(line, e.what());
    }
}

bool TTableGameInterf::takePush(std::string_view keyword, const std::vector<std::string>& f, std::string& follow)
{
    TableEvent event;
    // A missing field reads as an empty text.
    const auto field = [&](std::size_t i) { return i < f.size() ? f[i] : std::string(); };
    if (keyword == "tgam_userconnect") {
        event.kind = TableEventKind::UserConnected;
        event.user = std::make_unique<TUserInfo>("en");
        if (!event.user->LoadFromString(Trim(field(1))))
            return false;
    } else if (keyword == "tgam_user_offline") {
        event.kind = TableEventKind::UserOffline;
        // An id that does not read becomes 0.
        event.number = TextToInt(Trim(field(1)), 0);
        // The own user leaves by closing the table, never by a push.
        if (event.number == userIdAtCreation())
            return false;
    } else if (keyword == "updtmngr") {
        event.kind = TableEventKind::Manager;
        event.text = field(1);
    } else if (keyword == "tgam_changeconf") {
        event.kind = TableEventKind::Config;
        event.text = std::move(follow);
    } else if (keyword == "tgsm") {
        const auto mode = strictNumber(field(1));
        // A server mode within gsmNew to gsmError is applied at once and is never queued.
        if (!mode || *mode < gsmNew || *mode > gsmError)
            return false;
        SetServerMode(static_cast<int>(*mode), false);
        return true;
    } else if (keyword == "changeuser") {
        const auto id = strictNumber(field(1));
        // A user id must read as a number within 0 to 0xFFFFFFFF.
        if (!id || *id < 0 || *id > 0xFFFFFFFFLL)
            return false;
        event.kind = TableEventKind::UserChanged;
        event.number = *id;
        event.text = field(2);
    } else if (keyword == "sendcmd") {
        event.kind = TableEventKind::Command;
        event.text = field(1);
        event.lines = splitLines(follow);
    } else if (keyword == "starttgame") {
        event.kind = TableEventKind::Start;
    } else if (keyword == "outplrstgame") {
        event.kind = TableEventKind::PlayersOut;
        event.text = field(1);
    } else if (keyword == "tgambot") {
        const auto seat = strictNumber(field(1));
        if (!seat)
            return false;
        // Bot moves and waits are only acted on while the table is initialized and not paused;
        // otherwise they are discarded, not queued.
        if (initialized() && !paused())
            virtualPlayerMove(*seat, follow);
        return true;
    } else if (keyword == "tgamwait") {
        const auto seconds = strictNumber(Trim(field(2)));
        if (!seconds || *seconds < 0 || *seconds > MaxWaitSeconds)
            return false;
        if (initialized() && !paused())
            playerWait(field(1), *seconds);
        return true;
    } else if (keyword == "noagreedraw") {
        event.kind = TableEventKind::DrawRefused;
        event.text = field(1);
    } else {
        // msgtxt, msgvc: sender and, when present, recipient; the text follows.
        const std::vector<std::string> who = Explode("/", field(1), 2);
        event.kind = keyword == "msgtxt" ? TableEventKind::TextMessage : TableEventKind::VoiceMessage;
        event.text = who.empty() ? std::string() : who[0];
        event.recipient = who.size() > 1 ? who[1] : std::string();
        event.body = std::move(follow);
        // A cut address would lead elsewhere; a cut text still reads.
        if (event.kind == TableEventKind::VoiceMessage && event.body.size() > MaxPushText)
            return false;
        capText(event.body);
    }
    applyOrQueue(std::move(event));
    return true;
}

bool TTableGameInterf::mustQueue(TableEventKind kind) const
{
    // A start is queued only before initialization while not paused, so one that arrives during a
    // pause runs at once. Settings, draw refusals, players out and commands wait until
    // initialization and until the table is neither paused nor busy; the other kinds wait only
    // while paused or busy.
    switch (kind) {
    case TableEventKind::Start:
        return !initialized() && !paused();
    case TableEventKind::Config:
    case TableEventKind::DrawRefused:
    case TableEventKind::PlayersOut:
    case TableEventKind::Command:
        return !initialized() || paused() || busy();
    default:
        return paused() || busy();
    }
}

void TTableGameInterf::applyOrQueue(TableEvent event)
{
    if (!mustQueue(event.kind)) {
        applyEvent(event);
        return;
    }
    // While paused, settings changes are dropped, and joins and manager changes are announced now
    // although they are applied later.
    if (paused()) {
        // The refresh after reconnecting brings the settings.
        if (event.kind == TableEventKind::Config)
            return;
        if (event.kind == TableEventKind::UserConnected && event.user)
            notifyJoin(*event.user);
        if (event.kind == TableEventKind::Manager)
            notifyManager(event.text);
    }
    queueEvent(std::move(event));
}

void TTableGameInterf::queueEvent(TableEvent event)
{
    // When the queue already holds Cap events, push logs and drops this one.
    EventQueue.push(std::move(event));
}

bool TTableGameInterf::ReplayQueuedEvent()
{
    // Replay stops when the table is not initialized, is closing or paused, or the queue is empty;
    // the false result tells the caller so.
    if (!initialized() || isClosing() || paused() || EventQueue.empty()) {
        Replaying = false;
        return false;
    }
    Replaying = true;
    TableEvent event = EventQueue.takeFirst();
    // A failing event is logged so that the events behind it still replay.
    try {
        applyEvent(event);
    } catch (const std::exception& e) {
        writeLog(name() + ": a queued table event failed: " + e.what());
    }
    // Once the queue is drained, the request channel's RemoveInterface is called with this table.
    if (EventQueue.empty()) {
        Replaying = false;
        if (TRequest* r = requests())
            r->RemoveInterface(this);
    }
    // This also runs when the replayed event threw, since applyEvent's own call is skipped then.
    Game->ReleaseRetiredSections();
    return true;
}

void TTableGameInterf::applyEvent(TableEvent& event)
{
    switch (event.kind) {
    case TableEventKind::Start:
        StartGame();
        break;
    case TableEventKind::UserConnected:
        userConnect(std::move(event.user));
        break;
    case TableEventKind::UserRemoved:
    case TableEventKind::UserOffline:
        RemoveUser(static_cast<std::uint32_t>(event.number));
        break;
    case TableEventKind::Manager:
        updateManager(event.text);
        break;
    case TableEventKind::Config:
        ApplyConfig(event.text);
        break;
    case TableEventKind::DrawRefused:
        noAgreeDraw(event.text);
        break;
    case TableEventKind::PlayersOut:
        playersOutEvent(event.text);
        break;
    case TableEventKind::ServerMode:
        SetServerMode(static_cast<int>(event.number), false);
        break;
    case TableEventKind::UserChanged:
        changeUser(event.number, event.text);
        break;
    case TableEventKind::TextMessage:
    case TableEventKind::VoiceMessage:
        deliverMessage(event);
        break;
    case TableEventKind::Command: {
        // The command lines are joined again into one text, which ReceiveCommand splits into one
        // value per line.
        CrLfJoiner joined;
        for (const std::string& l : event.lines)
            joined.add(l);
        ReceiveCommand(event.text, joined.text);
        break;
    }
    }
    Game->ReleaseRetiredSections();
}

void TTableGameInterf::deliverMessage(const TableEvent& event)
{
    ITableChat* tableChat = chat();
    // Without a chat the message is dropped.
    if (!tableChat)
        return;
    if (event.kind == TableEventKind::TextMessage)
        tableChat->receiveTextMessage(event.text, event.recipient, event.body);
    else
        tableChat->receiveVoiceMessage(event.text, event.recipient, event.body);
}

} // namespace qv
