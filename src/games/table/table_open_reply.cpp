// The reply that opens a table (and the one that refreshes it after the
// connection came back): the server id, the table's texts, its settings, its
// mode, its manager and the users present. A reply that fails its checks closes
// the table; one with server id 0 tells the user why.
#include "games/table/tgam_interf.h"

#include "core/config_value.h"
#include "core/funcs_text.h"
#include "core/funcs_values.h"
#include "core/log.h"
#include "core/userinfo.h"
#include "service/request/request_text.h"

namespace qv {

void TTableGameInterf::GetRequestResult(TReqStatus status, const std::string& name, const std::string& reply)
{
    // The opening sound plays only when the first request is sent.
    if (status == TReqStatus::rsSend && !initialized())
        playSound("open_game.ogg");
    if (status == TReqStatus::rsReply) {
        const std::string text = Trim(reply);
        // An empty or blank reply destroys the table with code 2.
        if (text.empty()) {
            destroyWith(2);
            return;
        }
        // A reply that fails to read has already closed or destroyed the table.
        if (!readOpenReply(text))
            return;
    }
    // For a refresh, the table is already initialized and the work ends after readOpenReply. Base
    // handling, status, presence and title run only for the first reply.
    if (isClosing() || initialized())
        return;
    TCustomInterf::GetRequestResult(status, name, reply);
    SetStatusText(statusText());
    UpdateMyPresence();
    SetTitle(title());
}

void TTableGameInterf::closeWithError(const std::string& text)
{
    // Marking the table as closing first makes GetRequestResult stop before initializing it.
    markClosing();
    // The table is gone: its title must not still say that a game runs.
    ServerMode = gsmClosed;
    SetTitle(title());
    // The error box offers a single close button, and its answer closes the interface.
    windows().queueMessage(
        {this, text, {speech().lang("_app_close")}, TMessageType::mtError, {}, [this](int) { CloseInterface(); }});
}

bool TTableGameInterf::readOpenReply(const std::string& text)
{
    const std::vector<std::string> lines = splitLines(text);
    // The first line holds, separated by "|", the server id, a state word or error text, the
    // title, the status text and the configuration number. Fewer than two fields destroy the table
    // with code 1.
    const std::vector<std::string> first = Explode("|", lines.front());
    if (first.size() < 2) {
        destroyWith(1);
        return false;
    }
    // This state word is matched case-insensitively after trimming.
    if (LowerCase(Trim(first[1])) == "server-removed") {
        closeWithError(speech().lang("_app_error_server_removed"));
        return false;
    }
    const std::int32_t serverId = TextToInt(Trim(first[0]), 0);
    // An id of 0, or one that does not read as a number, shows the second field as the error text.
    if (serverId == 0) {
        closeWithError(first[1]);
        return false;
    }
    ServerID = serverId;
    // The word "new" makes this user the manager. A copy of the own record joins the users without
    // any change callbacks and as a player, not a viewer.
    IsManager = LowerCase(Trim(first[1])) == "new";
    if (IsManager) {
        ManagerID = userIdAtCreation();
        auto own = std::make_unique<TUserInfo>(ownRecord());
        own->OnChanged = nullptr, own->OnRunitsChange = nullptr, own->OnViewerOnlyChanging = nullptr;
        own->OnInvisibleChanging = nullptr, own->OnChatEnabledChanged = nullptr, own->OnAwayChanged = nullptr;
        own->SetViewerOnly(false);
        addReplyUser(std::move(own));
    }
    if (first.size() > 2)
        rememberTitle(Trim(first[2]));
    if (first.size() > 3)
        rememberStatusText(Trim(first[3]));
    // The configuration number is taken only when it reads and lies within 0 to 0xFFFFFFFF;
    // otherwise the old number stays.
    if (std::int64_t number = 0;
        first.size() > 4 && ParseInt64Text(first[4], number) && number >= 0 && number <= 0xFFFFFFFFLL)
        ConfigNumber = static_cast<std::uint32_t>(number);
    // Pending settings from an earlier reply are cleared, so only this reply's lines can fill
    // them.
    PendingConfig.clear();
    PendingPrivateConfig.clear();
    for (std::size_t i = 1; i < lines.size(); ++i)
        readOpenReplyLine(lines[i]);
    // On a refresh the pending settings are applied at once; after the first reply they wait for
    // initialization.
    if (initialized()) {
        applyPending();
        CheckBet();
        if (Game->OnError)
            Game->OnError(*Game);
        if (Game->GetStarted() && Game->OnStatus)
            Game->OnStatus(*Game);
    }
    return true;
}

void TTableGameInterf::readOpenReplyLine(const std::string& line)
{
    // A line without "=" gets an empty key and is read as a user record only if it contains "#".
    const auto eq = line.find('=');
    const std::string name = eq == std::string::npos ? std::string() : line.substr(0, eq);
    const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    if (name == "c") {
        if (!Trim(value).empty())
            PendingConfig = value;
    } else if (name == "s") {
        // The server mode is clamped to a byte: "300" gives 255 and "-1" gives 0.
        ServerMode = static_cast<std::uint8_t>(std::clamp(TextToInt(Trim(value), 0), 0, 255));
    } else if (name == "p") {
        // Unlike "c", a private configuration made only of blanks is still kept.
        if (!value.empty())
            PendingPrivateConfig = value;
    } else if (name == "m") {
        const std::vector<std::string> fields = Explode("#", value);
        if (fields.size() >= 2) {
            const std::int64_t id = TextToInt64(Trim(fields[0]));
            // A manager id outside 1 to 0xFFFFFFFF becomes 0. IsManager is recomputed, so this
            // line overrides the "new" word of the first line.
            ManagerID = id > 0 && id <= 0xFFFFFFFFLL ? static_cast<std::uint32_t>(id) : 0;
            IsManager = ManagerID == userIdAtCreation();
        }
    } else if (line.find('#') != std::string::npos) {
        const std::vector<std::string> fields = Explode("|", line);
        if (fields.size() < 2)
            return;
        // The user record is the second "|" field; a record that does not load is logged and
        // skipped.
        auto user = std::make_unique<TUserInfo>("en");
        if (!user->LoadFromString(Trim(fields[1]))) {
            writeLog(TCustomInterf::name() + ": a user record of the open reply was refused");
            return;
        }
        addReplyUser(std::move(user));
    }
}

} // namespace qv
