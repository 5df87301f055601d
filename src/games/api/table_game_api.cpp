/*
 * Exposes a table game to scripts under three classes. TSelf reaches the table host, TPlayer
 * reaches seats (the game's configuration sections) and TGame carries properties, seat access,
 * methods and events. Every binding captures one shared State. The handlers stored on the game
 * capture only a weak pointer, so handlers left behind do nothing once the API is gone. release()
 * forgets the game's sections, clears the script events and nulls the game, after which liveGame()
 * throws "Object was freed". The destructor also nulls the host and config. registerInto creates
 * the API, has the interface API keep it, binds it and registers the parts.
 */
#include "games/api/table_game_api.h"

#include "core/funcs_text.h"
#include "core/funcs_values.h"
#include "core/userinfo.h"
#include "engine/script.h"
#include "games/state/game_owner.h"
#include "scripthost/api/config_api.h"
#include "scripthost/api/host_objects.h"
#include "scripthost/api/interface_api.h"
#include "scripthost/api/script_object.h"
#include "scripthost/api/value_conversion.h"

#include <map>

namespace qv {

using engine::HostCall;
using engine::Variant;

namespace {

// Script class names under which the members below are bound.
constexpr std::string_view Game = "TGame";
constexpr std::string_view Player = "TPlayer";
constexpr std::string_view Self = "TSelf";

// The default Variant returned by setters and methods that give no result.
Variant done()
{
    return Variant();
}

} // namespace

// State shared by every binding of one API. A null pointer marks what has been released, and the
// accessors turn it into a script error instead of a dereference.
struct TableGameApi::State {
    TGame* game;
    ITableScriptHost* table;
    ConfigApi* config;
    TableCardPorts cards;
    std::unique_ptr<engine::ObjectAnchor> gameAnchor;
    // One anchor per user record, kept so that repeated reads of the same record give the same
    // handle.
    std::map<const TUserInfo*, std::unique_ptr<engine::ObjectAnchor>> users;

