// Commands between the game scripts of the users at a table: sent with their
// recipients, received (or echoed back to the sender) and handed to the game.
// The host's own commands ("__setplayer", "__unsetplayer") count only when the
// table's manager sent them.
#include "games/table/table_commands.h"

#include "core/funcs_text.h"
#include "core/funcs_values.h"
#include "core/log.h"
#include "core/userinfo.h"
#include "games/table/tgam_interf.h"
#include "service/request/request_text.h"

namespace qv {

namespace {

constexpr std::string_view SetPlayer = "__setplayer";
constexpr std::string_view UnsetPlayer = "__unsetplayer";

} // namespace

std::string RecipientText(const CommandRecipient& recipient)
{
    // Number 1 gives "p" and 2 gives "v"; every other number, like the Other kind, gives "*".
    switch (recipient.kind) {
    case CommandRecipient::Kind::Number:
        return recipient.number == 1 ? "p" : recipient.number == 2 ? "v" : "*";
    case CommandRecipient::Kind::User:
    case CommandRecipient::Kind::Seat:
        return recipient.name;
    case CommandRecipient::Kind::Other:
        break;
    }
    return "*";
}

std::string RecipientsToText(const std::vector<CommandRecipient>& recipients)
{
    // Number 0 anywhere turns the list into an exclusion; other numbers and Other entries add
    // nothing. For example, [0, user "a", seat "s2"] gives "-,a,s2", while [0] alone gives "*",
    // because exclusion without names is dropped.
    bool exclude = false;
    std::vector<std::string> names;
    for (const CommandRecipient& r : recipients) {
        if (r.kind == CommandRecipient::Kind::Number && r.number == 0)
            exclude = true;
        else if (r.kind == CommandRecipient::Kind::User || r.kind == CommandRecipient::Kind::Seat)
            names.push_back(r.name);
    }
    if (names.empty())
        return "*";
    return (exclude ? "-," : "") + implode(",", names);
}

bool TTableGameInterf::SendCommand(const std::string& recipients, const std::vector<Value>& params)
{
    // Without a request channel nothing is sent and the result is false.
    if (!requests())
        return false;
    // The first field is the recipients text and each parameter follows as one typed field. The
    // reply goes to sendCommandResult.
    std::vector<std::string> fields{recipients};
    for (const Value& v : params)
        fields.push_back(EncodeTypedValue(v));
    return SendRequest("sendcmd", result(&TTableGameInterf::sendCommandResult), fields);
}

bool TTableGameInterf::sentByManager(const std::string& sender) const
{
    const TUserInfo* manager = FindUser(ManagerID);
    // The manager must be a known user with a nonzero id; names are compared case-insensitively.
    return manager && ManagerID != 0 && LowerCase(manager->name) == LowerCase(sender);
}

void TTableGameInterf::ReceiveCommand(const std::string& sender, const std::string& text)
{
    const std::vector<std::string> lines = splitLines(text);
    std::vector<Value> values;
    // A command carries one typed value per line. A single undecodable line drops the whole
    // command.
    try {
        for (const std::string& line : lines)
            values.push_back(DecodeTypedValue(line));
    } catch (const std::exception& e) {
        writeLog(name() + ": a command with a bad value was dropped: " + e.what());
        return;
    }
    TUserInfo* me = myTableUser();
    // The command name is the text of the first value; an empty command has an empty name.
    const std::string name = values.empty() ? std::string() : VarToText(values.front());
    if (name == SetPlayer || name == UnsetPlayer) {
        // Host commands need the own table user and a sender who is the table's manager; otherwise
        // they are logged and ignored.
        if (!me || !sentByManager(sender)) {
            writeLog(TCustomInterf::name() + ": a host command from a user who does not manage the table was dropped");
            return;
        }
        SelectedAsPlayer = name == SetPlayer;
        SetTitle(title());
        playSound("player.ogg");
        // Said as the player list reads a row ("Players: You, Selected"): the
        // bare role after "You" is no sentence in every language.
        const std::string you = speech().lang("_app_you");
        // A viewer-only user who is unselected hears the viewer-only text instead of the
        // selection.
        if (!SelectedAsPlayer && me->ViewerOnly())
            speak(you + " " + langText("_app_set_viewer_only", 2));
        else
            speak(speech().lang("_app_player_list") + ": " + you + ", "
                  + speech().lang(SelectedAsPlayer ? "_app_selected" : "_app_unselected"));
        return;
    }
    // Ordinary commands need the game's OnCommand hook and at least one value.
    if (!Game->OnCommand || values.empty())
        return;
    // The first real seat whose lowercased user name equals the sender text gets the values.
    // Without a match the command is dropped silently.
    for (std::int32_t i = 1; i <= Game->RealCountPlayers(); ++i) {
        TPlayer* seat = Game->GetPlayer(i);
        if (seat && LowerCase(TGame::SeatText(seat, "username")) == sender) {
            Game->OnCommand(*seat, values);
            return;
        }
    }
}

} // namespace qv
