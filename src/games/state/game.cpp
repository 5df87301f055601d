/*
 * Keeps the table's replicated game state. The constructor registers the main section;
 * RegisterParams later adds seats, the card queue, private parts and script parameters, and change
 * handlers on remote parameters turn applied values into the game's reactions. Each handler and
 * each ApplyText raise a depth counter through DepthScope; while one is raised or deserializing
 * runs, sections a reset removes are parked in m_retired, and ReleaseRetiredSections frees them
 * afterwards. Seat lookups go through GetPlayer, bounded by the capped realCountPlayers, and most
 * accessors read main-section parameters by name.
 */
#include "games/state/game.h"

#include "core/funcs_text.h"
#include "core/funcs_values.h"
#include "core/log.h"
#include "core/userinfo.h"
#include "games/state/game_card_table.h"
#include "games/state/game_owner.h"

#include <algorithm>

namespace qv {

namespace {

// Counts a handler of the game as running while it lives.
class DepthScope {
public:
    // The destructor undoes the increment even when the handler throws, so the depth never stays
    // raised; copying is deleted so one scope cannot decrement twice.
    explicit DepthScope(int& depth)
        : m_depth(depth)
    {
        ++m_depth;
    }
    ~DepthScope() { --m_depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    int& m_depth;
};

std::string seatName(std::int64_t number)
{
    // Seat 3 is the section "p__3".
    return "p__" + std::to_string(number);
}

} // namespace

std::string FormatFirst(std::string text, std::string_view value)
{
    // Only the first "%s" is replaced: FormatFirst("%s won %s", "X") gives "X won %s"; text
    // without "%s" comes back unchanged.
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

TGame::TGame(TGameOwner& owner, std::string name)
    : TConfigManager(std::move(name))
    , Owner(owner)
{
    // The table's state holds whatever any client at the table wrote: what this
    // game does not have is passed over, and the rest is applied.
    SkipsUnknownItems = true;
    // Done in the constructor so m_main is set before any accessor dereferences it.
    registerMainSection();
}

TGame::~TGame()
{
    // m_cardTable points at a script's object; only the pointer is cleared, nothing is freed
    // through it.
    m_cardTable = nullptr;
    m_retired.clear();
}

TConfigParam::TConfigParamChangedEvent TGame::handler(void (TGame::*method)(const TConfigParam&))
{
    // The new-value argument is dropped; the method reads the parameter itself.
    return [this, method](TConfigParam& param, const TConfigValue&) {
        DepthScope scope(m_handlerDepth);
        (this->*method)(param);
    };
}

// Differs from handler only in passing the parameter as non-const, for methods that change it or
// reach its seat.
TConfigParam::TConfigParamChangedEvent TGame::seatHandler(void (TGame::*method)(TConfigParam&))
{
    return [this, method](TConfigParam& param, const TConfigValue&) {
        DepthScope scope(m_handlerDepth);
        (this->*method)(param);
    };
}

void TGame::registerMainSection()
{
    TConfigSection& m = Sections("m__");
    // Kept so accessors skip the lookup; Reset and DropSeatsAbove keep "m__", so the pointer stays
    // valid.
    m_main = &m;
    m.RegisterRemoteParam("config", cpUint, std::uint32_t{0});
    m.RegisterRemoteParam("stopped", cpBool, false).OnChanged = handler(&TGame::stoppedChanged);
    m.RegisterRemoteParam("realCountPlayers", cpInt, std::int32_t{0});
    // The -1 default is ignored before the start; once started, GetCountPlayers clamps it to 0.
    m.RegisterRemoteParam("countPlayers", cpInt, std::int32_t{-1}).OnChanged = handler(&TGame::countPlayersChanged);
    m.RegisterRemoteParam("ActivePlayerIndex", cpUint, std::uint32_t{0}).OnChanged =
        handler(&TGame::activePlayerIndexChanged);
    m.RegisterRemoteParam("started", cpBool, false).OnChanged = handler(&TGame::startedChanged);
    m.RegisterRemoteParam("ready", cpBool, false).OnChanged = handler(&TGame::readyChanged);
    m.RegisterRemoteParam("bank", cpUint, std::uint32_t{0});
    // No member method here: a status change fires OnStatus directly, still counted as a running
    // handler.
    m.RegisterRemoteParam("status", cpUint, std::uint32_t{0}).OnChanged = [this](TConfigParam&, const TConfigValue&) {
        DepthScope scope(m_handlerDepth);
        if (OnStatus)
            OnStatus(*this);
    };
}

void TGame::registerSeat(std::int32_t number)
{
    TConfigSection& seat = Sections(seatName(number));
    // Both orders start at the seat number, so seat 3 has startingindex 3 and index 3 until the
    // state says otherwise.
    const auto index = static_cast<std::uint32_t>(number);
    seat.RegisterRemoteParam("id", cpUint, std::uint32_t{0});
    seat.RegisterRemoteParam("nickName", cpStr, std::string());
    seat.RegisterRemoteParam("username", cpStr, std::string());
    seat.RegisterRemoteParam("startingindex", cpUint, index);
    seat.RegisterRemoteParam("index", cpUint, index);
    seat.RegisterRemoteParam("gender", cpEnum, std::int32_t{0}).addEnums({"male", "female"});
    // The draw handler gets the parameter's owning section, the seat, not the parameter.
    seat.RegisterRemoteParam("draw", cpBool, false).OnChanged = [this](TConfigParam& param, const TConfigValue&) {
        DepthScope scope(m_handlerDepth);
        playerDrawChanged(param.Owner);
    };
    seat.RegisterRemoteParam("connected", cpBool, false).OnChanged = seatHandler(&TGame::connectedChanged);
    seat.RegisterRemoteParam("win", cpUint, std::uint32_t{0});
    seat.RegisterRemoteParam("virtual", cpBool, false);
    seat.RegisterRemoteParam("giveup", cpBool, false).OnChanged = seatHandler(&TGame::giveUpChanged);
    seat.RegisterRemoteParam("Enabled", cpBool, true);
}

void TGame::registerCardQueue()
{
    TConfigSection& queue = Sections("c__");
    // Used without a null check, so a card table must be attached; RegisterParams checks this and
    // hasPrepareEvent before calling.
    TGameCardTable* table = m_cardTable;
    queue.RegisterRemoteParam("o__", cpStr, std::string()).OnChanged = [this](TConfigParam& param,
                                                                              const TConfigValue&) {
        DepthScope scope(m_handlerDepth);
        // Re-checked on each change because the card table may detach through
        // SetCardTable(nullptr) after registration.
        if (m_cardTable)
            m_cardTable->queueChanged(param);
    };
    // The sequence parameter is handed over before prepare, so prepare can already use it.
    table->setSequenceParam(&queue.RegisterRemoteParam("s__", cpUint, std::uint32_t{0}));
    table->prepare();
}

void TGame::registerPrivateSections()
{
    TConfigSection& bot = Sections("v__");
    onRegisterPrivateParams(bot);
    // The bot's part is registered by the same script callback, but with its handlers cleared its
    // values never trigger reactions.
    bot.ClearOnChanged(); // a bot's private part never reacts
    if (onRegisterPrivateParams)
        onRegisterPrivateParams(Sections("r__"));
}

void TGame::RegisterParams()
{
    // Registration runs as a walk, so a reset set off while registering parks sections instead of
    // freeing them.
    DepthScope scope(m_handlerDepth);
    PlayersRegistered = true;
    // Capped by RealCountPlayers: a sent realCountPlayers of 100 registers seats 1 to 64.
    const std::int32_t seats = RealCountPlayers();
    for (std::int32_t i = 1; i <= seats; ++i)
        registerSeat(i);
    if (m_cardTable && m_cardTable->hasPrepareEvent())
        registerCardQueue();
    if (onRegisterPrivateParams)
        registerPrivateSections();
    if (onRegisterPlayerParams) {
        // The callback is checked again each turn, so the loop stops if a script clears it midway.
        for (std::int32_t i = 1; i <= seats && onRegisterPlayerParams; ++i)
            if (TPlayer* seat = GetPlayer(i))
                onRegisterPlayerParams(*seat);
    }
    // The card table registers last, once seats, queue and private parts exist.
    if (m_cardTable)
        m_cardTable->registerParams(*this);
    if (onRegisterOtherParams)
        onRegisterOtherParams(*this);
}

bool TGame::insideWalk() const
{
    return m_handlerDepth > 0 || m_applyDepth > 0 || Deserializing;
}

void TGame::retireSectionsExcept(const std::vector<std::string>& keep)
{
    // The card table forgets its section pointers before any section is detached.
    if (m_cardTable)
        m_cardTable->detachSections();
    for (auto& section : DetachSectionsNotIn(keep)) {
        // Each removed section is parked, not freed, so a walk still holding it stays valid.
        section->ClearOnChanged(); // a held-back event of a gone seat must not fire
        if (OnSectionFreeing)
            OnSectionFreeing(*section);
        m_retired.push_back(std::move(section));
    }
    // Frees at once when no walk runs, otherwise the sections wait in m_retired.
    ReleaseRetiredSections();
}

void TGame::ReleaseRetiredSections()
{
    if (!insideWalk())
        m_retired.clear();
}

void TGame::Reset()
{
    retireSectionsExcept({"m__", "i__"});
    m_main->ResetToDefaults();
}

bool TGame::ApplyText(std::string_view text)
{
    bool applied = false;
    {
        // The scope closes before logging and release, so ReleaseRetiredSections sees the apply
        // depth lowered again.
        DepthScope scope(m_applyDepth);
        // A thrown error is logged and applied stays false.
        try {
            applied = Deserialize(text);
        } catch (const std::exception& e) {
            writeLog(std::string("Configuration text refused: ") + e.what());
        }
    }
    if (SkippedCount > 0) {
        std::string names = implode(", ", SkippedItems);
        // SkippedItems can hold fewer names than SkippedCount: 7 skipped with 5 names logs the
        // five and " and 2 more".
        if (SkippedCount > SkippedItems.size())
            names += " and " + std::to_string(SkippedCount - SkippedItems.size()) + " more";
        writeLog(Name + ": passed over what the game does not have in a received state: " + names);
    }
    // Frees sections that a reset inside a handler parked while the text was applied.
    ReleaseRetiredSections();
    return applied;
}

void TGame::Save()
{
    // Order matters: the file is stored, the card table follows, then the settings are sent.
    TConfigManager::Save();
    if (m_cardTable)
        m_cardTable->afterSave();
    Owner.sendConfig();
}

void TGame::DropSeatsAbove(std::int32_t count)
{
    bool stale = false;
    // Stops at the first seat numbered above count: count 4 with p__5 present makes the seats
    // stale.
    for (std::int32_t i = 0; i < this->count() && !stale; ++i) {
        const std::string& name = Section(i).Name;
        stale = name.starts_with("p__") && TextToInt64(name.substr(3)) > count;
    }
    if (!stale)
        return;
    // Both counts drop to 0, so GetPlayer finds no seat until RegisterParams runs again.
    m_main->SetParam("countPlayers", std::int32_t{0});
    m_main->SetParam("realCountPlayers", std::int32_t{0});
    retireSectionsExcept({"m__", "i__"});
}

void TGame::SetPlayersRange(std::int32_t min, std::int32_t max)
{
    MinCountPlayers = min;
    MaxCountPlayers = max;
}

bool TGame::GetStarted() const
{
    return m_main->FindParam("started")->AsBool();
}

bool TGame::GetStopped() const
{
    return m_main->FindParam("stopped")->AsBool();
}

bool TGame::GetReady() const
{
    return m_main->FindParam("ready")->AsBool();
}

std::uint32_t TGame::Status() const
{
    return m_main->FindParam("status")->AsUint();
}

void TGame::SetStatus(std::uint32_t status)
{
    m_main->SetParam("status", status);
}

std::uint32_t TGame::Bank() const
{
    return m_main->FindParam("bank")->AsUint();
}

std::int32_t TGame::RealCountPlayers() const
{
    // Kept within 0..MaxSeatCount whatever the service sent.
    return std::clamp(m_main->FindParam("realCountPlayers")->AsInt(), 0, MaxSeatCount);
}

std::int32_t TGame::GetCountPlayers() const
{
    const std::int32_t real = RealCountPlayers();
    if (!GetStarted() || GetStopped())
        return real;
    // During play: real 4 with countPlayers 6 gives 4; a negative value gives 0.
    return std::clamp(m_main->FindParam("countPlayers")->AsInt(), 0, real);
}

std::uint32_t TGame::ActivePlayerIndex() const
{
    return m_main->FindParam("ActivePlayerIndex")->AsUint();
}

void TGame::SetActivePlayerIndex(std::uint32_t index)
{
    m_main->SetParam("ActivePlayerIndex", index);
}

TPlayer* TGame::ActivePlayer() const
{
    const std::uint32_t index = ActivePlayerIndex();
    // Index 0 means no active seat; an index beyond the current count also gives none.
    return index >= 1 && index <= static_cast<std::uint32_t>(GetCountPlayers()) ? GetPlayer(index) : nullptr;
}

void TGame::SetActivePlayer(TPlayer* seat)
{
    // Stores the seat's "index" parameter, not its section number; a null seat clears it to 0.
    SetActivePlayerIndex(seat ? static_cast<std::uint32_t>(SeatInt(seat, "index")) : 0);
}

TPlayer* TGame::GetPlayer(std::int64_t index) const
{
    if (index < 1 || index > RealCountPlayers())
        return nullptr;
    return FindSection(seatName(index));
}

bool TGame::IsSeat(const TConfigSection* section) const
{
    if (!section)
        return false;
    // Compares pointers, so a retired section is no seat even if it has a seat's name.
    for (std::int32_t i = 1; i <= RealCountPlayers(); ++i)
        if (GetPlayer(i) == section)
            return true;
    return false;
}

std::int64_t TGame::SeatInt(const TPlayer* seat, std::string_view name)
{
    const TConfigParam* param = seat ? seat->FindParam(name) : nullptr;
    // A null seat or missing parameter reads as 0.
    return param ? ConfigValueAsInteger(param->Value()) : 0;
}

std::string TGame::SeatText(const TPlayer* seat, std::string_view name)
{
    const TConfigParam* param = seat ? seat->FindParam(name) : nullptr;
    return param ? param->AsString() : std::string();
}

bool TGame::SeatFlag(const TPlayer* seat, std::string_view name)
{
    const TConfigParam* param = seat ? seat->FindParam(name) : nullptr;
    return param && param->AsBool();
}

TPlayer* TGame::GetMyPlayer() const
{
    // Before the start every seat is searched; during play only the seats in the current count.
    const std::int32_t seats = GetStarted() ? GetCountPlayers() : RealCountPlayers();
    for (std::int32_t i = 1; i <= seats; ++i) {
        TPlayer* seat = GetPlayer(i);
        // Virtual seats are skipped even when their id matches the own user id.
        if (seat && !SeatFlag(seat, "virtual") && SeatInt(seat, "id") == Owner.ownUserId())
            return seat;
    }
    return nullptr;
}

TPlayer* TGame::GetManager() const
{
    for (std::int32_t i = 1; i <= RealCountPlayers(); ++i) {
        TPlayer* seat = GetPlayer(i);
        // Unlike GetMyPlayer, virtual seats are not skipped here.
        if (seat && SeatInt(seat, "id") == Owner.managerId())
            return seat;
    }
    return nullptr;
}

TUserInfo* TGame::GetMyUser() const
{
    return Owner.myTableUser();
}

TPlayer* TGame::FindPlayerByUsername(std::string_view name) const
{
    // Names compare without case.
    const std::string wanted = LowerCase(name);
    for (std::int32_t i = 1; i <= RealCountPlayers(); ++i) {
        TPlayer* seat = GetPlayer(i);
        if (seat && LowerCase(SeatText(seat, "username")) == wanted)
            return seat;
    }
    return nullptr;
}

std::int32_t TGame::ownSeatIndex() const
{
    // 0 when the user has no seat, because SeatInt of a null seat is 0.
    return static_cast<std::int32_t>(SeatInt(GetMyPlayer(), "index"));
}

void TGame::PlayerConnected(std::uint32_t userId)
{
    // Only seats within the current count are searched, and only the first seat with that id is
    // set.
    for (std::int32_t i = 1; i <= GetCountPlayers(); ++i) {
        if (TPlayer* seat = GetPlayer(i); seat && SeatInt(seat, "id") == userId) {
            seat->SetParam("connected", true);
            return;
        }
    }
}

void TGame::PlayerDisconnected(std::uint32_t userId)
{
    for (std::int32_t i = 1; i <= GetCountPlayers(); ++i) {
        if (TPlayer* seat = GetPlayer(i); seat && SeatInt(seat, "id") == userId) {
            seat->SetParam("connected", false);
            return;
        }
    }
}

bool TGame::PlayersOut(const std::vector<TPlayer*>& players, const std::vector<std::uint32_t>& wins)
{
    // The rights are checked before the arguments, so even an empty call without rights raises.
    if (!Owner.isManager() || !Owner.playersOutAllowed())
        throw std::runtime_error("TPlayer.out: not enough rights!");
    if (players.empty() || players.size() != wins.size())
        return false;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < players.size(); ++i)
        lines.push_back(std::to_string(SeatInt(players[i], "index")) + "|" + std::to_string(wins[i]));
    return Owner.sendPlayersOut(implode("\r", lines));
}

void TGame::Over()
{
    // Over, OfferDraw, Hide, Show and isHidden pass straight to the owner.
    Owner.overGame();
}

void TGame::OfferDraw()
{
    Owner.offerDraw();
}

void TGame::Hide()
{
    Owner.hideTable();
}

void TGame::Show()
{
    Owner.showTable();
}

bool TGame::isHidden() const
{
    return Owner.tableHidden();
}

} // namespace qv
