// One open game table: an interface of kind "tgam" whose scripts come from the
// service and which is bound, for its whole life, to one game server of the
// service (ServerID). It adds to the interface the replicated game state, its
// window, the users at the table, the queue of table events it cannot take yet
// and the requests that keep the client and the game server in step.
// Everything from the service is checked before it is applied: a malformed or
// foreign reply closes the table, a bad push line is dropped with a log line.
// Main thread only.
#pragma once

#include "games/api/table_script_host.h"
#include "games/state/game.h"
#include "games/state/game_owner.h"
#include "games/table/table_events.h"
#include "games/table/table_views.h"
#include "games/window/ltablegame.h"
#include "games/window/table_announcer.h"
#include "games/window/table_window_controller.h"
#include "scripthost/interfaces/bet_table.h"
#include "scripthost/interfaces/cap_table.h"
#include "scripthost/interfaces/custom_interf.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class AudioOutput;
class TAudioRecorder;
class TableGameApi;
class TUserInfo;

// Runs a veto handler; one that fails counts as a refusal.
bool VetoAllows(const std::function<void()>& handler, bool& allow);

// A free text as one field of a table request: its line breaks would start
// new fields, so they become blanks.
std::string OneRequestField(std::string text);

// The game server's modes as the table uses them.
enum TGameServerMode : std::uint8_t {
    gsmNew = 0,
    gsmHidden = 1,
    gsmWaiting = 2,
    gsmReplacing = 3,
    gsmPlaying = 4,
    gsmClosed = 5,
    gsmError = 6,
};

// The package's "main.ini", section [init].
struct TableMainIni {
    std::optional<bool> classBoard, classCardTable;
    bool bots = false;
    std::int32_t minBet = 0;
    std::int32_t maxCountPlayers = 2147483647;
    std::int32_t minCountPlayers = 1;
    bool gameOverAllow = true;
    bool playersOutAllow = true;
    bool onlyOneWindow = false;
    std::int32_t width = -1, height = -1;

    static TableMainIni Parse(std::string_view text);
};

