// The interface object: one package of script files with its content folder,
// one engine program built from them, its root panel ("self") with the
// controls its script creates, and the state machine through which the
// request thread's pump moves it. Main, dialog and table-game interfaces
// derive from it. It is the ControlHost of every control its script creates.
#pragma once

#include "scripthost/interfaces/compiler.h"
#include "scripthost/controls/control_host.h"
#include "scripthost/interfaces/interface_cache_files.h"
#include "scripthost/interfaces/interface_package.h"
#include "scripthost/interfaces/interface_seams.h"
#include "scripthost/interfaces/interface_states.h"
#include "scripthost/interfaces/text_manager.h"
#include "service/request/pump_interface.h"
#include "service/request/request.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class IScriptServices;
struct ScriptMessageBox;
class IScriptSession;
class InterfaceApi;
class InterfaceList;
class TAudioManager;
class TImageManager;
class TControl;
class TMenu;
class TSelf;

// What the own presence and the sign-out question need to know of a table game.
struct TableGameStatus {
    int serverMode = 0;        // a TGameServerMode ordinal
    bool isManager = false;    // the user manages the table
    bool isPlayer = false;     // the user is one of its players
    bool settingsConfirmed = false;
    bool playingInStartedGame = false; // the game has started with the user as a player
};

// What every interface shares: the application, the interface list and the
// counter that numbers interfaces (the first, the main interface, gets 0).
struct InterfaceContext {
    InterfaceHosts hosts;
    InterfaceList* list = nullptr;
    std::int32_t nextId = 0;
    // The application-wide objects and the session behind the host API; none
    // in tests that need no script objects.
    IScriptServices* services = nullptr;
    IScriptSession* session = nullptr;
};

class TCustomInterf : public IPumpInterface, public ControlHost {
public:
    // Create: name is the kind, "_" and the name; it must be a safe name.
    TCustomInterf(InterfaceContext& context, std::string name, QWidget* window, QWidget* parentPanel);
    // Destroy: leaves the pump queue, drops its messages and requests, waits
    // for a running compile, unloads (OnClose fires, the controls are freed).
    // Virtual calls made here reach only this class, so a derived interface
    // that overrides FreeControls or CloseWindow calls them in its own
    // destructor first.
    ~TCustomInterf() override;

    TCustomInterf(const TCustomInterf&) = delete;
    TCustomInterf& operator=(const TCustomInterf&) = delete;

    // Virtual operations.
    virtual void DoInitialized();
    virtual void StatusChanged() {}
    virtual void DoRestart();
    virtual bool SendRequest(const std::string& req, TReqResultEvent resultMethod,
                             const std::vector<std::string>& params);
    virtual void ShowInterface();
    virtual void GoOnline();
    virtual void GoOffline();
    virtual void SetTextControls() {}
    virtual bool ReplayQueuedEvent() { return false; }
    virtual bool IsActive() const { return Initialized; }
    virtual void WhenIdle() {}
    virtual void FreeControls();
    virtual void CloseWindow() {}
    virtual void AfterCompile(bool success);
    virtual bool Compile();
    virtual void OpenWindow() {}
    virtual void GetRequestResult(TReqStatus status, const std::string& name, const std::string& reply);
    virtual void RegisterSelf();
    virtual void SetTitle(const std::string& text);
    virtual void SetStatusText(const std::string& text) { StatusText = text; }

    // Other operations.
    void Start(const std::string& name, std::vector<std::string> params);
    void ReloadByStartName() { DoStart(StartName); }
    bool DoStart(const std::string& name);
    void ProcessState();
    void Prepare(const std::string& name);
    void ParsePackage(std::string& text);
    // UnpackFiles from PackageLines, after a running compile has ended; false
    // (and the error shown) for a bad bundle.
    bool UnpackPackageLines();
    void CloseInterface();
    void Unload();
    void SetBusy(bool flag) { BusyCount += flag ? 1 : -1; }
    bool IsBusy() const { return BusyCount != 0; }
    bool IsCompiling() const { return Compiler && Compiler->compiling(); }
    bool isShowing() const { return Window && Window->isVisible(); }
    // The application's message window shows a box.
    bool messageShowing() const { return windows().messageShowing(); }
    // Asks the service for this interface's package, sending the cached
    // package's hash; used by dialogs and table games at creation.
    void RequestPackage();

    // Package and reply cache.
    std::string LoadPackageCache();
    void SavePackageCache();
    std::string LoadReplyCache();
    void SaveReplyCache(const std::string& text);
    void DeleteCacheFiles();

