// The interface object: one package of script files with its content folder,
// one engine program built from them, its root panel ("self") with the
// controls its script creates, and the state machine through which the
// request thread's pump moves it. Main, dialog and table-game interfaces
// derive from it. It is the ControlHost of every control its script creates.
#pragma once

#include "scripthost/controls/control_host.h"
#include "scripthost/interfaces/compiler.h"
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
struct ScriptErrorParts;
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
    int serverMode = 0;     // a TGameServerMode ordinal
    bool isManager = false; // the user manages the table
    bool isPlayer = false;  // the user is one of its players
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
    virtual void StatusChanged() { }
    virtual void DoRestart();
    virtual bool SendRequest(const std::string& req, TReqResultEvent resultMethod,
                             const std::vector<std::string>& params);
    virtual void ShowInterface();
    virtual void GoOnline();
    virtual void GoOffline();
    virtual void SetTextControls() { }
    virtual bool ReplayQueuedEvent() { return false; }
    virtual bool IsActive() const { return m_initialized; }
    virtual void WhenIdle() { }
    virtual void FreeControls();
    virtual void CloseWindow() { }
    virtual void AfterCompile(bool success);
    virtual bool Compile();
    virtual void OpenWindow() { }
    virtual void GetRequestResult(TReqStatus status, const std::string& name, const std::string& reply);
    virtual void RegisterSelf();
    virtual void SetTitle(const std::string& text);
    virtual void SetStatusText(const std::string& text) { m_statusText = text; }

    // Other operations.
    void Start(const std::string& name, std::vector<std::string> params);
    void ReloadByStartName() { DoStart(m_startName); }
    bool DoStart(const std::string& name);
    void ProcessState();
    void Prepare(const std::string& name);
    void ParsePackage(std::string& text);
    // UnpackFiles from PackageLines, after a running compile has ended; false
    // (and the error shown) for a bad bundle.
    bool UnpackPackageLines();
    void CloseInterface();
    void Unload();
    void SetBusy(bool flag);
    bool IsBusy() const { return m_busyCount != 0; }
    bool IsCompiling() const { return m_compiler && m_compiler->compiling(); }
    bool isShowing() const { return m_window && m_window->isVisible(); }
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
    // An error box with one "_app_close" button: the language text of key,
    // "%s" replaced by detail.
    void ShowErrorText(std::string_view key, const std::string& detail = {});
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
    virtual std::string Test() const;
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
    bool initialized() const override { return m_initialized; }
    bool paused() const override { return m_paused; }
    bool isActive() const override { return IsActive(); }
    void setBusy(bool busy) override { SetBusy(busy); }
    bool anyInterfaceLoading() const override { return IsInterfaceLoading(); }
    void sayText(std::string_view key) override;
    bool readerReadsScreen() const override
    {
        return m_context.hosts.speech && m_context.hosts.speech->readerReadsScreen();
    }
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
    std::string UniqueName() const { return m_name + "_" + std::to_string(m_id); }
    virtual bool isMainInterface() const { return m_name == "mwnd_qv"; }
    virtual bool isTableGame() const { return false; }
    // A table game's server identifier (0 while it has none), and the push
    // lines about it: the table takes the first line and the lines that belong
    // to it off the front. Other interfaces take none.
    virtual std::int32_t tableServerId() const { return 0; }
    virtual void handleTablePush(std::deque<std::string>& lines) { lines.pop_front(); }

    // IPumpInterface: the pump's view.
    std::int32_t interfaceId() const override { return m_id; }
    InterfaceState state() const override { return m_state; }
    bool hasPendingClick() const override { return static_cast<bool>(m_pendingClick); }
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

    // Identity: the list name (kind "_" name) and the number of this instance.
    const std::string& name() const { return m_name; }
    // The window the interface shows in and the panel its root panel fills;
    // a dialog has neither until it opens its window.
    QWidget* window() const { return m_window; }
    QWidget* parentPanel() const { return m_parentPanel; }

    // Where the interface is in its life.
    bool isClosing() const { return m_closing; }
    // Runs against the service (a downloaded package or "activate"), not a
    // built-in offline form.
    bool isOnline() const { return m_online; }
    // Replaces its running package with a newer one from the service.
    bool isUpdating() const { return m_updating; }
    // A "get" reply has arrived for it.
    bool hasReplied() const { return m_replied; }
    // The running package came from the disk cache, so a package the service
    // sends is an update.
    bool fromCache() const { return m_fromCache; }
    void setFromCache(bool cached) { m_fromCache = cached; }
    // The package may be kept in the disk cache (its settings say so).
    bool cacheAllowed() const { return m_cacheAllowed; }
    void setCacheAllowed(bool allowed) { m_cacheAllowed = allowed; }
    // The package's program uses the board or the card table classes.
    bool usesBoard() const { return m_usesBoard; }
    void setUsesBoard(bool uses) { m_usesBoard = uses; }
    bool usesCards() const { return m_usesCards; }
    void setUsesCards(bool uses) { m_usesCards = uses; }

    // What the interface was started with: the start name ("dlgs/chat", a
    // built-in's name) and the parameters the script reads.
    const std::string& startName() const { return m_startName; }
    const std::vector<std::string>& startParams() const { return m_params; }
    void setStartParams(std::vector<std::string> params) { m_params = std::move(params); }
    // The text of the last reply to the package request (scripts may change it).
    const std::string& reply() const { return m_reply; }
    void setReply(std::string text) { m_reply = std::move(text); }
    // The title and status text the script last set.
    const std::string& title() const { return m_title; }
    const std::string& statusText() const { return m_statusText; }
    // The package's text files; emptied once the program is built.
    TTextManager& texts() { return m_texts; }
    const TTextManager& texts() const { return m_texts; }
    // The lines of the package read from the disk cache, not yet unpacked.
    const std::vector<std::string>& packageLines() const { return m_packageLines; }
    // The content archive the package names.
    const ContentDescriptor& content() const { return m_content; }
    // The program built from the package.
    IScriptProgram& program() const { return *m_script; }
    // The user signed in when the interface was made (tables compare with it).
    std::uint32_t userIdAtCreation() const { return m_userIdAtCreation; }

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

    void setWindow(QWidget* window) { m_window = window; }
    void setParentPanel(QWidget* panel) { m_parentPanel = panel; }
    // Marks the interface as going without queueing it for the pump.
    void markClosing() { m_closing = true; }
    // Keeps a title or status text without showing it; SetTitle and
    // SetStatusText show them.
    void rememberTitle(std::string text) { m_title = std::move(text); }
    void rememberStatusText(std::string text) { m_statusText = std::move(text); }
    // The key of the reply cache file (from the start parameters).
    void setCacheKey(std::string key) { m_cacheKey = std::move(key); }
    // Runs the package LoadPackageCache read, with the cached reply, until the
    // service answers; false when there was none or it did not unpack.
    bool openFromPackageCache();
    // Stops a running compile and waits for its thread.
    void waitForCompiler();

    // A window of the interface's own (a dialog's): it becomes Window and is
    // freed when the interface goes, after the controls built in it.
    void adoptWindow(std::unique_ptr<QWidget> window);
    std::unique_ptr<QWidget> releaseOwnWindow();
    QWidget* ownWindow() const { return m_ownWindow.get(); }