class TTableGameInterf : public TCustomInterf,
                         public TGameOwner,
                         public ITableWindowTable,
                         public ITableScriptHost,
                         public IBetTable,
                         public ICapTable {
public:
    // name is the game's name; params the open parameters ("new" first for a
    // new table). Sends the open request at once. The panels of the window
    // come from viewsFactory when one is given.
    TTableGameInterf(InterfaceContext& context, std::string gameName, std::vector<std::string> openParams,
                     TableViewsFactory viewsFactory = {});
    ~TTableGameInterf() override;

    // Overrides of the interface's operations.
    void DoInitialized() override;
    void StatusChanged() override;
    bool SendRequest(const std::string& req, TReqResultEvent resultMethod,
                     const std::vector<std::string>& params) override;
    void ShowInterface() override;
    void GoOnline() override;
    void GoOffline() override;
    void SetTextControls() override;
    bool ReplayQueuedEvent() override;
    bool IsActive() const override;
    void WhenIdle() override;
    void FreeControls() override;
    void CloseWindow() override;
    void AfterCompile(bool success) override;
    void OpenWindow() override;
    void GetRequestResult(TReqStatus status, const std::string& name, const std::string& reply) override;
    void SetTitle(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    // The table's share of the host API, after the base registration.
    void RegisterSelf() override;
    bool isTableGame() const override { return true; }
    // A table's diagnostic speaks its card table's state instead of the dump.
    std::string Test() const override;
    std::int32_t tableServerId() const override { return ServerID; }
    void handleTablePush(std::deque<std::string>& lines) override;
    std::optional<TableGameStatus> tableGameStatus() const override;
    // IBetTable: the main interface's re-check of the bets.
    std::optional<BetSeat> betSeat() const override;
    void becomeViewerForBet() override;
    // ICapTable: the own table user follows the signed-in user's cap.
    void followInvisibilityCap(bool invisible) override;
    bool hasQueuedEvents() const override { return !EventQueue.empty(); }
    bool hasPendingTab() const override { return m_windowCtl.PendingTab(); }
    void applyTab() override { m_windowCtl.ApplyTab(); }
    bool paused() const override { return TCustomInterf::paused(); }

    // Other operations.
    void SetServerMode(int mode, bool send);
    void SetTab(TablePage page) { m_windowCtl.SetTab(page); }
    bool ApplyConfig(const std::string& text);
    void CheckBet();
    TUserInfo* FindUser(std::uint32_t userId) const;
    void RemoveUser(std::uint32_t userId);
    bool IsPlayer() const;
    std::string GetKind() const { return "tgam"; }
    void ManagerChanged();
    void ConfigOkClick(bool hideTicked);
    void ConfigCancelClick();

    // Requests (false when nothing could be queued).
    bool SendConfig();
    bool SendCommand(const std::string& recipients, const std::vector<Value>& params);
    void OverGame();
    void OfferDraw();
    void DrawAnswer(int button);
    // The manager's start of the chosen players; any user's start event.
    void StartGame();
    // An error box with one "_app_close" button.
    void ShowErrorMessage(const std::string& text);

    // Commands: a received (or echoed) command, from the sender's user name.
    void ReceiveCommand(const std::string& sender, const std::string& text);

    // The users at the table; the own user first when it came from a reply.
    const std::vector<std::unique_ptr<TUserInfo>>& tableUsers() const { return TableUsers; }
    TableWindowController& windowController() { return m_windowCtl; }
    ITableViews* views() const { return m_views.get(); }
    ITableUserPanel* playerSelection() const { return m_views ? m_views->playerSelection() : nullptr; }
    ITableChat* chat() const { return m_views ? m_views->chat() : nullptr; }
    // The application's recorder and audio output, for the chat's voice
    // messages; none when the application has no audio (tests).
    TAudioRecorder* recorder() const;
    AudioOutput* audioOutput() const;

    // What the chat reaches of the application through its table.
    TUserInfo* signedInUser();
    std::string displayName(const TUserInfo& user) const;
    std::string languageCode() const;
    bool friendExists(const std::string& name) const;
    void queueFriend(const std::string& entry);
    std::string webAddress() const;
    void openServicePage(const std::string& url);
    // The table's lines may be spoken: its window shows and it is not closing.
    bool speaksToUser() const { return !isClosing() && isShowing(); }

    // ITableWindowTable: what the window asks of its table.
    TableFacts tableFacts() const override;
    TableTexts tableTexts() const override;
    void enterPumpQueue() override;
    bool messageWindowShowing() const override { return windows().messageShowing(); }
    bool readerReadsScreen() const override { return speech().readerReadsScreen(); }
    bool focusPlayerSelection() override;
    bool focusChat() override;
    void stopChatRecording() override;
    void switchOwnChatOn() override;
    void showCaption(const std::string& caption) override;
    const std::string& plainTitle() const override { return title(); }
    bool mustAskBeforeLeaving() const override;
    void askToLeaveGame() override;
    void closeTable() override;

    // ITableScriptHost: what the table's scripts reach of it.
    std::int32_t serverId() const override { return ServerID; }
    bool online() const override { return isOnline(); }
    void nextTab() override { m_windowCtl.NextTab(); }
    void prevTab() override { m_windowCtl.PrevTab(); }
    void goToGame() override { m_windowCtl.GoToGame(); }
    void goToChat() override { m_windowCtl.GoToChat(); }
    void startOrStopRecordVoiceMessage() override
    {
        if (ITableChat* c = chat())
            c->startOrStopRecording();
    }
    bool sendCommand(const std::string& recipients, const std::vector<Value>& params) override
    {
        return SendCommand(recipients, params);
    }

    // TGameOwner: what the game asks of its table.
    std::uint32_t ownUserId() const override { return userIdAtCreation(); }
    std::uint32_t managerId() const override { return ManagerID; }
    bool isManager() const override { return IsManager; }
    TUserInfo* myTableUser() const override { return FindUser(userIdAtCreation()); }
    std::string tableTitle() const override { return title(); }
    std::string tableDescription() const override { return statusText(); }
    bool rulesExist() const override;
    bool playersOutAllowed() const override { return PlayersOutAllowed; }
    std::string langText(std::string_view key, int form = 0) const override;
    void playSound(std::string_view name) override;
    void speak(const std::string& text) override;
    std::string statusBar() const override;
    void setStatusBar(const std::string& text) override;
    void refreshTitle() override { SetTitle(title()); }
    void updatePresence() override { UpdateMyPresence(); }
    void setMyIndex(std::int32_t index) override { MyIndex = index; }
    bool drawBoxOpen() const override { return DrawBoxID != 0; }
    void askDrawQuestion(const std::string& text) override;
    void closeDrawBox() override;
    void resetLastDrawOffer() override { LastDrawOffer.reset(); }
    void gameStarted() override;
    void gameStopped() override;
    bool sendConfig() override { return SendConfig(); }
    bool sendPlayersOut(const std::string& text) override;
    void overGame() override { OverGame(); }
    void offerDraw() override { OfferDraw(); }
    void hideTable() override;
    void showTable() override;
    bool tableHidden() const override { return ServerMode == gsmHidden; }

    // Fields.
    TableEventQueue EventQueue;
    std::string PendingConfig;
    std::string PendingPrivateConfig;
    TableMainIni MainIni;
    bool GameOverAllowed = true;
    bool PlayersOutAllowed = true;
    bool SelectedAsPlayer = false;
    bool Replaying = false;
    std::unique_ptr<TGame> Game;
    std::int32_t MyIndex = 0;
    std::int32_t ServerID = 0;
    std::uint32_t ConfigNumber = 0;
    std::uint32_t ManagerID = 0;
    std::uint32_t DrawBoxID = 0;
    bool IsManager = false;
    bool SettingsConfirmed = false;
    std::uint8_t ServerMode = gsmNew;
    bool SettingsPageBuilt = false;
    // Milliseconds on the tick clock of the own last draw offer; none for never.
    std::optional<std::int64_t> LastDrawOffer;

private:
    // The own give-up, told as the table goes.
    void announceOwnGiveUp();
    // Opening and the open reply.
    void sendOpenRequest(const std::vector<std::string>& openParams);
    void registerSpecMode();
    bool readOpenReply(const std::string& text);
    void readOpenReplyLine(const std::string& line);
    void addReplyUser(std::unique_ptr<TUserInfo> user);
    void closeWithError(const std::string& text);
    void destroyWith(int code);
    // A command reply checked: the fields after "ok="/"no=", or none (and the
    // table closing) when the reply fails its checks.
    std::optional<std::vector<std::string>> checkReply(const std::string& reply, int badPrefix, int mismatch,
                                                       std::size_t fieldsNeeded, bool allowNo, bool checkServerId);
    void serverModeResult(TReqStatus status, const std::string& reply);
    // The reply to hiding or publishing the table: the page stays.
    void visibilityResult(TReqStatus status, const std::string& reply);
    void takeServerModeReply(TReqStatus status, const std::string& reply, bool movePage);
    void configResult(TReqStatus status, const std::string& reply);
    void plainResult(TReqStatus status, const std::string& reply, int badPrefix, int mismatch);
    void updateManagerResult(TReqStatus status, const std::string& reply);
    void sendCommandResult(TReqStatus status, const std::string& reply);
    void startGameResult(TReqStatus status, const std::string& reply);
    void drawResult(TReqStatus status, const std::string& reply);
    TReqResultEvent result(void (TTableGameInterf::*method)(TReqStatus, const std::string&));
    void showOrPrepare();
    void takeOverWindowOfSameGame();
    void sendStart();
    bool sentByManager(const std::string& sender) const;
    std::int32_t ownSeatIndex() const;
    void buildSettingsPage();
    void applyPending();
    void createPanels();
    void showMainWindow(std::string_view action);
    std::int32_t bet() const;
    std::int32_t ownRunits() const;
    const TUserInfo& ownRecord() const;
    bool gameRunning() const;

    // Events (applied now or queued).
    bool busy() const { return !EventQueue.empty() && !Replaying; }
    bool takePush(std::string_view keyword, const std::vector<std::string>& fields, std::string& follow);
    bool mustQueue(TableEventKind kind) const;
    void applyOrQueue(TableEvent event);
    void queueEvent(TableEvent event);
    void applyEvent(TableEvent& event);
    void deliverMessage(const TableEvent& event);
    void notifyManager(const std::string& text);
    void userConnect(std::unique_ptr<TUserInfo> user);
    void userOffline(std::uint32_t userId);
    void updateManager(const std::string& text);
    void changeConfig(const std::string& text);
    void changeUser(std::int64_t userId, const std::string& record);
    void playersOutEvent(const std::string& list);
    void virtualPlayerMove(std::int64_t seat, const std::string& text);
    void playerWait(const std::string& text, std::int64_t seconds);
    void noAgreeDraw(const std::string& userName);
    void textMessage(const std::string& sender, const std::string& recipient, const std::string& text);
    void voiceMessage(const std::string& sender, const std::string& recipient, const std::string& url);
    void notifyJoin(const TUserInfo& user);

    // Users at the table.
    void attachUserCallbacks(TUserInfo& user);
    void ownUserChanged(TUserInfo& user);
    void viewerOnlyChanging(TUserInfo& user, bool& allow);
    void invisibleChanging(TUserInfo& user, bool& allow);
    void awayChanged(TUserInfo& user);
    void offerToSelection(TUserInfo& user);
    bool selectable(const TUserInfo& user) const;
    void handOverManager();

    // The scripts' handles to the game go before the game does.
    void releaseScriptApi();
    TableUserName announcedName(const TUserInfo& user) const;

    InterfaceContext& m_ctx;
    // The table's share of the host API, kept by the interface's API.
    std::weak_ptr<TableGameApi> m_scriptApi;
    TableAnnouncer m_announcer;
    TableViewsFactory m_viewsFactory;
    TableWindowController m_windowCtl{*this};
    std::unique_ptr<ITableViews> m_views;
    std::vector<std::unique_ptr<TUserInfo>> TableUsers;
    // A copy of the own record when the application has none to give.
    mutable std::unique_ptr<TUserInfo> m_ownFallback;
    int m_gameOverTimer = 0;
    bool m_gameOverTimerDone = false;
    bool m_startSent = false;
    std::uint32_t m_lastDrawBox = 0;
};

} // namespace qv