    TGame& liveGame() const
    {
        if (!game)
            throw TScriptError("Object was freed: TGame");
        return *game;
    }
    ITableScriptHost& host() const
    {
        if (!table)
            throw TScriptError("Object was freed: TSelf");
        return *table;
    }
    ConfigApi& sections() const
    {
        if (!config)
            throw TScriptError("Object was freed: TConfigSection");
        return *config;
    }
    Variant seatValue(TPlayer* seat) const
    {
        // Nil for a null seat or after release of the game. sections() still throws once the
        // config is gone.
        return seat && game ? sections().sectionValue(*seat, "TPlayer") : Variant::nil();
    }
    Variant sectionValue(TConfigSection& section) const { return sections().sectionValue(section); }
    // The seat behind a script value: none for nil; a section that is no seat
    // of this game is a script error.
    TPlayer* seatOf(const Variant& value) const
    {
        TConfigSection* section = sections().section(value);
        // After release, every non-nil section is rejected, because no game remains to confirm the
        // seat.
        if (section && (!game || !game->IsSeat(section)))
            throw TScriptError("Invalid object: TPlayer");
        return section;
    }
    // The own table user's record as a weak handle; records that left the
    // table are dropped so that their handles read as freed.
    Variant userValue(TUserInfo* user)
    {
        // Drops every anchor except this user's, and all of them when user is null. For example,
        // when myUser changes from record A to record B, A's handle reads as freed.
        std::erase_if(users, [user](const auto& entry) { return entry.first != user; });
        if (!user)
            return Variant::nil();
        auto& anchor = users[user];
        // The anchor is created on first request and reused afterwards.
        if (!anchor)
            anchor = std::make_unique<engine::ObjectAnchor>(user, "TUserInfo");
        return anchor->value();
    }
};

namespace {

using StatePtr = std::shared_ptr<TableGameApi::State>;
using WeakState = std::weak_ptr<TableGameApi::State>;

// A script procedure called with the event's arguments; var arguments are
// written back. False when the procedure failed (the error is reported as
// every event's error is), so that a veto counts as a refusal.
bool callScript(const std::shared_ptr<engine::TfsCustomEvent>& adapter, engine::TfsScript& script,
                std::span<Variant> args)
{
    // A dead adapter counts as success, so a stale handler never vetoes.
    if (!adapter->alive())
        return true;
    if (script.callProcedure(adapter->procedureName(), args))
        return true;
    // The error is named after the event, or after the procedure when the event has no name.
    script.noteEventError(adapter->eventName().empty() ? adapter->procedureName() : adapter->eventName(),
                          adapter->procedureName());
    script.reportError();
    return false;
}

Variant valuesArray(const std::vector<Value>& values)
{
    // The command's parameters reach the script as a single array value.
    return FromCoreValue(Value(ValueArray(values.begin(), values.end())));
}

std::vector<Value> valuesOf(const Variant& array)
{
    std::vector<Value> values;
    for (const Variant& item : array.items())
        values.push_back(ToCoreValue(item));
    return values;
}

// The first value of a command read as its typed text decodes it.
bool namesHostCommand(const Value& first)
{
    // The first value is read as text, decoded as typed text and read as text again. Names
    // starting with "__" are refused.
    const std::string text = VarToText(DecodeTypedValue(VarToText(first)));
    return text.size() >= 2 && text.starts_with("__");
}

std::uint32_t seatUint(const TPlayer* seat, std::string_view name)
{
    // The seat value is truncated to unsigned 32 bits, so -1 becomes 4294967295.
    return static_cast<std::uint32_t>(TGame::SeatInt(seat, name));
}

} // namespace

TableGameApi::TableGameApi(TGame& game, ITableScriptHost& table, ConfigApi& config, TableGameSwitches switches,
                           TableCardPorts cards)
    : m_state(std::make_shared<State>())
    , m_switches(switches)
    , m_cards(std::move(cards))
{
    m_state->game = &game;
    m_state->table = &table;
    m_state->config = &config;
    m_state->cards = m_cards;
    // The game is anchored as its TConfigManager base under class TGame. The handle lives until
    // release() resets the anchor.
    m_state->gameAnchor = std::make_unique<engine::ObjectAnchor>(static_cast<TConfigManager*>(&game), "TGame");
    // The config serves the game's sections, and those the game reports as seats are served as
    // TPlayer.
    config.serve(game, m_state->gameAnchor->value(), "TPlayer",
                 [g = &game](const TConfigSection& section) { return g->IsSeat(&section); });
    // A section the game frees takes its handles with it.
    game.OnSectionFreeing = [weak = WeakState(m_state)](const TConfigSection& section) {
        // The weak pointer lets a game that outlives this API call in without touching freed
        // state.
        if (const StatePtr state = weak.lock())
            state->config->forgetSection(section);
    };
}

TableGameApi::~TableGameApi()
{
    // release() runs first because it still needs config. Nulling the host and config only
    // afterwards makes closures that keep State alive throw script errors.
    release();
    // Handlers the program still holds find nothing behind them.
    m_state->table = nullptr;
    m_state->config = nullptr;
}

// The game's events that scripts set; none of them outlives the program's API.
static void clearScriptEvents(TGame& g)
{
    // Every event bound in bindGameEvents and bindNotifyEvents is reset here. An event bound there
    // but missing from these lists stays on the game after release.
    g.OnCheckConfig = {}, g.OnConfig = {}, g.onBeforeStart = {}, g.OnCommand = {}, g.onPlayersOut = {};
    for (TGame::TNotifyEvent* e :
         {&g.OnStart, &g.OnReady, &g.OnOver, &g.OnError, &g.OnStatus, &g.OnConfigLoaded, &g.onRegisterOtherParams})
        *e = {};
    for (TGame::TSeatEvent* e : {&g.OnVirtualPlayer, &g.onActivePlayerChanged, &g.OnGiveUp, &g.OnManagerChanged,
                                 &g.onPlayerConnect, &g.onPlayerDisconnect})
        *e = {};
    for (TGame::TSectionEvent* e : {&g.onRegisterConfigParams, &g.onRegisterPlayerParams, &g.onRegisterPrivateParams})
        *e = {};
}

void TableGameApi::release()
{
    // Repeated calls return early, so an explicit release before the destructor is harmless.
    if (!m_state->game)
        return;
    // The sections are forgotten while the game pointer is still set.
    m_state->config->forget(*m_state->game);
    clearScriptEvents(*m_state->game);
    m_state->game->OnSectionFreeing = {};
    m_state->game = nullptr;
    // User anchors go with the game, so user handles read as freed.
    m_state->users.clear();
    m_state->gameAnchor.reset();
}

void TableGameApi::forgetUser(const TUserInfo& user)
{
    // A record that leaves the table loses its anchor, and its handle reads as freed.
    m_state->users.erase(&user);
}

Variant TableGameApi::gameValue() const
{
    // Nil after release.
    return m_state->gameAnchor ? m_state->gameAnchor->value() : Variant::nil();
}

Variant TableGameApi::playerValue(TPlayer* seat) const
{
    return m_state->seatValue(seat);
}

std::weak_ptr<TableGameApi> TableGameApi::registerInto(InterfaceApi& api, TGame& game, ITableScriptHost& table,
                                                       TableGameSwitches switches, TableCardPorts cards)
{
    auto binder = std::make_shared<TableGameApi>(game, table, api.config(), switches, std::move(cards));
    // The interface API keeps the shared ownership. The returned weak pointer does not extend the
    // API's life.
    api.keep(binder);
    binder->bind(api.bindings());
    for (std::string_view part : Parts)
        api.registerPart(part);
    return binder;
}

namespace {

// The name a seat or a user record goes by among the recipients; empty for
// anything else.
std::string recipientName(const Variant& value, const TableGameApi::State& s)
{
    // Non-objects and nullish values name nobody.
    if (!value.isObject() || value.isNullish())
        return {};
    // User records are recognised by class name, compared case-insensitively. Anything else must
    // be a seat of this game, or seatOf throws.
    if (LowerCase(value.rawCell()->className) == "tuserinfo")
        return HostObjectRef<TUserInfo>(value, value.rawCell()->className).name;
    TPlayer* seat = s.seatOf(value);
    return seat ? seat->Name : std::string();
}

bool isNumber(const Variant& value, std::int64_t number)
{
    return value.isNumber() && value.toInt() == number;
}

// Encodes recipients as text. An array gives its seat and user names joined by commas, prefixed
// with "-," when a 0 appears anywhere in it, or "*" when no names are found. For example, [0, seat
// A, seat B] gives "-,A,B". The number 1 gives "p", 2 gives "v", a single seat or user gives its
// name, and anything else gives "*".
std::string recipientsOf(const Variant& recipients, const TableGameApi::State& s)
{
    if (recipients.isArray()) {
        bool excluding = false;
        std::string names;
        for (const Variant& item : recipients.items()) {
            if (isNumber(item, 0)) {
                excluding = true;
                continue;
            }
            const std::string name = recipientName(item, s);
            if (!name.empty())
                names += (names.empty() ? "" : ",") + name;
        }
        if (names.empty())
            return "*";
        return excluding ? "-," + names : names;
    }
    if (isNumber(recipients, 1))
        return "p";
    if (isNumber(recipients, 2))
        return "v";
    const std::string name = recipientName(recipients, s);
    return name.empty() ? "*" : name;
}

} // namespace

std::string TableGameApi::recipientsText(const Variant& recipients) const
{
    return recipientsOf(recipients, *m_state);
}

void TableGameApi::bind(ApiBindings& b)
{
    // The members are bound before the "game" object. leaveOutSwitchedOff runs last, so it can
    // remove members already bound.
    bindSelf(b);
    bindPlayer(b);
    bindGameProperties(b);
    bindGameSeats(b);
    bindGameMethods(b);
    bindGameEvents(b);
    b.object("game", gameValue());
    leaveOutSwitchedOff(b);
}

void TableGameApi::leaveOutSwitchedOff(ApiBindings& b) const
{
    // Each switched-off feature removes its members from both classes it touches.
    if (!m_switches.playersOut) {
        b.leaveOut(Player, "Out");
        b.leaveOut(Game, "PlayersOut");
    }
    if (!m_switches.gameOver)
        b.leaveOut(Game, "Over");
    if (!m_switches.cardTable) {
        b.leaveOut(Player, "Cards");
        b.leaveOut(Game, "cardTable");
    }
}

void TableGameApi::bindSelf(ApiBindings& b)
{
    const StatePtr s = m_state;
    // The host's server id is returned as unsigned 32 bits. host() throws after destruction.
    b.method(Self, "getServerID", [s](HostCall&) { return Variant(static_cast<std::uint32_t>(s->host().serverId())); });
    const std::pair<const char*, void (ITableScriptHost::*)()> steps[] = {
        {"NextTab", &ITableScriptHost::nextTab},
        {"PrevTab", &ITableScriptHost::prevTab},
        {"GoToGame", &ITableScriptHost::goToGame},
        {"GoToChat", &ITableScriptHost::goToChat},
        {"StartOrStopRecordVoiceMessage", &ITableScriptHost::startOrStopRecordVoiceMessage},
    };
    // "step = step": clang before 16 cannot capture a structured binding itself.
    for (const auto& [name, step] : steps) {
        // The member pointer is called on the live host, so each step fails as a script error once
        // the host is released.
        b.method(Self, name, [s, step = step](HostCall&) {
            (s->host().*step)();
            return done();
        });
    }
}

void TableGameApi::bindPlayer(ApiBindings& b)
{
    const StatePtr s = m_state;
    // Converts the call's self to a seat: nil gives null, and a section that is not a seat throws.
    const auto seat = [s](HostCall& c) { return s->seatOf(c.self); };
    b.method(Player, "Out", [s, seat](HostCall& c) {
        TPlayer* p = seat(c);
        if (!p)
            return Variant(false);
        // A single seat goes out with the first argument as its win value, both passed as
        // one-element lists.
        const auto win = static_cast<std::uint32_t>(c.args[0].toInt());
        return Variant(s->liveGame().PlayersOut({p}, {win}));
    });
    b.method(Player, "Private", [s, seat](HostCall& c) {
        TPlayer* p = seat(c);
        if (!p)
            return Variant::nil();
        TGame& game = s->liveGame();
        // A virtual seat gets the "v__" section and the own user's seat gets the private section.
        // Every other seat is refused.
        if (TGame::SeatFlag(p, "virtual"))
            return s->sectionValue(game.Sections("v__"));
        if (seatUint(p, "id") == game.Owner.ownUserId())
            return s->sectionValue(game.Private());
        throw TScriptError("Insufficient rights");
    });
    const std::pair<const char*, const char*> numbers[] = {
        {"ID", "id"}, {"Index", "index"}, {"StartIndex", "startingindex"}};
    for (const auto& [member, param] : numbers)
        b.method(Player, member, [seat, param = param](HostCall& c) { return Variant(seatUint(seat(c), param)); });
    b.method(Player, "Nickname", [seat](HostCall& c) { return Variant(TGame::SeatText(seat(c), "nickname")); });
    b.method(Player, "Username", [seat](HostCall& c) { return Variant(TGame::SeatText(seat(c), "username")); });
    b.method(Player, "Gender",
             [seat](HostCall& c) { return Variant(static_cast<int>(TGame::SeatInt(seat(c), "gender"))); });
    b.method(Player, "connected", [seat](HostCall& c) { return Variant(TGame::SeatFlag(seat(c), "connected")); });
    b.method(Player, "virtual", [seat](HostCall& c) { return Variant(TGame::SeatFlag(seat(c), "virtual")); });
    b.method(Player, "my", [s, seat](HostCall& c) {
        TPlayer* p = seat(c);
        // These members compare the seat's id or index against the owner's or game's current
        // value. A null seat gives false.
        return Variant(p && seatUint(p, "id") == s->liveGame().Owner.ownUserId());
    });
    b.method(Player, "active", [s, seat](HostCall& c) {
        TPlayer* p = seat(c);
        return Variant(p && seatUint(p, "index") == s->liveGame().ActivePlayerIndex());
    });
    b.method(Player, "manager", [s, seat](HostCall& c) {
        TPlayer* p = seat(c);
        return Variant(p && seatUint(p, "id") == s->liveGame().Owner.managerId());
    });
    b.method(Player, "Cards", [s, seat](HostCall& c) {
        TPlayer* p = seat(c);
        // Nil without a seat or without a playerCards port.
        return p && s->cards.playerCards ? s->cards.playerCards(s->liveGame(), *p) : Variant::nil();
    });
}

void TableGameApi::bindGameProperties(ApiBindings& b)
{
    const StatePtr s = m_state;
    // g() throws after release, so every property below fails as a script error then.
    const auto g = [s]() -> TGame& { return s->liveGame(); };
    b.property(Game, "Title", [g](HostCall&) { return Variant(g().Owner.tableTitle()); });
    b.property(Game, "Description", [g](HostCall&) { return Variant(g().Owner.tableDescription()); });
    b.property(
        Game, "Status", [g](HostCall&) { return Variant(g().Status()); },
        [g](HostCall& c) {
            g().SetStatus(static_cast<std::uint32_t>(c.args[0].toInt()));
            return done();
        });
    b.property(Game, "Bank", [g](HostCall&) { return Variant(g().Bank()); });
    b.property(Game, "Ready", [g](HostCall&) { return Variant(g().GetReady()); });
    b.property(Game, "Stopped", [g](HostCall&) { return Variant(g().GetStopped()); });
    b.property(Game, "Bots", [g](HostCall&) { return Variant(g().Bots); });
    b.property(Game, "RulesExists", [g](HostCall&) { return Variant(g().Owner.rulesExist()); });
    b.property(Game, "MinCountPlayers", [g](HostCall&) { return Variant(g().MinCountPlayers); });
    b.property(Game, "MaxCountPlayers", [g](HostCall&) { return Variant(g().MaxCountPlayers); });
    // Reading myUser goes through userValue, which frees the handles of earlier user records.
    b.property(Game, "myUser", [s, g](HostCall&) { return s->userValue(g().GetMyUser()); });
    b.property(Game, "Private", [s, g](HostCall&) { return s->sectionValue(g().Private()); });
    b.property(Game, "Config", [s, g](HostCall&) { return s->sectionValue(g().Config()); });
    b.property(
        Game, "StatusBar", [g](HostCall&) { return Variant(g().Owner.statusBar()); },
        [g](HostCall& c) {
            g().Owner.setStatusBar(c.args[0].toString());
            return done();
        });
    // True only while the host is online and the game has started.
    b.property(Game, "started", [s, g](HostCall&) { return Variant(s->host().online() && g().GetStarted()); });
    b.property(
        Game, "cardTable",
        [s](HostCall&) { return s->cards.cardTable ? s->cards.cardTable(s->liveGame()) : Variant::nil(); },
        [s](HostCall& c) {
            // Without a setCardTable port the assignment is silently ignored.
            if (s->cards.setCardTable)
                s->cards.setCardTable(s->liveGame(), c.script, c.args[0]);
            return done();
        });
}

void TableGameApi::bindGameSeats(ApiBindings& b)
{
    const StatePtr s = m_state;
    const auto g = [s]() -> TGame& { return s->liveGame(); };
    b.property(Game, "CountPlayers", [g](HostCall&) { return Variant(g().GetCountPlayers()); });
    b.property(
        Game, "ActivePlayerIndex",
        [g](HostCall&) { return Variant(static_cast<std::int32_t>(g().ActivePlayerIndex())); },
        [g](HostCall& c) {
            // The index is cast to unsigned 32 bits, so a negative value wraps.
            g().SetActivePlayerIndex(static_cast<std::uint32_t>(c.args[0].toInt()));
            return done();
        });
    b.property(
        Game, "ActivePlayer", [s, g](HostCall&) { return s->seatValue(g().ActivePlayer()); },
        [s, g](HostCall& c) {
            // A nil argument passes a null seat to SetActivePlayer.
            TPlayer* seat = s->seatOf(c.args[0]);
            g().SetActivePlayer(seat);
            return done();
        });
    b.property(Game, "MyPlayer", [s, g](HostCall&) { return s->seatValue(g().GetMyPlayer()); });
    b.property(
        Game, "Manager", [s, g](HostCall&) { return s->seatValue(g().GetManager()); },
        [](HostCall&) -> Variant { throw TScriptError("Property is readonly: TPlayer.manager"); });
    b.indexed(Game, "Players", [s, g](HostCall& c) { return s->seatValue(g().GetPlayer(c.args[0].toInt())); });
}

void TableGameApi::bindGameMethods(ApiBindings& b)
{
    const StatePtr s = m_state;
    const auto g = [s]() -> TGame& { return s->liveGame(); };
    const std::pair<const char*, void (TGame::*)()> steps[] = {
        {"Hide", &TGame::Hide}, {"Show", &TGame::Show}, {"Over", &TGame::Over}, {"OfferDraw", &TGame::OfferDraw}};
    for (const auto& [name, step] : steps) {
        b.method(Game, name, [g, step = step](HostCall&) {
            (g().*step)();
            return done();
        });
    }
    b.method(Game, "isHidden", [g](HostCall&) { return Variant(g().isHidden()); });
    b.method(Game, "NextPlayer",
             [s, g](HostCall& c) { return s->seatValue(g().NextPlayer(s->seatOf(c.args[0]), c.args[1].toInt())); });
    b.method(Game, "PriorPlayer",
             [s, g](HostCall& c) { return s->seatValue(g().PriorPlayer(s->seatOf(c.args[0]), c.args[1].toInt())); });
    b.method(Game, "StartIndexToRealIndex",
             [g](HostCall& c) { return Variant(g().StartIndexToRealIndex(c.args[0].toInt())); });
    b.method(Game, "RealIndexToStartIndex",
             [g](HostCall& c) { return Variant(g().RealIndexToStartIndex(c.args[0].toInt())); });
    b.method(Game, "PlayersOut", [s, g](HostCall& c) {
        std::vector<TPlayer*> seats;
        // Seats and win values come as two separate arrays. Each seat item is checked by seatOf.
        for (const Variant& item : c.args[0].items())
            seats.push_back(s->seatOf(item));
        std::vector<std::uint32_t> wins;
        for (const Variant& item : c.args[1].items())
            wins.push_back(static_cast<std::uint32_t>(item.toInt()));
        return Variant(g().PlayersOut(seats, wins));
    });
    b.method(Game, "SendCommand", [s](HostCall& c) {
        const std::vector<Value> params = valuesOf(c.args[1]);
        // The first parameter is required and must not name a host command.
        if (params.empty())
            throw TScriptError("TGame.SendCommand: no parameters!");
        if (namesHostCommand(params.front()))
            throw TScriptError("TGame.sendCommand: '__' - invalid beginning of name for parameter 1!");
        // Called only for its check, so a released game throws before anything is sent.
        s->liveGame();
        return Variant(s->host().sendCommand(recipientsOf(c.args[0], *s), params));
    });
}

void TableGameApi::bindGameEvents(ApiBindings& b)
{
    const WeakState weak = m_state;
    using Adapter = std::shared_ptr<engine::TfsCustomEvent>;
    // Each event is kept by the game; a handler does nothing once this API or the game is gone.
    const auto on = [&b, weak](const char* name, auto install) {
        b.event(Game, name, [weak, install](HostCall& c, Adapter adapter) {
            // Assignment does nothing once the API's state is gone.
            const StatePtr s = weak.lock();
            // A null adapter is passed through, which the install lambdas turn into an empty
            // event.
            if (s)
                install(s->liveGame(), adapter ? std::move(adapter) : Adapter(), c.script, weak);
        });
    };
    on("onCheckConfig", [](TGame& game, Adapter a, engine::TfsScript& script, WeakState w) {
        game.OnCheckConfig = !a ? TGame::TCheckConfigEvent() : [a, &script, w](TConfigSection& sender, bool& canStart) {
            const StatePtr s = w.lock();
            if (!s)
                return;
            Variant args[2] = {s->sectionValue(sender), Variant(canStart)};
            // A failed procedure forces canStart false, even if the script had set it true.
            canStart = callScript(a, script, args) && args[1].toBool();
        };
    });
    on("onConfig", [](TGame& game, Adapter a, engine::TfsScript& script, WeakState w) {
        game.OnConfig = !a ? TGame::TConfigEvent() : [a, &script, w](TConfigSection& sender, std::uint32_t& config) {
            const StatePtr s = w.lock();
            if (!s)
                return;
            Variant args[2] = {s->sectionValue(sender), Variant(config)};
            // The config value is written back only when the procedure succeeded. On failure the
            // game's value stays.
            if (callScript(a, script, args))
                config = static_cast<std::uint32_t>(args[1].toInt());
        };
    });
    on("onBeforeStart", [](TGame& game, Adapter a, engine::TfsScript& script, WeakState w) {
        game.onBeforeStart = !a ? TGame::TBeforeStartEvent()
                                : [a, &script, w](TConfigSection& sender, std::int32_t count, bool& canStart) {
                                      const StatePtr s = w.lock();
                                      if (!s)
                                          return;
                                      Variant args[3] = {s->sectionValue(sender), Variant(count), Variant(canStart)};
                                      // As in onCheckConfig, with the player count as the second
                                      // argument and canStart third.
                                      canStart = callScript(a, script, args) && args[2].toBool();
                                  };
    });
    on("onCommand", [](TGame& game, Adapter a, engine::TfsScript& script, WeakState w) {
        game.OnCommand =
            !a ? TGame::TCommandEvent() : [a, &script, w](TPlayer& sender, const std::vector<Value>& params) {
                const StatePtr s = w.lock();
                if (!s)
                    return;
                Variant args[2] = {s->seatValue(&sender), valuesArray(params)};
                // The procedure's result and write-backs are ignored.
                callScript(a, script, args);
            };
    });
    on("onPlayersOut", [](TGame& game, Adapter a, engine::TfsScript& script, WeakState w) {
        game.onPlayersOut = !a ? TGame::TArrayNotifyEvent() : [a, &script, w](const std::vector<TPlayer*>& seats) {
            const StatePtr s = w.lock();
            if (!s)
                return;
            std::vector<Variant> items;
            for (TPlayer* seat : seats)
                items.push_back(s->seatValue(seat));
            Variant args[1] = {Variant(std::move(items))};
            callScript(a, script, args);
        };
    });
    bindNotifyEvents(b);
}

namespace {

// An event whose script procedure receives one sender: the game, a seat or a
// section, made by sender from the event's argument.
template <typename Handler, typename MakeSender>
void bindSenderEvent(ApiBindings& b, const WeakState& weak, const char* name, Handler TGame::*field, MakeSender sender)
{
    b.event(Game, name, [weak, field, sender](HostCall& c, std::shared_ptr<engine::TfsCustomEvent> a) {
        const StatePtr s = weak.lock();
        if (!s)
            return;
        // Assigning nil clears the game's event.
        if (!a) {
            s->liveGame().*field = {};
            return;
        }
        // The generic lambda accepts whatever the event's signature passes and hands it to sender
        // to build the single argument.
        s->liveGame().*field = [a, &script = c.script, weak, sender](auto&&... args) {
            if (const StatePtr live = weak.lock()) {
                // For example, a seat event passes a TPlayer*, which sender turns into that seat's
                // handle.
                Variant values[1] = {sender(*live, args...)};
                callScript(a, script, values);
            }
        };
    });
}

} // namespace

void TableGameApi::bindNotifyEvents(ApiBindings& b)
{
    const WeakState weak = m_state;
    const auto gameEvent = [&b, &weak](const char* name, TGame::TNotifyEvent TGame::*field) {
        bindSenderEvent(b, weak, name, field,
                        [](const State& s, TGame&) { return s.gameAnchor ? s.gameAnchor->value() : Variant::nil(); });
    };
    const auto seatEvent = [&b, &weak](const char* name, TGame::TSeatEvent TGame::*field) {
        bindSenderEvent(b, weak, name, field, [](const State& s, TPlayer* seat) { return s.seatValue(seat); });
    };
    const auto sectionEvent = [&b, &weak](const char* name, TGame::TSectionEvent TGame::*field) {
        bindSenderEvent(b, weak, name, field,
                        [](const State& s, TConfigSection& section) { return s.sectionValue(section); });
    };
    gameEvent("onStart", &TGame::OnStart);
    gameEvent("onReady", &TGame::OnReady);
    gameEvent("onOver", &TGame::OnOver);
    gameEvent("onError", &TGame::OnError);
    gameEvent("onStatus", &TGame::OnStatus);
    gameEvent("onConfigLoaded", &TGame::OnConfigLoaded);
    gameEvent("onRegisterOtherParams", &TGame::onRegisterOtherParams);
    seatEvent("onVirtualPlayer", &TGame::OnVirtualPlayer);
    seatEvent("onActivePlayerChanged", &TGame::onActivePlayerChanged);
    seatEvent("onGiveup", &TGame::OnGiveUp);
    seatEvent("onManagerChanged", &TGame::OnManagerChanged);
    seatEvent("onPlayerConnect", &TGame::onPlayerConnect);
    seatEvent("onPlayerDisconnect", &TGame::onPlayerDisconnect);
    sectionEvent("onRegisterConfigParams", &TGame::onRegisterConfigParams);
    sectionEvent("onRegisterPlayerParams", &TGame::onRegisterPlayerParams);
    sectionEvent("onRegisterPrivateParams", &TGame::onRegisterPrivateParams);
    // The game has no such event; the script may still assign it.
    b.event(Game, "onPrepare", [](HostCall&, std::shared_ptr<engine::TfsCustomEvent>) {});
}

} // namespace qv
