/*
 * Registers the card game's script classes: the card table, card groups, decks, player hands and
 * single cards. CardsApi::bind runs its binders in a fixed order, and each one copies m_ports
 * (host, board, cards, config, adopt) into its lambdas by value. Create builds and initialises a
 * table, hands it to ports.adopt, and makes it the game's card table if the game has none yet.
 * Numeric arguments are checked by wordArg, which throws, or reduced by byteArg, which masks.
 * Events store a ScriptEventHandler in a member field, except onFocusParam, which turns the
 * parameter into its configuration value.
 */
#include "games/api/cards_api.h"

#include "engine/host/events.h"
#include "engine/script.h"
#include "games/cards/card_table.h"
#include "games/cards/player_cards.h"
#include "games/state/game.h"
#include "scripthost/api/config_api.h"
#include "scripthost/api/controls_api.h"
#include "scripthost/api/host_objects.h"
#include "scripthost/api/object_bindings.h"
#include "scripthost/api/script_events.h"
#include "scripthost/controls/control_host.h"

namespace qv {

namespace {

using engine::HostCall;
using engine::Variant;

// An event argument: the procedure's name; any other value names none.
std::string procedureArg(const Variant &v)
{
    // Non-string values such as nil or numbers give the empty name.
    return v.isString() ? v.toString() : std::string();
}

// Null objects reach scripts as nil.
Variant valueOf(TScriptObject *object)
{
    return object ? object->scriptValue() : Variant::nil();
}

template <typename T>
T *objectArg(HostCall &c, std::size_t at)
{
    // Resolves argument at as a script object of type T.
    return ScriptObjectOf<T>(c.script, c.args[at]);
}

// A property whose writes do nothing.
template <typename T, typename Get>
void readOnly(ApiBindings &b, std::string_view cls, std::string_view name, Get get)
{
    // The setter ignores both the object and the value, so assigning to the property changes
    // nothing.
    BindObjectProperty<T>(b, cls, name, get, [](T &, const Variant &) {});
}

template <typename T>
engine::EventBinder eventMember(EventHandler T::*member)
{
    // The adapter is moved into a ScriptEventHandler stored in the member field of the object the
    // call is bound to.
    return [member](HostCall &c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
        ObjectOfCall<T>(c).*member = ScriptEventHandler(std::move(adapter));
    };
}

template <typename T, typename Act>
void method(ApiBindings &b, std::string_view cls, std::string_view name, Act act)
{
    // Unlike bindings that return nothing, act must itself produce the Variant the script
    // receives.
    b.method(cls, name, [act](HostCall &c) { return act(ObjectOfCall<T>(c), c); });
}

// A Word from a script: 0..65535, anything else refused.
std::uint16_t wordArg(const Variant &v)
{
    const std::int64_t n = v.toInt();
    // Example: 65535 passes, while 65536 or -1 throws, for instance "Value out of range: 65536".
    if (n < 0 || n > 0xFFFF)
        throw TScriptError("Value out of range: " + std::to_string(n));
    return static_cast<std::uint16_t>(n);
}

std::uint8_t byteArg(const Variant &v)
{
    // Only the low 8 bits are kept, with no error. Example: 258 becomes 2 and -1 becomes 255.
    return static_cast<std::uint8_t>(v.toInt() & 0xFF);
}

// A procedure named by a script, called with the sender and a var text.
EventHandler captionEvent(HostCall &c, const Variant &name)
{
    // The procedure is bound with a fixed signature of a sender and a var string, so the script
    // can rewrite the text.
    return BindScriptEvent(c.script, procedureArg(name), "Sender: TObject; var str: AnsiString");
}

std::vector<DeckEntry> deckEntries(const Variant &cards)
{
    std::vector<DeckEntry> entries;
    // Each element is either a [value, suit] pair or a single integer. Example: [[1, 2], 5] gives
    // the pair (1, 2) and the entry 5.
    for (const Variant &item : cards.items()) {
        if (item.isArray()) {
            const auto &pair = item.items();
            // Arrays of any size other than two are refused before anything is added.
            if (pair.size() != 2)
                throw TScriptError("A card is a value and a suit");
            entries.emplace_back(std::pair{static_cast<int>(pair[0].toInt()), static_cast<int>(pair[1].toInt())});
        } else {
            entries.emplace_back(static_cast<int>(item.toInt()));
        }
    }
    return entries;
}

} // namespace

void CardsApi::bind(ApiBindings &b) const
{
    // Tables come first, then groups, decks, hands and cards.
    bindTable(b);
    bindTableFactories(b);
    bindGroups(b);
    bindGroupMethods(b);
    bindDeckAndHand(b);
    bindCard(b);
}

void CardsApi::bindTable(ApiBindings &b) const
{
    // The ports are copied, so the lambdas do not refer to this CardsApi after binding.
    const CardsApiPorts ports = m_ports;
    using T = TCardTable;
    b.method("TCardTable", "Create", [ports](HostCall &c) {
        // The owner comes from argument 0, the name from argument 1, and the layout from argument
        // 2 onward.
        auto table = std::make_unique<TCardTable>(ScriptOwnerArg(c), c.args[1].toString(), ScriptLayoutArgs(c, 2, true, 9),
                                                  ports.host, ports.board, ports.cards);
        table->Init();
        // The raw pointer is taken before the unique pointer is moved into adopt, so the table is
        // still reachable afterwards.
        TCardTable *raw = table.get();
        Variant value = ports.adopt(std::move(table));
        // A table becomes the game's card table only when a game exists and has no table yet, so
        // the first table created keeps the place.
        if (TGame *game = raw->game(); game && !game->CardTable())
            game->SetCardTable(raw);
        return value;
    });
    b.property(
        "TCardTable", "Focused", [](HostCall &c) { return valueOf(ObjectOfCall<T>(c).focusedGroup()); },
        [](HostCall &c) {
            // The new focused group is read from argument 0.
            ObjectOfCall<T>(c).setFocusedGroup(objectArg<TCustomCards>(c, 0));
            return Variant();
        });
    BindObjectProperty<T>(b, "TCardTable", "Width", [](T &t) { return t.width(); },
            [](T &t, const Variant &v) { t.setWidth(ScriptInt(v)); });
    BindObjectProperty<T>(b, "TCardTable", "Height", [](T &t) { return t.height(); },
            [](T &t, const Variant &v) { t.setHeight(ScriptInt(v)); });
    BindObjectProperty<T>(b, "TCardTable", "MinWidthOfGroupCard", [](T &t) { return t.minWidthOfGroupCard; },
            [](T &t, const Variant &v) { t.minWidthOfGroupCard = ScriptInt(v); });
    BindObjectProperty<T>(b, "TCardTable", "MinHeightOfGroupCard", [](T &t) { return t.minHeightOfGroupCard; },
            [](T &t, const Variant &v) { t.minHeightOfGroupCard = ScriptInt(v); });
    readOnly<T>(b, "TCardTable", "countDecks", [](T &t) { return t.countDecks(); });
    BindObjectProperty<T>(b, "TCardTable", "ShowNumOfCards", [](T &t) { return t.showNumOfCards; },
            [](T &t, const Variant &v) { t.showNumOfCards = v.toBool(); });
    b.event("TCardTable", "onPrepare", eventMember<T>(&T::OnPrepare));
    b.event("TCardTable", "onDone", eventMember<T>(&T::OnDone));
    b.event("TCardTable", "onRefresh", eventMember<T>(&T::onTableRefresh));
    // An integer index goes to GetItem as a number; any other value is turned into text and used
    // as a name.
    b.indexed("TCardTable", "Items", [](HostCall &c) {
        const Variant &index = c.args[0];
        if (index.isInt())
            return valueOf(ObjectOfCall<T>(c).GetItem(index.toInt()));
        return valueOf(ObjectOfCall<T>(c).GetItem(index.toString()));
    });
}

void CardsApi::bindTableFactories(ApiBindings &b) const
{
    const CardsApiPorts ports = m_ports;
    using T = TCardTable;
    method<T>(b, "TCardTable", "AutoBounds", [](T &t, HostCall &c) {
        t.AutoBounds(ScriptInt(c.args[0]), ScriptInt(c.args[1]), ScriptInt(c.args[2]), ScriptInt(c.args[3]));
        return Variant();
    });
    // Arguments: the card list as deckEntries reads it, a byte masked by byteArg, and a text.
    method<T>(b, "TCardTable", "addDeck", [](T &t, HostCall &c) {
        return valueOf(t.addDeck(deckEntries(c.args[0]), byteArg(c.args[1]), c.args[2].toString()));
    });
    method<T>(b, "TCardTable", "addDeckEx", [](T &t, HostCall &c) {
        // Argument 3 names the caption procedure bound by captionEvent.
        return valueOf(
            t.addDeckEx(c.args[0].toString(), c.args[1].toString(), c.args[2].toString(), captionEvent(c, c.args[3])));
    });
    method<T>(b, "TCardTable", "addGroup", [](T &t, HostCall &c) { return valueOf(t.addGroup(c.args[0].toString())); });
    method<T>(b, "TCardTable", "addMyCards", [](T &t, HostCall &) { return valueOf(t.addMyCards()); });
    method<T>(b, "TCardTable", "addRegion", [ports](T &t, HostCall &c) {
        // The paint handler is looked up only when a host port is present; otherwise the region
        // gets none.
        EventHandler onPaint = ports.host ? ports.host->findScriptEvent(procedureArg(c.args[6])) : EventHandler();
        return valueOf(t.add(c.args[0].toString(), ScriptInt(c.args[1]), ScriptInt(c.args[2]), ScriptInt(c.args[3]),
                             ScriptInt(c.args[4]), c.args[5], std::move(onPaint)));
    });
    method<T>(b, "TCardTable", "getRegion", [](T &t, HostCall &c) {
        const Variant &index = c.args[0];
        // An integer picks a region by position and anything else picks one by name; a region that
        // is not found reads as nil.
        return valueOf(index.isInt() ? t.region(static_cast<int>(index.toInt())) : t.regionNamed(index.toString()));
    });
    method<T>(b, "TCardTable", "findCardByID", [](T &t, HostCall &c) { return valueOf(t.findCardByID(c.args[0].toInt())); });
    method<T>(b, "TCardTable", "ValueAndSuitToStr",
              [](T &t, HostCall &c) { return Variant(t.ValueAndSuitToStr(byteArg(c.args[0]))); });
    method<T>(b, "TCardTable", "ValueAndSuitToValue",
              [](T &, HostCall &c) { return Variant(std::int64_t{cards::ValueOf(byteArg(c.args[0]))}); });
    method<T>(b, "TCardTable", "ValueAndSuitToSuit",
              [](T &, HostCall &c) { return Variant(std::int64_t{cards::SuitOf(byteArg(c.args[0]))}); });
    method<T>(b, "TCardTable", "canMove", [](T &t, HostCall &) { return Variant(t.canMove()); });
    method<T>(b, "TCardTable", "addPlayer", [ports](T &t, HostCall &c) {
        // Without a config port the seat is null, and null is passed to addPlayer.
        TConfigSection *seat = ports.config ? ports.config->section(c.args[0]) : nullptr;
        return valueOf(t.addPlayer(seat));
    });
    method<T>(b, "TCardTable", "addAllPlayers", [](T &t, HostCall &) {
        t.addAllPlayers();
        return Variant();
    });
    method<T>(b, "TCardTable", "movePlayerCardsTo",
              [](T &t, HostCall &c) { return Variant(t.movePlayerCardsTo(objectArg<TCustomCards>(c, 0))); });
    method<T>(b, "TCardTable", "Clear", [](T &t, HostCall &) {
        t.Clear();
        return Variant();
    });
}

void CardsApi::bindGroups(ApiBindings &b) const
{
    const CardsApiPorts ports = m_ports;
    using G = TCustomCards;
    const char *cls = "TCustomCards";
    readOnly<G>(b, cls, "Owner", [](G &g) { return valueOf(&g.table()); });
    readOnly<G>(b, cls, "Name", [](G &g) { return g.GetName(); });
    BindObjectProperty<G>(b, cls, "Path", [](G &g) { return g.path; }, [](G &g, const Variant &v) { g.path = v.toString(); });
    BindObjectProperty<G>(b, cls, "Deck", [](G &g) { return g.deck; }, [](G &g, const Variant &v) { g.deck = v.toString(); });
    BindObjectProperty<G>(b, cls, "Back", [](G &g) { return g.back; }, [](G &g, const Variant &v) { g.back = v.toString(); });
    BindObjectProperty<G>(b, cls, "Caption", [](G &g) { return g.caption(); }, [](G &g, const Variant &v) { g.setCaption(v.toString()); });
    // Sides are read from the place of the group's region and read 0 when the group has no region;
    // they cannot be written.
    const auto bound = [&](const char *name, std::int32_t BoardPlace::*side) {
        readOnly<G>(b, cls, name, [side](G &g) { return g.region() ? g.region()->place().*side : 0; });
    };
    bound("Left", &BoardPlace::left);
    bound("Top", &BoardPlace::top);
    bound("Width", &BoardPlace::width);
    bound("Height", &BoardPlace::height);
    const auto flag = [&](const char *name, bool TBoardRegion::*member) {
        // Without a region the flag reads false and writes are dropped.
        BindObjectProperty<G>(b, cls, name, [member](G &g) { return g.region() && g.region()->*member; },
                [member](G &g, const Variant &v) {
                    if (g.region())
                        g.region()->*member = v.toBool();
                });
    };
    flag("canFocus", &TBoardRegion::canFocus);
    flag("Visible", &TBoardRegion::visible);
    flag("Enabled", &TBoardRegion::enabled);
    b.property(
        cls, "Default", [](HostCall &c) { return valueOf(ObjectOfCall<G>(c).defaultCard()); },
        [](HostCall &c) {
            ObjectOfCall<G>(c).setDefaultCard(objectArg<TCard>(c, 0));
            return Variant();
        });
    b.property(
        cls, "Focused", [](HostCall &c) { return valueOf(ObjectOfCall<G>(c).focusedCard()); },
        [](HostCall &c) {
            ObjectOfCall<G>(c).setFocusedCard(objectArg<TCard>(c, 0));
            return Variant();
        });
    readOnly<G>(b, cls, "Index", [](G &g) { return g.index(); });
    readOnly<G>(b, cls, "count", [](G &g) { return g.count(); });
    readOnly<G>(b, cls, "countSelected", [](G &g) { return g.countSelected(); });
    readOnly<G>(b, cls, "FirstCard", [](G &g) { return valueOf(g.firstCard()); });
    readOnly<G>(b, cls, "LastCard", [](G &g) { return valueOf(g.lastCard()); });
    b.property(
        cls, "ConfigCardsStr",
        [ports](HostCall &c) {
            TConfigParam *param = ObjectOfCall<G>(c).configCardsStr();
            // Reads nil when the group has no parameter or there is no config port.
            return param && ports.config ? ports.config->paramValue(*param) : Variant::nil();
        },
        [ports](HostCall &c) {
            // Without a config port a null parameter is set.
            ObjectOfCall<G>(c).SetConfigCardsStr(ports.config ? ports.config->param(c.args[0]) : nullptr);
            return Variant();
        });
    BindObjectProperty<G>(b, cls, "CanClickToFaceDown", [](G &g) { return g.canClickToFaceDown; },
            [](G &g, const Variant &v) { g.canClickToFaceDown = v.toBool(); });
    BindObjectProperty<G>(b, cls, "MaxDistanceBetweenCards", [](G &g) { return g.maxDistanceBetweenCards; },
            [](G &g, const Variant &v) { g.maxDistanceBetweenCards = ScriptInt(v); });
    BindObjectProperty<G>(b, cls, "AutoBounds", [](G &g) { return g.autoBounds; },
            [](G &g, const Variant &v) { g.autoBounds = v.toBool(); });
    // The index is converted by ScriptInt and passed to card unchecked here; a missing card reads
    // as nil.
    b.indexed(cls, "Cards", [](HostCall &c) { return valueOf(ObjectOfCall<G>(c).card(ScriptInt(c.args[0]))); });
    b.event(cls, "onRefresh", eventMember<G>(&G::OnRefresh));
    b.event(cls, "onTurnedCard", eventMember<G>(&G::OnTurnedCard));
    b.event(cls, "onMovedCard", eventMember<G>(&G::OnMovedCard));
    b.event(cls, "onClickCard", eventMember<G>(&G::OnClickCard));
    b.event(cls, "onChanged", eventMember<G>(&G::onChanged));
    b.event(cls, "onCaptionCard", eventMember<G>(&G::onCaptionCard));
}

void CardsApi::bindGroupMethods(ApiBindings &b) const
{
    using G = TCustomCards;
    const char *cls = "TCustomCards";
    method<G>(b, cls, "SetBounds", [](G &g, HostCall &c) {
        g.SetBounds(ScriptInt(c.args[0]), ScriptInt(c.args[1]), ScriptInt(c.args[2]), ScriptInt(c.args[3]));
        return Variant();
    });
    method<G>(b, cls, "SetBoundsOf", [](G &g, HostCall &c) {
        // Copies nothing when argument 0 is not a card group.
        if (TCustomCards *other = objectArg<TCustomCards>(c, 0))
            g.SetBoundsOf(*other);
        return Variant();
    });
    // Binds a method that takes no arguments and returns an empty value.
    const auto action = [&](const char *name, void (G::*act)()) {
        method<G>(b, cls, name, [act](G &g, HostCall &) {
            (g.*act)();
            return Variant();
        });
    };
    action("Repaint", &G::Repaint);
    action("UnselectAll", &G::UnselectAll);
    action("SelectAll", &G::SelectAll);
    action("InvertSelection", &G::InvertSelection);
    action("setFocus", &G::setFocus);
    method<G>(b, cls, "moveTo", [](G &g, HostCall &c) {
        return Variant(g.moveTo(objectArg<TCustomCards>(c, 0), ScriptInt(c.args[1]), c.args[2].toBool()));
    });
    method<G>(b, cls, "Sort", [](G &g, HostCall &c) {
        const std::int64_t algorithm = c.args[0].toInt();
        // Only algorithms 0 to 3 are accepted. Example: 4 throws "Invalid sort: 4".
        if (algorithm < 0 || algorithm > 3)
            throw TScriptError("Invalid sort: " + std::to_string(algorithm));
        return Variant(g.Sort(static_cast<int>(algorithm)));
    });
    method<G>(b, cls, "cardExists",
              [](G &g, HostCall &c) { return Variant(g.cardExists(byteArg(c.args[0]), byteArg(c.args[1]))); });
    method<G>(b, cls, "isFocused", [](G &g, HostCall &) { return Variant(g.isFocused()); });
    method<G>(b, cls, "implodeIDS",
              [](G &g, HostCall &c) { return Variant(g.implodeIDS(c.args[0].toBool(), c.args[1].toString())); });
}

void CardsApi::bindDeckAndHand(ApiBindings &b) const
{
    const CardsApiPorts ports = m_ports;
    using D = TDeckCards;
    method<D>(b, "TDeckCards", "Shuffle", [](D &d, HostCall &) {
        d.Shuffle();
        return Variant();
    });
    method<D>(b, "TDeckCards", "Done", [](D &d, HostCall &) {
        d.Done();
        return Variant();
    });
    method<D>(b, "TDeckCards", "addCard", [](D &d, HostCall &c) {
        // Arguments: a name, a word, a caption procedure, a second word and a flag; both words are
        // range-checked by wordArg.
        return valueOf(d.addCard(c.args[0].toString(), wordArg(c.args[1]), captionEvent(c, c.args[2]),
                                 wordArg(c.args[3]), c.args[4].toBool()));
    });
    using P = TPlayerCards;
    readOnly<P>(b, "TPlayerCards", "Player", [ports](P &p) {
        // The hand's player is shown as its configuration section, or as nil when there is no seat
        // or no config port.
        TConfigSection *seat = p.player();
        return seat && ports.config ? ports.config->sectionValue(*seat) : Variant::nil();
    });
    readOnly<P>(b, "TPlayerCards", "countVisibleParams", [](P &p) { return p.countVisibleParams(); });
    method<P>(b, "TPlayerCards", "addParam", [ports](P &p, HostCall &c) {
        // The parameter may be null and is passed to addParam anyway; the script gets its value,
        // or nil.
        TConfigParam *param = ports.config ? ports.config->param(c.args[0]) : nullptr;
        p.addParam(param);
        return param && ports.config ? ports.config->paramValue(*param) : Variant::nil();
    });
    method<P>(b, "TPlayerCards", "GetFormattedValueOfParam",
              [](P &p, HostCall &c) { return Variant(p.GetFormattedValueOfParam(c.args[0].toString())); });
    b.indexed(
        "TPlayerCards", "VisibleParams",
        [](HostCall &c) { return Variant(ObjectOfCall<P>(c).visibleParam(c.args[0].toString())); },
        [](HostCall &c) {
            ObjectOfCall<P>(c).setVisibleParam(c.args[0].toString(), c.args[1].toBool());
            return Variant();
        });
    // The row's parameter reaches the script as the configuration handle it knows.
    b.event("TPlayerCards", "onFocusParam", [ports](HostCall &c, std::shared_ptr<engine::TfsCustomEvent> adapter) {
        P &hand = ObjectOfCall<P>(c);
        // Binding nil clears the handler, so the hand stops calling into the script.
        if (!adapter) {
            hand.OnFocusParam = {};
            return;
        }
        hand.OnFocusParam = [ports, adapter](TConfigParam *param, std::string &speak) {
            // Once the script side is gone, the handler returns and leaves speak unchanged.
            if (!adapter->alive())
                return;
            // The parameter is passed as its configuration value, and the spoken text as the
            // second argument.
            Variant args[] = {param && ports.config ? ports.config->paramValue(*param) : Variant::nil(),
                              Variant(speak)};
            adapter->call(args);
            // The second argument is read back after the call, so the script can change what is
            // spoken.
            speak = args[1].toString();
        };
    });
}

void CardsApi::bindCard(ApiBindings &b) const
{
    using C = TCard;
    const char *cls = "TCard";
    readOnly<C>(b, cls, "Name", [](C &x) { return x.name(); });
    readOnly<C>(b, cls, "Caption", [](C &x) { return x.Caption(); });
    // Numbers are widened to 64 bits before they become script values.
    readOnly<C>(b, cls, "ValueAndSuit", [](C &x) { return std::int64_t{x.valueAndSuit()}; });
    readOnly<C>(b, cls, "ID", [](C &x) { return std::int64_t{x.id()}; });
    readOnly<C>(b, cls, "Value", [](C &x) { return std::int64_t{x.value()}; });
    readOnly<C>(b, cls, "Suit", [](C &x) { return std::int64_t{x.suit()}; });
    readOnly<C>(b, cls, "FaceUP", [](C &x) { return x.faceUp(); });
    readOnly<C>(b, cls, "Index", [](C &x) { return x.index(); });
    b.property(
        cls, "Owner", [](HostCall &c) { return valueOf(ObjectOfCall<C>(c).owner()); },
        [](HostCall &c) {
            ObjectOfCall<C>(c).SetOwner(objectArg<TCustomCards>(c, 0));
            return Variant();
        });
    BindObjectProperty<C>(b, cls, "Data", [](C &x) { return std::int64_t{x.data()}; },
            [](C &x, const Variant &v) { x.SetDataByScript(wordArg(v)); });
    BindObjectProperty<C>(b, cls, "canFocus", [](C &x) { return x.canFocus(); }, [](C &x, const Variant &v) { x.setCanFocus(v.toBool()); });
    BindObjectProperty<C>(b, cls, "Selected", [](C &x) { return x.selected(); }, [](C &x, const Variant &v) { x.setSelected(v.toBool()); });
    method<C>(b, cls, "Click", [](C &x, HostCall &) {
        x.Click();
        return Variant();
    });
    method<C>(b, cls, "setFocus", [](C &x, HostCall &) {
        x.setFocus();
        return Variant();
    });
    method<C>(b, cls, "isFocused", [](C &x, HostCall &) { return Variant(x.isFocused()); });
    method<C>(b, cls, "moveTo",
              [](C &x, HostCall &c) { return Variant(x.moveTo(objectArg<TCustomCards>(c, 0), ScriptInt(c.args[1]))); });
    b.event(cls, "onClick", eventMember<C>(&C::OnClick));
    b.event(cls, "onTurned", eventMember<C>(&C::OnTurned));
    b.event(cls, "onMoved", eventMember<C>(&C::OnMoved));
    b.event(cls, "onCaption", eventMember<C>(&C::onCaption));
}

} // namespace qv