    // A script's message box: the result procedure by name ("Method event not
    // found: " for a name the program does not have); the box's identifier.
    std::uint32_t ShowScriptMessage(ScriptMessageBox box);
    // The interface's own sounds and images, from its content's "snd" and
    // "img" folders; none while the interface has no program.
    TAudioManager* audioManager() const { return m_audio.get(); }
    TImageManager* imageManager() const { return m_images.get(); }

    // Script errors: the report is logged and shown with one "_app_close" button.
    void ShowScriptError(const std::string& place, const std::string& message);
    void ScriptErrorClosed(int button);

    // The root panel of the open, not closing interface of that list name
    // (kind "_" name, any case); null when none (script function findInterface).
    TSelf* FindInterfaceSelf(std::string_view name) const;
    // The window of another open interface of the same name, the last one.
    QWidget* FindOpenWindow() const;
    // The script control that wraps a native widget, of any interface.
    TControl* FindScriptControl(const QWidget* control) const;
    // The first control of this interface whose name is name (exactly).
    TControl* FindControlByName(std::string_view name) const;
    // Signs out after asking when table games with the user as a player run.
    void Logout();
    void LogoutConfirmed(int button);
    // Derives the user's own presence from the open table games.
    void UpdateMyPresence();
    // The compiled form of the program, a CR before it (script function Test).
    std::string Test() const;
    // Some interface of the list has neither run nor is closing.
    bool IsInterfaceLoading() const;
    // The table game's state for the own presence; none for other interfaces.
    virtual std::optional<TableGameStatus> tableGameStatus() const { return std::nullopt; }

    // The root panel and the window menu; none before the script was prepared.
    TSelf* rootPanel() const;
    TMenu* menu() const { return Menu.get(); }

    // ControlHost: what the controls of this interface's script need.
    ScriptObjectRegistry& registry() override;
    TickSource& ticks() override;
    std::string lookupCaption(const std::string& key) override;
    EventHandler findScriptEvent(std::string_view procedure) override;
    bool initialized() const override { return Initialized; }
    bool paused() const override { return Paused; }
    bool isActive() const override { return IsActive(); }
    void setBusy(bool busy) override { SetBusy(busy); }
    bool anyInterfaceLoading() const override { return IsInterfaceLoading(); }
    void sayText(std::string_view key) override;
    void openUrl(const QUrl& url) override;
    void reportError(std::string_view message) override;
    QAction* findMainWindowAction(std::string_view name) override;
    QWidget* actionOwner() override;

    // The text of a server mode (0 new .. 5 closed) in the user's language.
    std::string GameServerModeToString(int mode) const;
    // The value the package's "lng" file declares for key (any case), if any;
    // the language lookup asks the interface before its language file.
    const std::string* InterfaceString(std::string_view key) const;

    // Paths.
    std::string ContentFolder() const;
    std::string CompiledScriptFile(const std::string& fileName) const;
    std::string UniqueName() const { return Name + "_" + std::to_string(ID); }
    virtual bool isMainInterface() const { return Name == "mwnd_qv"; }
    virtual bool isTableGame() const { return false; }
    // A table game's server identifier (0 while it has none), and the push
    // lines about it: the table takes the first line and the lines that belong
    // to it off the front. Other interfaces take none.
    virtual std::int32_t tableServerId() const { return 0; }
    virtual void handleTablePush(std::deque<std::string>& lines) { lines.pop_front(); }

    // IPumpInterface: the pump's view.
    std::int32_t interfaceId() const override { return ID; }
    InterfaceState state() const override { return State; }
    bool hasPendingClick() const override { return static_cast<bool>(PendingClick); }
    // Runs the click on the request pump's next cycle (a later one replaces it).
    void PostClick(std::function<void()> click);
    void processPostedClick() override;
    bool isBusy() const override { return IsBusy(); }
    void whenIdle() override { WhenIdle(); }
    bool replayQueuedEvent() override { return ReplayQueuedEvent(); }
    void processState() override { ProcessState(); }
    void doRestart() override { DoRestart(); }
    void reloadByStartName() override { ReloadByStartName(); }
    void showInterface() override { ShowInterface(); }
    void doInitialized() override { DoInitialized(); }
    bool isCompiling() const override { return IsCompiling(); }

    // Moves the state through the state table; false (and logged) when the
    // event does not apply.
    bool move(InterfEvent event);