private:
    void processContentDownload();
    // The content could not be installed: logged with the details, the
    // interface fails, and the user is told why in plain words (reasonKey).
    void contentNotInstalled(std::string_view reasonKey, const std::string& detail);
    void processContentReady();
    void startCompiler();
    // The folder of the compiled copies for developers; empty for none.
    std::string compiledFolder() const;
    void compilerDone(const CompileResult& result, const std::string& error);
    // Runs the main block; false, with the error reported, when it raised.
    // closesOnError: the interface closes right after a failure.
    bool runMainBlock(bool closesOnError = false);
    void registerLngConstants();
    bool startNamed(const std::string& name);
    // Leaves the pump queue, drops its requests and its messages.
    void forgetEverywhere();
    // The interface's sounds and images for the content folder of this start.
    void prepareMedia();
    double outputVolume() const;
    // The report of a script error: logged and shown. Closing the message
    // closes the interface, unless another interface (keeper) holds the message.
    void showReport(const ScriptErrorParts& error, TCustomInterf* keeper = nullptr);

    InterfaceContext& m_context;
    const std::int32_t m_id;
    const std::string m_name;
    QPointer<QWidget> m_window, m_parentPanel;
    InterfaceState m_state = InterfaceState::Created;
    std::function<void()> m_pendingClick;
    std::vector<std::string> m_packageLines, m_packageCopy;
    bool m_usesBoard = false, m_usesCards = false, m_paused = false, m_cacheAllowed = false;
    std::string m_cacheKey;
    bool m_initialized = false, m_closing = false, m_replied = false, m_fromCache = false;
    bool m_updating = false, m_replyChanged = false, m_packageReceived = false;
    bool m_online = false;
    std::vector<std::string> m_params;
    TTextManager m_texts;
    std::string m_title, m_statusText, m_reply;
    std::unique_ptr<IScriptProgram> m_script;
    std::int32_t m_busyCount = 0;
    std::unique_ptr<TCompiler> m_compiler;
    std::string m_scriptLanguage = "PascalScript";
    std::string m_mainScriptName = "main";
    std::vector<LngString> m_strings;
    ContentDescriptor m_content;
    std::uint32_t m_userIdAtCreation = 0;
    std::string m_startName;
    std::string m_compiledCode;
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
