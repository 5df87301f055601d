// The table events that reach the game: the start, players who left, a bot's
// move, a player who is waited for, and a refused draw.
#include "games/table/tgam_interf.h"

#include "core/funcs_text.h"
#include "core/funcs_values.h"
#include "core/log.h"
#include "games/state/game_card_table.h"

namespace qv {

namespace {

// More seats than a table can hold are not looked up from a list.
constexpr std::size_t MaxListedSeats = 4 * MaxSeatCount;

} // namespace

std::int32_t TTableGameInterf::ownSeatIndex() const
{
    // The index is read from the seat section of the own player.
    return static_cast<std::int32_t>(TGame::SeatInt(Game->GetMyPlayer(), "index"));
}

void TTableGameInterf::StartGame()
{
    // A manager ignores a start while the game already runs, so sendStart is not repeated; other
    // users always run OnStart.
    if (IsManager && Game->GetStarted())
        return;
    // MyIndex is refreshed before OnStart so the hook sees the own seat.
    MyIndex = ownSeatIndex();
    if (Game->OnStart)
        Game->OnStart(*Game);
    if (IsManager)
        sendStart();
}

void TTableGameInterf::playersOutEvent(const std::string& list)
{
    if (Game->onPlayersOut) {
        std::vector<TPlayer*> seats;
        // Seat numbers are split at ",", trimmed and looked up. At most MaxListedSeats entries are
        // kept, so an oversized list cannot grow the vector.
        for (const std::string& item : Explode(",", list)) {
            if (seats.size() == MaxListedSeats)
                break;
            seats.push_back(Game->GetPlayer(TextToInt64(Trim(item))));
        }
        Game->onPlayersOut(seats);
    }
    // MyIndex is refreshed even when no hook is set, since seats may have been removed.
    MyIndex = ownSeatIndex();
}

void TTableGameInterf::virtualPlayerMove(std::int64_t seatNumber, const std::string& text)
{
    // Only the manager plays bots, and only for a seat within 1 to the player count when the hook
    // exists.
    if (!IsManager || !Game->OnVirtualPlayer || seatNumber < 1 || seatNumber > Game->GetCountPlayers())
        return;
    std::string config = Trim(text);
    const std::string head = "{" + name() + ",[{";
    // Only a configuration for this table that begins with the "r__" section is taken. For a table
    // named N, "{N,[{r__..." is applied as "{N,[{v__...".
    if (!config.starts_with(head + "r__"))
        return;
    // While the text is applied and the hook runs, MyIndex is the bot's seat; the last line of
    // this method restores the own index.
    MyIndex = static_cast<std::int32_t>(seatNumber);
    config.replace(head.size(), 3, "v__");
    Game->ApplyText(config);
    TPlayer* seat = Game->GetPlayer(seatNumber);
    // The hook is checked again inside fire because botMove may run it later, when the hook could
    // have been cleared.
    const auto fire = [this, seat] {
        if (Game->OnVirtualPlayer)
            Game->OnVirtualPlayer(seat);
    };
    if (Game->CardTable() && seat)
        Game->CardTable()->botMove(*seat, fire);
    else
        fire();
    MyIndex = ownSeatIndex();
}

void TTableGameInterf::playerWait(const std::string& text, std::int64_t seconds)
{
    // The text must split into exactly two "#" fields; the second is the awaited user name.
    const std::vector<std::string> fields = Explode("#", text);
    if (fields.size() != 2)
        return;
    const std::string wanted = LowerCase(fields[1]);
    for (std::int32_t i = 1; i <= Game->RealCountPlayers(); ++i) {
        const TPlayer* seat = Game->GetPlayer(i);
        if (!seat || LowerCase(TGame::SeatText(seat, "username")) != wanted)
            continue;
        playSound("clock.ogg");
        const int gender = static_cast<int>(TGame::SeatInt(seat, "gender"));
        const std::string status = FormatFirst(langText("_app_player_wait", gender), TGame::SeatText(seat, "nickname"))
                                   + " " + speech().langNumber("_app_minuts_of", seconds / 60 + 1) + "\xE2\x80\xA6";
        setStatusBar(status);
        speak(status);
        return;
    }
}

void TTableGameInterf::noAgreeDraw(const std::string& userName)
{
    // A refusal counts only while an offer is pending; TakeDrawOffer consumes it.
    if (!Game->TakeDrawOffer()) {
        writeLog(name() + ": a refused draw was ignored: nobody offered one");
        return;
    }
    for (std::int32_t i = 1; i <= Game->GetCountPlayers(); ++i) {
        const TPlayer* seat = Game->GetPlayer(i);
        // This lookup compares the user name exactly, without lowering case.
        if (!seat || TGame::SeatText(seat, "username") != userName)
            continue;
        closeDrawBox();
        playSound("draw.ogg");
        const int gender = static_cast<int>(TGame::SeatInt(seat, "gender"));
        const std::string text = seat == Game->GetMyPlayer() ? langText("_app_noagreed_draw_my")
                                                             : FormatFirst(langText("_app_noagreed_draw_of", gender),
                                                                           TGame::SeatText(seat, "nickname"));
        setStatusBar(text);
        speak(text);
        return;
    }
}

} // namespace qv