    // Fields.
    std::function<void()> PendingClick;
    std::vector<std::string> PackageLines, PackageCopy;
    bool UsesBoard = false, UsesCards = false, Paused = false, CacheAllowed = false;
    std::string CacheKey;
    bool Initialized = false, Closing = false, Replied = false, FromCache = false;
    bool Updating = false, ReplyChanged = false, PackageReceived = false;
    std::vector<std::string> Params;
    const std::int32_t ID;
    const std::string Name;
    QPointer<QWidget> Window, ParentPanel;
    bool Online = false;
    InterfaceState State = InterfaceState::Created;
    TTextManager Texts;
    std::string Title, StatusText, Reply;
    std::unique_ptr<IScriptProgram> Script;
    std::int32_t BusyCount = 0;
    std::unique_ptr<TCompiler> Compiler;
    std::string ScriptLanguage = "PascalScript";
    std::string MainScriptName = "main";
    std::vector<LngString> Strings;
    ContentDescriptor Content;
    std::uint32_t UserIdAtCreation = 0;
    std::string StartName;
    std::string CompiledCode;

protected:
    ISessionHost& session() const { return *m_context.hosts.session; }
    IWindowHost& windows() const { return *m_context.hosts.windows; }
    ISpeechHost& speech() const { return *m_context.hosts.speech; }
    IDownloadHost& downloads() const { return *m_context.hosts.downloads; }
    IProgramFactory& factory() const { return *m_context.hosts.factory; }
    InterfaceList& interfaceList() const { return *m_context.list; }
    // The application-wide objects; none in tests without them.
    IScriptServices* services() const { return m_context.services; }
    TRequest* requests() const { return session().requestManager(); }
    // The session of the host API (the roster among it); none in some tests.
    IScriptSession* scriptSession() const { return m_context.session; }

    // The host API of every interface, in its fixed order, with the root
    // panel and the window menu; RegisterSelf comes last.
    virtual void registerHostApi();
    // The host API being registered; kinds of interface add their parts to it
    // in RegisterSelf after the base ones. None for programs without an engine.
    InterfaceApi* hostApi() const { return m_api.get(); }
    // The menu bar the interface's menu is built on; none for most kinds.
    virtual QWidget* menuBar() const;

    bool hasRootPanel() const { return rootPanel() != nullptr; }
    // A new root panel filling ParentPanel, entered in the registry; none
    // without a parent panel.
    void createRootPanel();
    // The interface's menu over menuBar(), none without one.
    void createMenu();
    // The object "self" of the program, bound to the current root panel.
    void bindSelf();
    // Frees the interface's entries of the registry, the last first.
    void freeScriptObjects();
    void fireSelfEvent(int which);
    void fireOnClose();
    void fireOnReply();
    void fireOnInitialized();
    void fireOnFailure();
    void doMainMenu();
    void showWindow();

    std::unique_ptr<TMenu> Menu;

    // A window of the interface's own (a dialog's): it becomes Window and is
    // freed when the interface goes, after the controls built in it.
    void adoptWindow(std::unique_ptr<QWidget> window);
    std::unique_ptr<QWidget> releaseOwnWindow();
    QWidget* ownWindow() const { return m_ownWindow.get(); }

private:
    void processContentDownload();
    void processContentReady();
    void startCompiler();
    // The folder of the compiled copies for developers; empty for none.
    std::string compiledFolder() const;
    void compilerDone(const CompileResult& result, const std::string& error);
    // Runs the main block; false, with the error reported, when it raised.
    bool runMainBlock();
    void registerLngConstants();
    bool startNamed(const std::string& name);
    void waitForCompiler();
    // Leaves the pump queue, drops its requests and its messages.
    void forgetEverywhere();
    // The interface's sounds and images for the content folder of this start.
    void prepareMedia();
    // The report of a script error raised outside the program's own run.
    void showReport(const std::string& report);

    InterfaceContext& m_context;
    // Members go after the destructor's body: the window outlives the unload.
    std::unique_ptr<QWidget> m_ownWindow;
    // The interface's package and reply cache files.
    std::unique_ptr<InterfaceCacheFiles> m_cacheFiles;
    // Queued hand-backs (compile results) die with this object.
    std::unique_ptr<QObject> m_handBack;
    // A compiled main script that failed to load falls back to this source.
    std::string m_fallbackSource, m_fallbackLanguage;
    std::string m_compileError;
    QPointer<TSelf> m_self;
    std::unique_ptr<TAudioManager> m_audio;
    std::unique_ptr<TImageManager> m_images;
    // The host API of the current program; rebuilt at each start.
    std::unique_ptr<InterfaceApi> m_api;

    // The host API's bindings reach the interface's own state.
    friend class InterfaceApi;
    friend class SelfApi;
};

} // namespace qv
