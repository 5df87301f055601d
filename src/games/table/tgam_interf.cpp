// The table's life: creation and the open request, its window, showing it with
// the settings page or the pending settings, the server mode, going offline and
// online, the game-over pause and freeing it.
#include "games/table/tgam_interf.h"

#include "audio/audio_manager.h"
#include "core/config_ini.h"
#include "core/funcs_text.h"
#include "core/funcs_values.h"
#include "core/glob.h"
#include "core/lang.h"
#include "core/log.h"
#include "core/packing.h"
#include "core/userinfo.h"
#include "games/state/game_card_table.h"
#include "games/window/ltablegame.h"
#include "games/window/main_window_steps.h"
#include "scripthost/api/notifications.h"
#include "scripthost/api/script_services.h"
#include "scripthost/drawing/tick_source.h"
#include "scripthost/interfaces/interface_list.h"
#include "scripthost/interfaces/main_interf.h"

namespace qv {

namespace {

// The game-over pause before the manager returns to the prepare page.
constexpr int GameOverPauseMs = 3000;

bool iniBool(const IniDocument& ini, std::string_view key, bool fallback)
{
    const auto value = ini.Read("init", key);
    // A present value is read as a number, and one that is not numeric falls back to the fallback
    // as 1 or 0. An absent key gives the fallback itself.
    return value ? TextToInt(Trim(*value), fallback ? 1 : 0) != 0 : fallback;
}

std::int32_t iniInt(const IniDocument& ini, std::string_view key, std::int32_t fallback)
{
    const auto value = ini.Read("init", key);
    return value ? TextToInt(Trim(*value), fallback) : fallback;
}

std::string moduleOf(const std::string& name)
{
    std::string module = name;
    // Underscores become slashes, so "tgam_x_y" becomes "tgam/x/y".
    std::replace(module.begin(), module.end(), '_', '/');
    return module;
}

} // namespace

TableMainIni TableMainIni::Parse(std::string_view text)
{
    const IniDocument ini = IniDocument::Parse(text);
    TableMainIni m;
    // The two class keys are set only when present, so an absent key leaves the optional empty.
    // OpenWindow then keeps the current usesBoard or usesCards setting.
    if (ini.Read("init", "class_board"))
        m.classBoard = iniBool(ini, "class_board", false);
    if (ini.Read("init", "class_cardtable"))
        m.classCardTable = iniBool(ini, "class_cardtable", false);
    m.bots = iniBool(ini, "bots", m.bots);
    m.minBet = iniInt(ini, "min_bet", m.minBet);
    m.maxCountPlayers = iniInt(ini, "max_count_players", m.maxCountPlayers);
    m.minCountPlayers = iniInt(ini, "min_count_players", m.minCountPlayers);
    m.gameOverAllow = iniBool(ini, "game_over_allow", m.gameOverAllow);
    m.playersOutAllow = iniBool(ini, "players_out_allow", m.playersOutAllow);
    m.onlyOneWindow = iniBool(ini, "only_one_window", m.onlyOneWindow);
    m.width = iniInt(ini, "width", m.width);
    m.height = iniInt(ini, "height", m.height);
    return m;
}

TTableGameInterf::TTableGameInterf(InterfaceContext& context, std::string gameName, std::vector<std::string> openParams,
                                   TableViewsFactory viewsFactory)
    : TCustomInterf(context, "tgam_" + gameName, nullptr, nullptr)
    , m_ctx(context)
    , m_announcer(TableVoice{[this](std::string_view sound) { playSound(sound); },
                             [this](const std::string& text) { speak(text); }, tableTexts()})
    , m_viewsFactory(std::move(viewsFactory))
{
    setCacheAllowed(true);
    Game = std::make_unique<TGame>(*this, name());
    // "bet" is registered before the start parameters are taken and before the open request goes
    // out.
    Game->Config().RegisterRemoteParam("bet", cpInt, std::int32_t{0});
    setStartParams(openParams);
    sendOpenRequest(openParams);
    registerSpecMode();
}

TTableGameInterf::~TTableGameInterf()
{
    // Captured now: the request that tells the server goes out after the
    // interface is gone, so it holds copies, not this object.
    const std::string module = moduleOf(name());
    const std::int32_t serverId = ServerID;
    TRequest* request = requests();
    if (request) {
        // The pump and pending requests are cut first, so no result lambda that captured this can
        // run later.
        request->RemoveInterface(this);
        request->DropRequests(interfaceId());
    }
    windows().dropMessagesOf(this);
    // A compile still running reads the program; it ends, unused, first.
    waitForCompiler();
    if (auto* notes = m_ctx.services ? m_ctx.services->notifications() : nullptr)
        notes->Clear(UniqueName());
    if (m_gameOverTimer)
        factory().ticks().stop(m_gameOverTimer);
    m_gameOverTimer = 0;
    releaseScriptApi();
    // Each user leaves both panels and the game before the list is cleared.
    for (auto& user : TableUsers) {
        for (ITableUserPanel* panel : {static_cast<ITableUserPanel*>(chat()), playerSelection()})
            if (panel)
                panel->removeUser(*user);
        Game->PlayerDisconnected(user->ID);
    }
    TableUsers.clear();
    EventQueue.clear();
    // The script's objects go before the game and the window they use.
    FreeControls();
    Unload();
    // The main window shows before the table's goes: the user always has one.
    BringMainWindowBack(windows(), interfaceList(), this);
    CloseWindow();
    Game.reset();
    // The final "goout" uses the copies captured at the top and has no handler. It is sent only
    // when the table had a server id.
    if (request && serverId != 0)
        request->AddRequest(-1, {}, module, "goout", "", {std::to_string(serverId)});
}

const TUserInfo& TTableGameInterf::ownRecord() const
{
    // Without the services' record, a fallback with the creation id and the account name is built
    // once and reused.
    if (TUserInfo* user = m_ctx.services ? m_ctx.services->user() : nullptr)
        return *user;
    if (!m_ownFallback) {
        m_ownFallback = std::make_unique<TUserInfo>("en");
        m_ownFallback->ID = userIdAtCreation();
        m_ownFallback->name = session().accountName();
    }
    return *m_ownFallback;
}

void TTableGameInterf::sendOpenRequest(const std::vector<std::string>& openParams)
{
    TUserInfo copy = ownRecord();
    copy.OnChanged = nullptr, copy.OnRunitsChange = nullptr, copy.OnViewerOnlyChanging = nullptr;
    copy.OnInvisibleChanging = nullptr, copy.OnChatEnabledChanged = nullptr, copy.OnAwayChanged = nullptr;
    // The copy has no callbacks, so changing it triggers nothing. The open request asks for
    // viewer-only status unless the first parameter is "new".
    copy.SetViewerOnly(openParams.empty() || openParams.front() != "new");
    std::vector<std::string> params{copy.SaveToString()};
    std::string key;
    for (const std::string& p : openParams) {
        params.push_back(p);
        key += "_" + p;
    }
    // The cache key is "_" plus the MD5 of "_p1_p2…", so {"new","3"} hashes "_new_3". No
    // parameters give an empty key.
    setCacheKey(key.empty() ? std::string() : "_" + MD5Hex(key));
    TRequest* r = requests();
    if (!r)
        return;
    r->AddRequest(
        interfaceId(),
        [this](TReqStatus status, const std::string& name, const std::string& body) {
            GetRequestResult(status, name, body);
        },
        moduleOf(name()), "get", LoadPackageCache(), params, [this](std::string& body) { ParsePackage(body); });
    r->AddInterface(this);
}

void TTableGameInterf::registerSpecMode()
{
    TConfigManager* app = m_ctx.services ? m_ctx.services->appConfig() : nullptr;
    if (!app)
        return;
    TConfigSection& init = app->Sections("init");
    // spec_mode is registered once. Its default is true only when speech_mode exists and is 0, and
    // the reload that follows lets a stored value replace it.
    if (init.paramExists("spec_mode"))
        return;
    const TConfigParam* speechMode = init.FindParam("speech_mode");
    init.RegisterLocalParam("spec_mode", cpBool, speechMode && speechMode->AsInt() == 0);
    try {
        app->Load();
    } catch (const std::exception& e) {
        writeLog(std::string("The application settings cannot be read: ") + e.what());
    }
}

std::int32_t TTableGameInterf::bet() const
{
    const TConfigSection* config = Game->FindSection("i__");
    const TConfigParam* param = config ? config->FindParam("bet") : nullptr;
    // The bet is 0 when either the "i__" section or its "bet" parameter is missing.
    return param ? param->AsInt() : 0;
}

std::int32_t TTableGameInterf::ownRunits() const
{
    return ownRecord().Runits();
}

bool TTableGameInterf::gameRunning() const
{
    return Game->GetStarted() && !Game->GetStopped();
}

void TTableGameInterf::OpenWindow()
{
    const TextLines* ini = texts().find("main.ini");
    // main.ini is read again on every call. A missing file gives TableMainIni's defaults.
    MainIni = ini ? TableMainIni::Parse(implode("\n", *ini)) : TableMainIni{};
    setUsesBoard(MainIni.classBoard.value_or(usesBoard()));
    setUsesCards(MainIni.classCardTable.value_or(usesCards()));
    Game->Bots = MainIni.bots;
    Game->MinBet = MainIni.minBet;
    Game->SetPlayersRange(MainIni.minCountPlayers, MainIni.maxCountPlayers);
    GameOverAllowed = MainIni.gameOverAllow;
    PlayersOutAllowed = MainIni.playersOutAllow;
    // The window, and the panels from the factory, are made only the first time. After a take-over
    // the adopted window is reused.
    if (!m_windowCtl.window()) {
        if (MainIni.onlyOneWindow)
            takeOverWindowOfSameGame();
        TTableGameForm& form = m_windowCtl.window() ? *m_windowCtl.window() : m_windowCtl.openWindow();
        form.applyStoredSize(MainIni.width, MainIni.height);
        if (m_viewsFactory)
            m_views = m_viewsFactory(*this, form);
    }
    TTableGameForm& form = *m_windowCtl.window();
    setWindow(&form);
    setParentPanel(form.mainPanel());
    m_windowCtl.SetStatusText(statusText());
    if (TConfigParam* betParam = Game->Config().FindParam("bet"))
        betParam->Visible = Game->MinBet >= 1 && ownRunits() >= Game->MinBet;
    createPanels();
    Prepare({});
    Compile();
}

void TTableGameInterf::takeOverWindowOfSameGame()
{
    // Only the first other table of the same game that holds a window gives it up. Its panels and
    // controls go before the window is released, and that table then closes.
    for (std::size_t i = 0; i < interfaceList().size(); ++i) {
        auto* other = dynamic_cast<TTableGameInterf*>(interfaceList().at(i));
        if (!other || other == this || other->name() != name() || !other->m_windowCtl.window())
            continue;
        // The former table lets go of its controls and panels first.
        other->m_views.reset();
        other->FreeControls();
        other->setWindow(nullptr);
        other->setParentPanel(nullptr);
        TTableGameForm* form = other->m_windowCtl.releaseWindow();
        other->CloseInterface();
        m_windowCtl.adoptWindow(*form);
        return;
    }
}

// The chat lists every user, the selection only selectable ones. The own record's chat state and
// invisibility are replayed afterwards.
void TTableGameInterf::createPanels()
{
    ITableUserPanel* selection = playerSelection();
    ITableChat* tableChat = chat();
    for (auto& user : TableUsers) {
        if (tableChat)
            tableChat->addUser(*user);
        if (selection && selectable(*user))
            selection->addUser(*user);
    }
    if (selection)
        selection->setManager(ManagerID);
    if (tableChat) {
        tableChat->setManager(ManagerID);
        if (TUserInfo* me = myTableUser()) {
            tableChat->userChanged(*me);
            if (me->Invisible())
                tableChat->userInvisibleChanged(*me);
        }
    }
}

void TTableGameInterf::closeTable()
{
    // The window goes now, the table later (through the request pump): the
    // main window comes back first.
    BringMainWindowBack(windows(), interfaceList(), this);
    CloseInterface();
}

void TTableGameInterf::CloseWindow()
{
    FreeControls();
    m_views.reset();
    setWindow(nullptr);
    setParentPanel(nullptr);
    m_windowCtl.closeWindow();
}

void TTableGameInterf::FreeControls()
{
    TCustomInterf::FreeControls();
    // The settings controls went with FreeControls, so the flag is cleared and ShowInterface
    // builds the page again.
    SettingsPageBuilt = false;
}

void TTableGameInterf::AfterCompile(bool success)
{
    TCustomInterf::AfterCompile(success);
    // Settings are loaded only after a successful compile whose script registers parameters, so
    // stored values meet registered parameters. A read failure is only logged.
    if (!success || !Game->onRegisterConfigParams)
        return;
    Game->onRegisterConfigParams(Game->Config());
    try {
        Game->Load();
    } catch (const std::exception& e) {
        writeLog(name() + ": the table's settings cannot be read: " + e.what());
    }
}

void TTableGameInterf::DoInitialized()
{
    // The guard runs this once, and the base call may still leave the interface uninitialized.
    if (initialized())
        return;
    TCustomInterf::DoInitialized();
    // A seat of a running game found before the interface was ready (reopened
    // after a restart) was refused the player's role then: a seated player plays.
    if (initialized() && !isClosing())
        CheckBet();
    // Events queued while the interface was not ready bring it back into the pump.
    if (!EventQueue.empty() && !paused())
        if (TRequest* r = requests())
            r->AddInterface(this);
}

void TTableGameInterf::StatusChanged()
{
    TCustomInterf::StatusChanged();
    SetTitle(title());
}

void TTableGameInterf::SetTextControls()
{
    if (TTableGameForm* form = m_windowCtl.window())
        form->SetTextControls();
    TCustomInterf::SetTextControls();
}

bool TTableGameInterf::IsActive() const
{
    // The table counts as active only while its Game page is shown.
    return TCustomInterf::IsActive() && m_windowCtl.GetTab() == TablePage::Game;
}

void TTableGameInterf::SetTitle(const std::string& text)
{
    rememberTitle(text);
    m_windowCtl.SetTitle();
}

void TTableGameInterf::SetStatusText(const std::string& text)
{
    TCustomInterf::SetStatusText(text);
    m_windowCtl.SetStatusText(text);
}

std::optional<TableGameStatus> TTableGameInterf::tableGameStatus() const
{
    TableGameStatus status;
    status.serverMode = ServerMode;
    status.isManager = IsManager;
    status.isPlayer = IsPlayer();
    status.settingsConfirmed = SettingsConfirmed;
    status.playingInStartedGame = Game && gameRunning() && IsPlayer();
    return status;
}

std::optional<BetSeat> TTableGameInterf::betSeat() const
{
    if (!Game)
        return std::nullopt;
    const TUserInfo* me = myTableUser();
    // Counts as seated only a visible own record that is not viewer only.
    return BetSeat{gameRunning(), bet(), me && !me->Invisible() && !me->ViewerOnly()};
}

void TTableGameInterf::becomeViewerForBet()
{
    if (TUserInfo* me = myTableUser())
        me->SetViewerOnly(true);
}

void TTableGameInterf::followInvisibilityCap(bool invisible)
{
    if (TUserInfo* me = myTableUser(); me && me->Invisible() != invisible)
        me->SetInvisible(invisible);
}

bool TTableGameInterf::IsPlayer() const
{
    if (!Game)
        return false;
    // Seats are numbered from 1 to the player count, and a seat whose "id" equals the own id makes
    // this user a player.
    for (std::int32_t i = 1; i <= Game->GetCountPlayers(); ++i)
        if (TGame::SeatInt(Game->GetPlayer(i), "id") == userIdAtCreation())
            return true;
    return false;
}

void TTableGameInterf::ShowInterface()
{
    if (isUpdating())
        return;
    // The settings page shows only for a manager with parameters, unconfirmed settings and no
    // pending configuration.
    const bool configure = IsManager && Game->Config().Count() > 0 && !SettingsConfirmed && PendingConfig.empty();
    if (configure) {
        if (!SettingsPageBuilt)
            buildSettingsPage();
    } else {
        showOrPrepare();
    }
    StepMainWindowBack(windows());
    // The bet drops to 0 when no minimum bet is set, or when a manager before the start cannot pay
    // it. With MinBet 50, a bet of 100 and 30 runits, the bet becomes 0.
    const bool tooPoor = IsManager && !Game->GetStarted() && bet() > 0 && ownRunits() < Game->MinBet;
    if ((Game->MinBet == 0 || tooPoor) && bet() != 0)
        Game->Config().SetParam("bet", std::int32_t{0});
}

void TTableGameInterf::buildSettingsPage()
{
    // The bet starts at 0 on the page. The hide box starts ticked from the application's
    // tgame_hidden.
    Game->Config().SetParam("bet", std::int32_t{0});
    SettingsPageBuilt = true;
    TConfigManager* app = m_ctx.services ? m_ctx.services->appConfig() : nullptr;
    const TConfigSection* init = app ? app->FindSection("init") : nullptr;
    const TConfigParam* hidden = init ? init->FindParam("tgame_hidden") : nullptr;
    if (m_views)
        m_views->buildSettingsPage({&Game->Config(), hidden && hidden->AsBool(),
                                    [this](bool hideTicked) { ConfigOkClick(hideTicked); },
                                    [this] { ConfigCancelClick(); }});
    SetTab(TablePage::Config);
    showWindow();
}

void TTableGameInterf::showOrPrepare()
{
    // Pending settings are applied first. Without confirmed or pending settings the waiting mode
    // is sent instead, and in every case the settings count as confirmed afterwards.
    if (SettingsConfirmed || !PendingConfig.empty()) {
        if (!PendingConfig.empty()) {
            SettingsConfirmed = true;
            applyPending();
        }
        CheckBet();
        SetTitle(title());
        if (IsManager && !Game->GetStarted() && !Game->GetStopped())
            SetTab(TablePage::Prepare);
        else
            SetTab(gameRunning() ? TablePage::Game : TablePage::Chat);
    } else {
        SetServerMode(gsmWaiting, true);
    }
    TCustomInterf::ShowInterface();
    // A page applied while the window was hidden could not take the focus then.
    if (!m_windowCtl.PendingTab())
        m_windowCtl.focusPage();
    SettingsConfirmed = true;
}

void TTableGameInterf::applyPending()
{
    // std::exchange empties each pending text before it is applied, so it is applied once. The
    // public text goes before the private one.
    const std::string config = std::exchange(PendingConfig, {});
    if (!config.empty())
        ApplyConfig(config);
    const std::string privateConfig = std::exchange(PendingPrivateConfig, {});
    if (!privateConfig.empty())
        ApplyConfig(privateConfig);
}

bool TTableGameInterf::ApplyConfig(const std::string& text)
{
    const bool applied = Game->ApplyText(text);
    if (!applied)
        writeLog(name() + ": a configuration text was refused: " + text.substr(0, 200));
    // OnConfigLoaded runs even after a refused text, unless the game holds only private settings.
    if (!Game->PrivateOnly && Game->OnConfigLoaded)
        Game->OnConfigLoaded(*Game);
    return applied;
}

void TTableGameInterf::ConfigOkClick(bool hideTicked)
{
    const std::int32_t stake = bet();
    // The checks run in order: bet below MinBet, bet above own runits, then the script's veto. A
    // bet of 0 skips the first two; with MinBet 10, a bet of 5 stops at the first.
    if (Game->MinBet > 0 && Game->Config().paramExists("bet") && stake > 0) {
        if (stake < Game->MinBet) {
            windows().queueMessage({this,
                                    FormatFirst(speech().lang("_app_error_bet_is_below_the_specified_value"),
                                                std::to_string(Game->MinBet)),
                                    {},
                                    TMessageType::mtInformation,
                                    {},
                                    {}});
            return;
        }
        if (stake > ownRunits()) {
            std::string text = FormatFirst(speech().lang("_app_error_bet_too_big"), std::to_string(stake));
            windows().queueMessage(
                {this, FormatFirst(text, std::to_string(ownRunits())), {}, TMessageType::mtInformation, {}, {}});
            return;
        }
    }
    bool allow = true;
    if (Game->OnCheckConfig && !VetoAllows([&] { Game->OnCheckConfig(Game->Config(), allow); }, allow))
        return;
    SettingsConfirmed = true;
    if (Game->OnConfig)
        Game->OnConfig(Game->Config(), ConfigNumber);
    Game->MainSection().SetParam("config", ConfigNumber);
    try {
        Game->Save();
    } catch (const std::exception& e) {
        writeLog(name() + ": the table's settings cannot be stored: " + e.what());
        // When storing fails, the configuration is sent to the server by SendConfig instead.
        SendConfig();
    }
    // Ticking the box makes the table hidden, and the choice is stored as tgame_hidden for the
    // next settings page.
    SetServerMode(hideTicked ? gsmHidden : gsmWaiting, true);
    if (TConfigManager* app = m_ctx.services ? m_ctx.services->appConfig() : nullptr)
        if (TConfigParam* hidden = app->Sections("init").FindParam("tgame_hidden"))
            hidden->SetValue(hideTicked);
    TCustomInterf::ShowInterface();
}

void TTableGameInterf::ConfigCancelClick()
{
    CloseInterface();
}

void TTableGameInterf::SetServerMode(int mode, bool send)
{
    // While paused or busy, the mode waits in the event queue. A manager who sends gets the mode
    // back in serverModeResult; anyone else sets it directly.
    if (paused() || busy()) {
        TableEvent event;
        event.kind = TableEventKind::ServerMode;
        event.number = mode;
        queueEvent(std::move(event));
        return;
    }
    if (IsManager && send) {
        SendRequest("tgsm", result(&TTableGameInterf::serverModeResult),
                    {std::to_string(mode), std::to_string(ConfigNumber), std::to_string(bet())});
    } else {
        if (mode == gsmWaiting && ServerMode != gsmWaiting)
            playSound("friend_wait.ogg");
        ServerMode = static_cast<std::uint8_t>(mode);
        UpdateMyPresence();
    }
    SetTitle(title());
}

void TTableGameInterf::hideTable()
{
    // Hiding needs the manager and confirmed settings. The sound and speech follow only a queued
    // request.
    if (!IsManager || !SettingsConfirmed)
        return;
    if (SendRequest("tgsm", result(&TTableGameInterf::visibilityResult),
                    {std::to_string(gsmHidden), std::to_string(ConfigNumber), std::to_string(bet())})) {
        playSound("request.ogg");
        speak(speech().lang("_app_server_status_hidden"));
    }
}

void TTableGameInterf::showTable()
{
    if (!IsManager)
        return;
    const bool playing = gameRunning();
    // Showing the table announces playing during a running game and waiting otherwise.
    const int mode = playing ? gsmPlaying : gsmWaiting;
    if (SendRequest("tgsm", result(&TTableGameInterf::visibilityResult),
                    {std::to_string(mode), std::to_string(ConfigNumber), std::to_string(bet())})) {
        playSound("request.ogg");
        speak(speech().lang(playing ? "_app_server_status_playing" : "_app_server_status_waiting"));
    }
}

void TTableGameInterf::GoOnline()
{
    TCustomInterf::GoOnline();
    // Queued configuration events are dropped. The reconnection record is a copy with away cleared
    // and OnChanged removed, so it sends no changeuser of its own.
    EventQueue.dropKind(TableEventKind::Config);
    TUserInfo record = myTableUser() ? *myTableUser() : ownRecord();
    record.OnChanged = nullptr, record.OnAwayChanged = nullptr;
    record.SetAway(false);
    if (TRequest* r = requests())
        r->AddRequest(interfaceId(),
                      [this](TReqStatus status, const std::string& name, const std::string& body) {
                          GetRequestResult(status, name, body);
                      },
                      moduleOf(name()), "updtgamconn", "",
                      {Trim(record.SaveToString()), "open", std::to_string(ServerID)});
    if (ITableChat* tableChat = chat())
        tableChat->setOffline(false);
    SetTitle(title());
    if (!EventQueue.empty() && !paused())
        if (TRequest* r = requests())
            r->AddInterface(this);
    if (TUserInfo* me = myTableUser()) {
        // The own record's away flag is cleared through its callbacks. Without an own record, only
        // sound and speech mark the return.
        me->SetAway(false);
    } else {
        playSound("friend_online.ogg");
        speak(speech().lang("_app_userstatus_online"));
    }
}

void TTableGameInterf::GoOffline()
{
    // Going offline while closing is skipped, so that no away change is sent during the close.
    if (isClosing() || AppClosing)
        return;
    if (TUserInfo* me = myTableUser()) {
        me->SetAway(true);
    } else {
        playSound("friend_offline.ogg");
        speak(speech().lang("_app_server_status_offline"));
    }
    if (ITableChat* tableChat = chat())
        tableChat->setOffline(true);
    TCustomInterf::GoOffline();
    SetTitle(title());
}

void TTableGameInterf::gameStarted()
{
    if (ITableUserPanel* selection = playerSelection())
        selection->setManager(ManagerID);
    SetTitle(title());
    if (initialized())
        SetTab(TablePage::Game);
}

void TTableGameInterf::gameStopped()
{
    // The game's result may have taken runits below the bets of other tables.
    if (interfaceList().size() > 0)
        if (auto* main = dynamic_cast<TMainInterf*>(interfaceList().at(0)))
            main->CheckBets(ownRunits());
    m_startSent = false; // the next game starts anew
    // When the game-over move asks for more, the table re-enters the pump.
    if (move(InterfEvent::GameOver))
        if (TRequest* r = requests())
            r->AddInterface(this);
}

void TTableGameInterf::WhenIdle()
{
    // There are three cases. Pending events are moved on. The first idle call with none starts the
    // 3000 ms pause and leaves the pump. Any later call with the timer set, including the timer's
    // own, ends the pause.
    if (!EventQueue.empty()) {
        move(InterfEvent::Idle);
        return;
    }
    if (!m_gameOverTimer && !m_gameOverTimerDone) {
        m_gameOverTimer = factory().ticks().start(GameOverPauseMs, [this] {
            m_gameOverTimerDone = true;
            WhenIdle();
        });
        move(InterfEvent::Idle);
        if (TRequest* r = requests())
            r->RemoveInterface(this);
        return;
    }
    // The second call, from the timer's own tick: stopping it there is safe.
    factory().ticks().stop(m_gameOverTimer);
    m_gameOverTimer = 0;
    m_gameOverTimerDone = false;
    if (TRequest* r = requests())
        r->RemoveInterface(this);
    // With a selection panel, ManagerChanged brings the manager back to Prepare. Otherwise the
    // Chat page shows when there is no own record or its chat is on.
    if (playerSelection())
        ManagerChanged();
    else if (chat() && (!myTableUser() || myTableUser()->ChatEnabled()))
        SetTab(TablePage::Chat);
}

std::string TTableGameInterf::Test() const
{
    const TGameCardTable* cards = Game ? Game->CardTable() : nullptr;
    speech().speak(cards ? cards->DebugText() : std::string("cardtable nil"));
    return {};
}

bool TTableGameInterf::rulesExist() const
{
    // Rules exist only for a non-empty content hash other than "*".
    return !content().hash.empty() && content().hash != "*";
}

std::string TTableGameInterf::langText(std::string_view key, int form) const
{
    if (TLang* lang = m_ctx.services ? m_ctx.services->language() : nullptr)
        return lang->get(key, form);
    // Without the language service the plural form is ignored.
    return speech().lang(key);
}

void TTableGameInterf::playSound(std::string_view name)
{
    // Until its package is ready the table has no sounds of its own: the
    // opening sound comes from the main interface's.
    TAudioManager* audio = audioManager();
    // Falls back to the sounds of the interface at index 0, unless that interface is this table.
    if (!audio && interfaceList().size() > 0 && interfaceList().at(0) != this)
        audio = interfaceList().at(0)->audioManager();
    if (audio)
        if (const auto sound = audio->GetSound(std::string(name)))
            sound->Play(true);
}

// The table goes with the answer, before the service tells the others that
// the player gave up: the player hears it here, as they hear it there. The
// sound comes from the main interface's sounds, which outlive the table.
void TTableGameInterf::announceOwnGiveUp()
{
    // Only the interface at index 0, when it is not this table, provides the give-up sound. The
    // spoken text follows in any case.
    if (interfaceList().size() > 0 && interfaceList().at(0) != this)
        if (TAudioManager* audio = interfaceList().at(0)->audioManager())
            if (const auto sound = audio->GetSound("giveup.ogg"))
                sound->Play(true);
    speak(langText("_app_giveup_my"));
}

void TTableGameInterf::speak(const std::string& text)
{
    speech().speak(text);
}

std::string TTableGameInterf::statusBar() const
{
    return m_windowCtl.statusText();
}

void TTableGameInterf::setStatusBar(const std::string& text)
{
    m_windowCtl.SetStatusText(text);
}

} // namespace qv
