// The change handlers of the game's main state and of the seats: each turns an
// applied change into the table's reactions. They run when a value really
// changed, in the order the configuration store delivers them.
#include "games/state/game.h"

#include "core/funcs_text.h"
#include "games/state/game_owner.h"

namespace qv {

// A true value ends the game: the game's OnOver hook runs before the sound and before the owner
// hears of it, and the method returns there. A false value zeroes both player counts through
// m_main as 32-bit ints, then calls Reset and refreshes the title.
void TGame::stoppedChanged(const TConfigParam& param)
{
    if (param.AsBool()) {
        if (OnOver)
            OnOver(*this);
        Owner.playSound("game_over.ogg");
        Owner.gameStopped();
        return;
    }
    m_main->SetParam("countPlayers", std::int32_t{0});
    m_main->SetParam("realCountPlayers", std::int32_t{0});
    Reset();
    Owner.refreshTitle();
}

void TGame::countPlayersChanged(const TConfigParam& param)
{
    const std::int32_t count = param.AsInt();
    // A count above zero registers the parameters while the game has not started or nothing is
    // registered yet. A count of zero registers only when nothing is registered. For example, a
    // count of 3 during a started game with registered players skips RegisterParams.
    if ((count > 0 && (!GetStarted() || !PlayersRegistered)) || (count == 0 && !PlayersRegistered))
        RegisterParams();
    Owner.refreshTitle();
}

void TGame::activePlayerIndexChanged(const TConfigParam&)
{
    // Changes of the active seat before the start reach no handler.
    if (!GetStarted())
        return;
    if (onActivePlayerChanged)
        onActivePlayerChanged(ActivePlayer());
}

void TGame::startedChanged(const TConfigParam& param)
{
    if (param.AsBool()) {
        Owner.playSound("start_game.ogg");
        Owner.gameStarted();
    } else {
        // Clearing the start makes the configuration editable again; readyChanged is what locks
        // it.
        Config().IsReadOnly = false;
    }
    Owner.refreshTitle();
}

void TGame::readyChanged(const TConfigParam& param)
{
    // Any change of the ready flag, in either direction, forgets a pending draw offer.
    Owner.resetLastDrawOffer();
    m_drawOffered = false;
    if (param.AsBool() && OnReady) {
        // The own seat index is set before OnReady runs, so the hook already sees it. The
        // configuration is locked only after the hook.
        Owner.setMyIndex(ownSeatIndex());
        OnReady(*this);
        Config().IsReadOnly = true;
    }
    Owner.updatePresence();
}

void TGame::connectedChanged(TConfigParam& param)
{
    TPlayer& seat = param.Owner;
    // Seats with id 0 and any change before the start raise no event.
    if (!GetStarted() || SeatInt(&seat, "id") == 0)
        return;
    // The new value picks between the connect and the disconnect handler.
    const TSeatEvent& event = param.AsBool() ? onPlayerConnect : onPlayerDisconnect;
    if (event)
        event(&seat);
}

void TGame::giveUpChanged(TConfigParam& param)
{
    if (!param.AsBool())
        return;
    TPlayer& seat = param.Owner;
    announceGiveUp(seat);
    if (OnGiveUp)
        OnGiveUp(&seat);
}

std::string TGame::seatText(std::string_view key, const TPlayer& seat) const
{
    // The language text is chosen by the seat's gender, and its first placeholder is filled with
    // the seat's nickname.
    return FormatFirst(Owner.langText(key, static_cast<int>(SeatInt(&seat, "gender"))), SeatText(&seat, "nickname"));
}

void TGame::announceGiveUp(TPlayer& seat)
{
    Owner.playSound("giveup.ogg");
    const std::string text =
        GetMyPlayer() == &seat ? Owner.langText("_app_giveup_my") : seatText("_app_giveup_of", seat);
    Owner.speak(text);
    if (OnStatus)
        OnStatus(*this);
    // The new text goes in front of the existing status bar, joined by ". ".
    Owner.setStatusBar(Trim(text) + ". " + Owner.statusBar());
}

void TGame::playerDrawChanged(TPlayer& seat)
{
    if (GetStopped()) {
        const std::string text = Owner.langText("_app_game_over_after_draw");
        // Once the game is stopped, a draw change only reports the game over. Comparing with the
        // status bar keeps repeated calls from speaking it again.
        if (Owner.statusBar() != text) {
            Owner.setStatusBar(text);
            Owner.speak(text);
        }
        return;
    }
    if (SeatFlag(&seat, "draw"))
        m_drawOffered = true;
    const TPlayer* mine = GetMyPlayer();
    if (!mine)
        return;
    const bool offers = SeatFlag(&seat, "draw");
    // Only someone else's fresh offer asks the own user, and only when no draw box is open and the
    // own seat has not offered yet.
    if (!Owner.drawBoxOpen() && &seat != mine && offers && !SeatFlag(mine, "draw")) {
        Owner.askDrawQuestion(seatText("_app_offer_draw_of", seat));
        return;
    }
    // A withdrawn offer closes the box.
    if (!offers) {
        Owner.closeDrawBox();
        return;
    }
    // Reached when the seat offers and it is the own seat, a box is already open, or the own seat
    // offers too; this is announced as an agreed draw.
    Owner.playSound("draw.ogg");
    const std::string text =
        &seat == mine ? Owner.langText("_app_agreed_draw_my") : seatText("_app_agreed_draw_of", seat);
    Owner.setStatusBar(text);
    Owner.speak(text);
}

} // namespace qv
