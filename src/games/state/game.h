// The table's copy of the game state that the game server keeps for every client
// at the table. It is a configuration manager named "tgam_" and the game name:
// "m__" holds the table's main state, p__1 .. p__n one seat each, "i__" the
// game's settings, "r__" the own private part, "v__" the private part of a bot
// the manager plays and "c__" the card table's command queue. The change
// handlers of the parameters turn each applied change into the table's
// reactions. Main thread only.
//
// Sections are freed only at safe points: a reset run from inside a change
// handler or while a configuration text is applied takes the doomed sections
// out of the list at once (so the text goes on against the new seats) and
// frees them when ReleaseRetiredSections runs outside every walk.
#pragma once

#include "core/config_manager.h"
#include "core/value.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

class TGameCardTable;
class TGameOwner;
class TUserInfo;

// A seat is a plain configuration section (p__ and its number); scripts see it
// as class TPlayer.
using TPlayer = TConfigSection;

// More seat sections than this are never made, whatever the service sends.
inline constexpr std::int32_t MaxSeatCount = 64;

class TGame : public TConfigManager {
public:
    using TNotifyEvent = std::function<void(TGame& sender)>;
    using TSeatEvent = std::function<void(TPlayer* seat)>;
    using TSectionEvent = std::function<void(TConfigSection& section)>;
    using TCheckConfigEvent = std::function<void(TConfigSection& sender, bool& canStart)>;
    using TConfigEvent = std::function<void(TConfigSection& sender, std::uint32_t& config)>;
    using TBeforeStartEvent = std::function<void(TConfigSection& sender, std::int32_t countPlayers, bool& canStart)>;
    using TCommandEvent = std::function<void(TPlayer& sender, const std::vector<Value>& params)>;
    using TArrayNotifyEvent = std::function<void(const std::vector<TPlayer*>& senders)>;
    // A section (or one of its parameters) is about to be freed; weak script
    // handles to it are dropped here.
    using TSectionFreeingEvent = std::function<void(const TConfigSection& section)>;

    TGame(TGameOwner& owner, std::string name);
    ~TGame() override;

    TGameOwner& Owner;
    std::int32_t MinBet = 0;
    std::int32_t MinCountPlayers = 1;
    std::int32_t MaxCountPlayers = std::numeric_limits<std::int32_t>::max();
    bool Bots = false;
    bool PlayersRegistered = false;

    TCheckConfigEvent OnCheckConfig;
    TConfigEvent OnConfig;
    TBeforeStartEvent onBeforeStart;
    TNotifyEvent OnStart;
    TNotifyEvent OnReady;
    TNotifyEvent OnOver;
    TCommandEvent OnCommand;
    TNotifyEvent OnError;
    TNotifyEvent OnConfigLoaded;
    TNotifyEvent OnStatus;
    TSeatEvent OnVirtualPlayer;
    TSeatEvent OnGiveUp;
    TSeatEvent onActivePlayerChanged;
    TSeatEvent onPlayerConnect;
    TSeatEvent onPlayerDisconnect;
    TArrayNotifyEvent onPlayersOut;
    TSeatEvent OnManagerChanged;
    TSectionEvent onRegisterConfigParams;
    TNotifyEvent onRegisterOtherParams;
    TSectionEvent onRegisterPlayerParams;
    TSectionEvent onRegisterPrivateParams;
    TSectionFreeingEvent OnSectionFreeing;

    // The card table the script attached; none by default. The table calls
    // SetCardTable(nullptr) when it goes away.
    TGameCardTable* CardTable() const { return m_cardTable; }
    void SetCardTable(TGameCardTable* table) { m_cardTable = table; }

    // Stores the settings file, lets the card table follow, sends the settings.
    void Save() override;

    void RegisterParams();
    // Every section except "m__" and "i__" goes; "m__" takes its defaults
    // without change events.
    void Reset();
    void SetPlayersRange(std::int32_t min, std::int32_t max);
    // Before a start of count players: when seats above count are left from an
    // earlier choice, every seat and private part goes (as after a game), so
    // that the next count registers them anew and no old seat is sent.
    void DropSeatsAbove(std::int32_t count);
    // Applies a configuration text (the store's remote form); false when refused.
    bool ApplyText(std::string_view text);
    // Frees the sections a reset took out, unless a walk may still hold them.
    void ReleaseRetiredSections();

