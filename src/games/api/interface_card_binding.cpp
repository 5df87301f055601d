/*
 * Binds the card classes for one interface and supplies the table-game ports that reach a game's
 * card table and hands. The card environment ports are lambdas over the interface pointer, the
 * services pointer and the game getter, so each call reads the current state. Tables a script
 * makes are entered in the interface's registry under a unique name. A card table that is not a
 * TCardTable reads as nil through the table ports.
 */
#include "games/api/interface_card_binding.h"

#include "audio/audio_manager.h"
#include "core/lang.h"
#include "games/api/cards_api.h"
#include "games/api/interface_board_environment.h"
#include "games/cards/card_table.h"
#include "games/cards/player_cards.h"
#include "games/cards/ported_card_environment.h"
#include "games/state/game.h"
#include "scripthost/api/interface_api.h"
#include "scripthost/api/object_registry.h"
#include "scripthost/api/script_events.h"
#include "scripthost/api/script_services.h"
#include "scripthost/interfaces/custom_interf.h"

namespace qv {

namespace {

// A null audio manager, or a sound it does not return, plays nothing.
void play(TAudioManager *sounds, std::string_view name)
{
    if (!sounds)
        return;
    if (const auto sound = sounds->GetSound(std::string(name)))
        sound->Play(true);
}

} // namespace

void BindInterfaceCardClasses(TCustomInterf &interf, InterfaceApi &api, IScriptServices *services,
                              std::function<TGame *()> game)
{
    // The bindings live in the interface's host API, which the interface owns.
    TCustomInterf *owner = &interf;
    CardEnvironmentPorts ports;
    ports.game = game;
    ports.isTableGame = [owner] { return owner->isTableGame(); };
    ports.gameStarted = [game] {
        // With no game getter or no current game, the game counts as not started.
        const TGame *g = game ? game() : nullptr;
        return g && g->GetStarted();
    };
    ports.langNumber = [services](std::string_view key, std::int64_t n) {
        const TLang *lang = services ? services->language() : nullptr;
        // Without a language the number is printed plainly, for example 3 gives "3".
        return lang ? lang->GetNumDecl(key, 0, n) : std::to_string(n);
    };
    ports.images = [owner] { return owner->imageManager(); };
    // The interface's sounds fall back to the program's own of the same name.
    ports.appSound = [owner](std::string_view name) { play(owner->audioManager(), name); };
    // The main sound goes through the same path as the application sound.
    ports.mainSound = ports.appSound;
    CardsApiPorts cards;
    cards.host = &interf;
    cards.config = &api.config();
    cards.board = std::make_shared<InterfaceBoardEnvironment>(interf, services);
    cards.cards = std::make_shared<PortedCardEnvironment>(std::move(ports));
    cards.adopt = [owner](std::unique_ptr<TScriptObject> object) {
        // The script value is taken before the object is moved into the registry, because after
        // the move `object` no longer holds it.
        engine::Variant value = object->scriptValue();
        owner->registry().add(owner->UniqueName(), std::move(object));
        return value;
    };
    CardsApi(std::move(cards)).bind(api.bindings());
}

} // namespace qv

namespace qv {

namespace {

TCardTable *attachedTable(TGame &game)
{
    // Null when the game has no card table or its table is of another type.
    return dynamic_cast<TCardTable *>(game.CardTable());
}

} // namespace

TableCardPorts TableCardTablePorts()
{
    TableCardPorts ports;
    ports.cardTable = [](TGame &game) {
        TCardTable *table = attachedTable(game);
        return table ? table->scriptValue() : engine::Variant::nil();
    };
    ports.setCardTable = [](TGame &game, engine::TfsScript &script, const engine::Variant &value) {
        // When the value yields no table, SetCardTable receives null.
        TCardTable *table = ScriptObjectOf<TCardTable>(script, value);
        // A table plays on the game of the interface that made it, never on another.
        if (table && table->game() != &game)
            throw TScriptError("The card table belongs to another game");
        game.SetCardTable(table);
    };
    ports.playerCards = [](TGame &game, TPlayer &seat) {
        TCardTable *table = attachedTable(game);
        // The seat's starting index selects its hand. No table or no hand reads as nil.
        TPlayerCards *hand = table ? table->FindPlayerCards(TGame::SeatInt(&seat, "startingindex")) : nullptr;
        return hand ? hand->scriptValue() : engine::Variant::nil();
    };
    return ports;
}

} // namespace qv
