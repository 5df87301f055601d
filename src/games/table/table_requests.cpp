// The table's requests to its game server and the checks every reply passes
// before it is applied. A reply that fails them is never applied: the table
// logs "Interface destroy #" with the check's number and closes.
#include "games/table/tgam_interf.h"

#include "core/funcs_text.h"
#include "core/funcs_values.h"
#include "core/log.h"
#include "core/userinfo.h"
#include "scripthost/drawing/tick_source.h"
#include "service/request/request_text.h"

namespace qv {

namespace {

// Seconds between two own draw offers.
constexpr std::int64_t DrawOfferPauseMs = 300 * 1000;

} // namespace

// Turns one request field into a single line by replacing each CR and each LF with a space, so the
// length never changes: "a\r\nb" becomes "a  b" with two spaces.
std::string OneRequestField(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

// Wraps a member handler that takes (status, body) as the three-argument TReqResultEvent and drops
// the middle string. The lambda captures this, which is why the destructor drops this interface's
// requests before the object goes.
TReqResultEvent TTableGameInterf::result(void (TTableGameInterf::*method)(TReqStatus, const std::string&))
{
    return [this, method](TReqStatus status, const std::string&, const std::string& body) {
        (this->*method)(status, body);
    };
}

// Every request sent this way starts with ServerID as its first field, and each caller parameter
// is flattened by OneRequestField. With ServerID 7 and params {"a\nb"}, the fields sent are {"7",
// "a b"}.
bool TTableGameInterf::SendRequest(const std::string& req, TReqResultEvent resultMethod,
                                   const std::vector<std::string>& params)
{
    std::vector<std::string> fields{std::to_string(ServerID)};
    for (const std::string& p : params)
        fields.push_back(OneRequestField(p));
    return TCustomInterf::SendRequest(req, std::move(resultMethod), fields);
}

// Calls the base SendRequest directly so that the player text keeps its line breaks. The reply is
// checked with code 21 for a bad prefix and code 20 for a mismatch.
bool TTableGameInterf::sendPlayersOut(const std::string& text)
{
    // The one parameter whose lines are meant: one line per player.
    std::vector<std::string> fields{std::to_string(ServerID), text};
    return TCustomInterf::SendRequest(
        "outplrstgame", [this](TReqStatus s, const std::string&, const std::string& b) { plainResult(s, b, 21, 20); },
        fields);
}

// Every caller returns right after this, so no part of a failed reply is applied after the log
// line.
void TTableGameInterf::destroyWith(int code)
{
    writeLog("Interface destroy #" + std::to_string(code));
    CloseInterface();
}

// Returns the fields after "ok=", or after "no=" when allowNo is set; otherwise it returns nullopt
// once the table has closed. badPrefix covers a reply shorter than four characters or one with
// another prefix. mismatch covers too few fields or, when checkServerId is set, a first field
// whose number differs from ServerID. For example, "ok=7|hi" with ServerID 7 and two fields needed
// gives {"7", "hi"}.
std::optional<std::vector<std::string>> TTableGameInterf::checkReply(const std::string& reply, int badPrefix,
                                                                     int mismatch, std::size_t fieldsNeeded,
                                                                     bool allowNo, bool checkServerId)
{
    const std::string head = reply.substr(0, 3);
    // substr(0, 3) is valid even on a shorter reply. The size test then rejects a bare "ok=",
    // because at least one character must follow the prefix.
    if (reply.size() < 4 || (head != "ok=" && !(allowNo && head == "no="))) {
        destroyWith(badPrefix);
        return std::nullopt;
    }
    // The configuration family's last field is a configuration text, which may
    // hold "|" itself: it is split off no further than the fields needed.
    const int limit = allowNo ? static_cast<int>(fieldsNeeded) + 1 : 0;
    std::vector<std::string> fields = Explode("|", std::string_view(reply).substr(3), limit);
    // TextToInt falls back to 0 here, so a first field that is not a number counts as server id 0.
    if (fields.size() < fieldsNeeded || (checkServerId && TextToInt(Trim(fields[0]), 0) != ServerID)) {
        destroyWith(mismatch);
        return std::nullopt;
    }
    return fields;
}

// Used for requests whose reply only confirms. A reply is checked and may close the table; a
// failed or other status is ignored.
void TTableGameInterf::plainResult(TReqStatus status, const std::string& reply, int badPrefix, int mismatch)
{
    if (status == TReqStatus::rsReply)
        checkReply(reply, badPrefix, mismatch, 1, false, true);
}

// Taking a server-mode reply also moves the page; visibilityResult below leaves the page where it
// is.
void TTableGameInterf::serverModeResult(TReqStatus status, const std::string& reply)
{
    takeServerModeReply(status, reply, true);
}

void TTableGameInterf::visibilityResult(TReqStatus status, const std::string& reply)
{
    takeServerModeReply(status, reply, false);
}

// The reply carries mode, configuration number, title and status text. At least four fields are
// needed, and the server id is not checked; code 4 means a bad prefix and code 3 means too few
// fields.
void TTableGameInterf::takeServerModeReply(TReqStatus status, const std::string& reply, bool movePage)
{
    if (status != TReqStatus::rsReply)
        return;
    const auto fields = checkReply(reply, 4, 3, 4, false, false);
    if (!fields)
        return;
    const std::int32_t mode = TextToInt(Trim((*fields)[0]), 0);
    // A mode outside gsmNew..gsmError is logged, cut to 40 characters, and the old mode is kept.
    // The other three fields are still applied.
    if (mode < gsmNew || mode > gsmError) {
        writeLog(name() + ": a server mode out of range was ignored: " + (*fields)[0].substr(0, 40));
    } else {
        // The waiting sound plays only when the mode changes into waiting, not on a repeated
        // waiting reply.
        if (mode == gsmWaiting && ServerMode != gsmWaiting)
            playSound("friend_wait.ogg");
        ServerMode = static_cast<std::uint8_t>(mode);
    }
    // The number is taken when the raw field reads non-zero or the trimmed field is exactly "0".
    // So "15" sets 15 and "0" sets 0, while a field that reads as zero without being "0" keeps the
    // old ConfigNumber.
    ConfigNumber = static_cast<std::uint32_t>(
        TextToInt64((*fields)[1]) != 0 || Trim((*fields)[1]) == "0" ? TextToInt64(Trim((*fields)[1])) : ConfigNumber);
    rememberTitle(Trim((*fields)[2]));
    SetStatusText(Trim((*fields)[3]));
    // Only the step after the settings moves on; hiding the table from the
    // chat (Shift+Esc) leaves the user where the same key can undo it.
    const bool outsideGame = !Game->GetStarted() || Game->GetStopped();
    // A running game goes to the Game page. Before the start or after the stop, the manager goes
    // to Prepare and anyone else goes to Chat.
    if (movePage)
        SetTab(outsideGame ? (IsManager ? TablePage::Prepare : TablePage::Chat) : TablePage::Game);
    // The settings page is hidden on every accepted reply, whether or not the page moved.
    if (m_views)
        m_views->hideSettingsPage();
    UpdateMyPresence();
    SetTitle(title());
}

void TTableGameInterf::configResult(TReqStatus status, const std::string& reply)
{
    if (status != TReqStatus::rsReply)
        return;
    // A good reply may end after its message; a refusal may add the settings.
    const auto fields = checkReply(reply, 6, 5, 2, true, true);
    // An accepted "ok=" needs nothing more. On "no=", field 1 is the message that gets logged, and
    // an optional field 2 holds settings to apply. With allowNo the split stops at three fields,
    // so a settings text such as "a|b" reaches ApplyConfig whole.
    if (!fields || reply.starts_with("ok="))
        return;
    writeLog((*fields)[1]);
    if (fields->size() > 2 && !Trim((*fields)[2]).empty())
        ApplyConfig((*fields)[2]);
    // OnError runs after any refusal, whether or not settings came with it.
    if (Game->OnError)
        Game->OnError(*Game);
}

void TTableGameInterf::updateManagerResult(TReqStatus status, const std::string& reply)
{
    if (status != TReqStatus::rsReply)
        return;
    const auto fields = checkReply(reply, 10, 9, 2, false, true);
    if (!fields)
        return;
    // The same error box covers both a server "no" and the case where this user is still manager
    // after the event.
    const auto nobody = [this] {
        windows().queueMessage({this,
                                speech().lang("_app_error_change_viewer_only_status_nobody"),
                                {speech().lang("_app_close")},
                                TMessageType::mtError,
                                {},
                                {}});
    };
    if (Trim((*fields)[1]) == "no") {
        nobody();
        return;
    }
    TableEvent event;
    event.kind = TableEventKind::Manager;
    event.text = (*fields)[1];
    applyOrQueue(std::move(event));
    // This completes the step that viewerOnlyChanging refused while the user was manager. Once the
    // hand-over is known, a non-manager who was still a player becomes viewer only.
    if (IsManager)
        nobody();
    else if (TUserInfo* me = myTableUser(); me && !me->ViewerOnly())
        me->SetViewerOnly(true);
}

void TTableGameInterf::sendCommandResult(TReqStatus status, const std::string& reply)
{
    if (status != TReqStatus::rsReply)
        return;
    const std::vector<std::string> lines = splitLines(reply);
    // An empty reply closes the table with 13. A first line under four characters closes it with
    // 12, the same code checkReply uses for a bad prefix.
    if (lines.empty()) {
        destroyWith(13);
        return;
    }
    if (lines.front().size() < 4) {
        destroyWith(12);
        return;
    }
    if (!checkReply(lines.front(), 12, 11, 1, false, true))
        return;
    // All lines after the first are joined with CRLF and trimmed. They are handed on as commands
    // from the own record's name only when something remains.
    const std::string commands = Trim(implode("\r\n", std::vector<std::string>(lines.begin() + 1, lines.end())));
    if (!commands.empty())
        ReceiveCommand(ownRecord().name, commands);
}

void TTableGameInterf::startGameResult(TReqStatus status, const std::string& reply)
{
    // A failed request clears m_startSent so that sendStart can send again. A reply that fails the
    // check closes the table instead.
    if (status == TReqStatus::rsFail)
        m_startSent = false;
    // Only "ok=" answers a start: anything else, a refusal included, closes the table.
    if (status != TReqStatus::rsReply || !checkReply(reply, 15, 14, 1, false, true))
        return;
    Game->Serialize(Game->GetReady());
    // Private parameters follow only for a seated player who has any. Their saveprivconf reply is
    // handled by configResult.
    if (IsPlayer() && !Game->PrivateSerializedParams.empty())
        SendRequest("saveprivconf", result(&TTableGameInterf::configResult), {Game->PrivateSerializedParams});
}

void TTableGameInterf::drawResult(TReqStatus status, const std::string& reply)
{
    // DrawBoxID is cleared on a failed request or an accepted reply. An open question box whose
    // number no longer matches then ignores its answer.
    if (status == TReqStatus::rsFail)
        DrawBoxID = 0;
    if (status == TReqStatus::rsReply && checkReply(reply, 19, 18, 1, false, true))
        DrawBoxID = 0;
}

// The serialized text is always kept in PendingConfig first. A manager before the start sends
// saveconf. Otherwise nothing is sent unless the game is ready; then the private parameters go out
// before the public text, both tagged with MyIndex. The result is that of the last request sent,
// or true when none was sent.
bool TTableGameInterf::SendConfig()
{
    const std::string text = Game->Serialize(Game->GetReady());
    PendingConfig = text;
    bool queued = true;
    if (IsManager && !Game->GetStarted()) {
        queued = SendRequest("saveconf", result(&TTableGameInterf::configResult), {text});
    } else if (Game->GetReady()) {
        if (!Game->PrivateSerializedParams.empty())
            queued = SendRequest("changeprivconf", result(&TTableGameInterf::configResult),
                                 {std::to_string(MyIndex), Game->PrivateSerializedParams});
        if (!text.empty())
            queued =
                SendRequest("changeconf", result(&TTableGameInterf::configResult), {std::to_string(MyIndex), text});
    }
    return queued;
}

void TTableGameInterf::sendStart()
{
    // One start per game: a second start event before the game began sends nothing.
    if (m_startSent)
        return;
    // The fields are the serialized configuration, then one "id#username" per seat from 1 to the
    // player count; seat id 42 named "ann" gives "42#ann". m_startSent becomes true only when the
    // request was queued, and it is cleared again by a failed reply or by gameStopped.
    std::vector<std::string> params{Game->Serialize(false)};
    for (std::int32_t i = 1; i <= Game->GetCountPlayers(); ++i) {
        const TPlayer* seat = Game->GetPlayer(i);
        params.push_back(std::to_string(TGame::SeatInt(seat, "id")) + "#" + TGame::SeatText(seat, "username"));
    }
    m_startSent = SendRequest("starttgame", result(&TTableGameInterf::startGameResult), params);
}

void TTableGameInterf::OverGame()
{
    // The request has no result handler. It is sent only by the manager, after the start, and when
    // main.ini allows ending the game.
    if (IsManager && Game->GetStarted() && GameOverAllowed)
        SendRequest("overtgame", {}, {});
}

void TTableGameInterf::OfferDraw()
{
    const std::int64_t now = factory().ticks().nowMs();
    // The pause is 300000 ms counted from the last own agreement, which DrawAnswer records. A
    // refusal does not start it.
    if (LastDrawOffer && now - *LastDrawOffer < DrawOfferPauseMs) {
        windows().queueMessage({this,
                                speech().lang("_app_error_draw_too_often"),
                                {speech().lang("_app_close")},
                                TMessageType::mtError,
                                {},
                                {}});
        return;
    }
    const TPlayer* mine = Game->GetMyPlayer();
    // A draw is offered only in a running, ready game, with an own seat, no open box and no "draw"
    // flag on that seat.
    if (gameRunning() && Game->GetReady() && mine && DrawBoxID == 0 && !TGame::SeatFlag(mine, "draw"))
        askDrawQuestion(speech().lang("_app_offer_draw_my"));
}

void TTableGameInterf::askDrawQuestion(const std::string& text)
{
    // Each box gets a new number, and DrawBoxID holds the open one. Setting it to 0 (closeDrawBox,
    // drawResult) means any later answer to that box is dropped.
    const std::uint32_t box = ++m_lastDrawBox;
    DrawBoxID = box;
    windows().queueMessage({this,
                            text,
                            {speech().lang("_app_yes"), speech().lang("_app_no")},
                            TMessageType::mtQuestion,
                            {},
                            [this, box](int button) {
                                // A box closed by the table meanwhile answers nothing.
                                if (DrawBoxID == box)
                                    DrawAnswer(button);
                            }});
}

void TTableGameInterf::closeDrawBox()
{
    DrawBoxID = 0;
}

void TTableGameInterf::DrawAnswer(int button)
{
    // Button 0 is "yes". Any other button, and so any other way of closing the box, sends "0".
    const bool agree = button == 0;
    SendRequest("drawtgame", result(&TTableGameInterf::drawResult), {agree ? "1" : "0"});
    if (agree)
        LastDrawOffer = factory().ticks().nowMs();
}

} // namespace qv
