// The host API of a table game: the recipient constants, the table's members
// of "self", the seat class TPlayer, the game class TGame with its events, and
// the global object "game". It is registered after the base host API each
// time the table's program is prepared, and lives as long as that API.
//
// The game's seats and sections reach scripts as weak handles of the
// configuration's binder, which serves the game as a second manager: a seat
// the game frees reads as freed. Optional members follow the table's
// "main.ini" switches; a member switched off is not registered at all.
#pragma once

#include "engine/value/variant.h"
#include "games/api/table_script_host.h"
#include "games/state/game.h"

#include <functional>
#include <memory>
#include <string_view>

namespace qv {

class ApiBindings;
class TUserInfo;
class ConfigApi;
class InterfaceApi;

namespace engine {
class TfsScript;
}

// The card classes' share of the table's members, bound where the card
// classes live (TableCardTablePorts); without them the members return nil.
struct TableCardPorts {
    // The hand of a seat on the game's card table.
    std::function<engine::Variant(TGame& game, TPlayer& seat)> playerCards;
    std::function<engine::Variant(TGame& game)> cardTable;
    // A script attaches a card table (or none, for nil) to the game.
    std::function<void(TGame& game, engine::TfsScript& script, const engine::Variant& value)> setCardTable;
};

class TableGameApi {
public:
    TableGameApi(TGame& game, ITableScriptHost& table, ConfigApi& config, TableGameSwitches switches,
                 TableCardPorts cards = {});
    ~TableGameApi();
    TableGameApi(const TableGameApi&) = delete;
    TableGameApi& operator=(const TableGameApi&) = delete;

    // The declaration parts of a table game, in their order.
    static constexpr std::string_view Parts[] = {"tablegame.constants", "self.tablegame", "tablegame"};

    // Binds and registers the table's parts into the API, after "self". The
    // API keeps the object; the table holds it weakly (a new start makes a new API).
    static std::weak_ptr<TableGameApi> registerInto(InterfaceApi& api, TGame& game, ITableScriptHost& table,
                                                    TableGameSwitches switches, TableCardPorts cards = {});

    // The recipients text of a command's recipients: a recipient constant, a
    // seat, a user record or an array of them.
    std::string recipientsText(const engine::Variant& recipients) const;

    // The game is about to be freed: every handle to it, its seats and its
    // sections reads as freed, and the game's events no longer reach scripts.
    void release();
    // A user record is about to be freed: its handles read as freed.
    void forgetUser(const TUserInfo& user);

    engine::Variant gameValue() const;
    engine::Variant playerValue(TPlayer* seat) const;

    // The handlers of the table's members (registerInto binds them itself).
    void bind(ApiBindings& b);

    // Shared with the event adapters, which outlive nothing: they reach the
    // game only while this object lives and the game was not released.
    struct State;

private:
    void bindSelf(ApiBindings& b);
    void bindPlayer(ApiBindings& b);
    void bindGameProperties(ApiBindings& b);
    void bindGameSeats(ApiBindings& b);
    void bindGameMethods(ApiBindings& b);
    void bindGameEvents(ApiBindings& b);
    void bindNotifyEvents(ApiBindings& b);
    void leaveOutSwitchedOff(ApiBindings& b) const;

    std::shared_ptr<State> m_state;
    TableGameSwitches m_switches;
    TableCardPorts m_cards;
};

} // namespace qv