    TConfigSection& MainSection() const { return *m_main; }
    TConfigSection& Config() { return Sections("i__"); }
    TConfigSection& Private() { return Sections("r__"); }

    bool GetStarted() const;
    bool GetStopped() const;
    bool GetReady() const;
    std::uint32_t Status() const;
    void SetStatus(std::uint32_t status);
    std::uint32_t Bank() const;
    // The seat sections that exist, up to the capped "realCountPlayers".
    std::int32_t RealCountPlayers() const;
    // "realCountPlayers" before the start and after the end, else "countPlayers";
    // never more than the seat sections that exist.
    std::int32_t GetCountPlayers() const;
    std::uint32_t ActivePlayerIndex() const;
    void SetActivePlayerIndex(std::uint32_t index);
    TPlayer* ActivePlayer() const;
    void SetActivePlayer(TPlayer* seat);

    // Seat i for 1 <= i <= RealCountPlayers(), else none.
    TPlayer* GetPlayer(std::int64_t index) const;
    TPlayer* GetMyPlayer() const;
    TPlayer* GetManager() const;
    TUserInfo* GetMyUser() const;
    TPlayer* FindPlayerByUsername(std::string_view name) const;
    bool IsSeat(const TConfigSection* section) const;

    // Walks the play order; both end in every case (no seats, every seat
    // disabled, an index out of range).
    TPlayer* NextPlayer(TPlayer* current = nullptr, std::int64_t skip = 1) const;
    TPlayer* PriorPlayer(TPlayer* current = nullptr, std::int64_t skip = 1) const;
    std::int32_t StartIndexToRealIndex(std::int64_t index) const;
    std::int32_t RealIndexToStartIndex(std::int64_t index) const;

    // Sends "outplrstgame" for the seats with their wins; raises without the rights.
    bool PlayersOut(const std::vector<TPlayer*>& players, const std::vector<std::uint32_t>& wins);
    void Over();
    void OfferDraw();
    void Hide();
    void Show();
    bool isHidden() const;

    void PlayerConnected(std::uint32_t userId);
    void PlayerDisconnected(std::uint32_t userId);

    // Whether a seat offered a draw since the last refusal (or the game's
    // readiness changed); taking it clears it. A refusal means nothing without.
    bool TakeDrawOffer() { return std::exchange(m_drawOffered, false); }

    // Seat parameters read as numbers, texts and flags (0, "" or false for none).
    static std::int64_t SeatInt(const TPlayer* seat, std::string_view name);
    static std::string SeatText(const TPlayer* seat, std::string_view name);
    static bool SeatFlag(const TPlayer* seat, std::string_view name);

private:
    void registerMainSection();
    void registerSeat(std::int32_t number);
    void registerCardQueue();
    void registerPrivateSections();
    void retireSectionsExcept(const std::vector<std::string>& keep);
    bool insideWalk() const;

    // Change handlers of "m__" and of the seats.
    void stoppedChanged(const TConfigParam& param);
    void countPlayersChanged(const TConfigParam& param);
    void activePlayerIndexChanged(const TConfigParam& param);
    void startedChanged(const TConfigParam& param);
    void readyChanged(const TConfigParam& param);
    void connectedChanged(TConfigParam& param);
    void giveUpChanged(TConfigParam& param);
    void playerDrawChanged(TPlayer& seat);
    void announceGiveUp(TPlayer& seat);
    std::int32_t ownSeatIndex() const;
    std::string seatText(std::string_view key, const TPlayer& seat) const;
    // Wraps a handler so that the game knows a handler runs.
    TConfigParam::TConfigParamChangedEvent handler(void (TGame::*method)(const TConfigParam&));
    TConfigParam::TConfigParamChangedEvent seatHandler(void (TGame::*method)(TConfigParam&));

    TConfigSection* m_main = nullptr;
    TGameCardTable* m_cardTable = nullptr;
    std::vector<std::unique_ptr<TConfigSection>> m_retired;
    int m_handlerDepth = 0;
    int m_applyDepth = 0;
    bool m_drawOffered = false;
};

// The first "%s" of text replaced by value.
std::string FormatFirst(std::string text, std::string_view value);

} // namespace qv
