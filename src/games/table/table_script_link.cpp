// The table's share of the host API and what it announces: the game and its
// seats for the scripts, registered after the base host API at every start,
// and the arrivals, departures and turns the player hears.
#include "games/table/tgam_interf.h"

#include "core/userinfo.h"
#include "games/api/interface_card_binding.h"
#include "games/api/table_game_api.h"

namespace qv {

void TTableGameInterf::RegisterSelf()
{
    TCustomInterf::RegisterSelf();
    InterfaceApi* api = hostApi();
    if (!api || !Game)
        return;
    const TableGameSwitches switches{PlayersOutAllowed, GameOverAllowed, usesCards()};
    m_scriptApi = TableGameApi::registerInto(*api, *Game, *this, switches,
                                             usesCards() ? TableCardTablePorts() : TableCardPorts{});
}

void TTableGameInterf::releaseScriptApi()
{
    if (const auto api = m_scriptApi.lock())
        api->release();
    m_scriptApi.reset();
}

TableUserName TTableGameInterf::announcedName(const TUserInfo& user) const
{
    // A record without a display name goes by its account name.
    return {user.NickName.empty() ? user.name : user.NickName, user.Gender, user.ID == userIdAtCreation()};
}

} // namespace qv
