// The program's main window: the friends list, the interface panel, the status
// bar, the buttons and actions with their keys, the tray icon and the show hot
// key. It creates and frees the application-wide objects in a fixed order;
// those built by other subsystems are reached through MainFormHost.
#pragma once

#include "app/Downloader.h"
#include "app/app_ports.h"
#include "app/client_update.h"
#include "app/connection_status.h"
#include "app/friends_model.h"
#include "app/main_texts.h"
#include "app/message_queue.h"
#include "core/clock.h"

#include <QMainWindow>
#include <QPointer>

#include <array>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QSystemTrayIcon;
class QTableView;
class QTimer;

namespace qv {

class GlobalHotKey;
class TMainForm;

// A client update the service announced.
struct UpdateOffer {
    bool exists = false;
    bool silent = false;
    std::string url;
    std::int64_t size = 0;
};

// What the main window needs from the application, by role; the application
// implements each, tests fake them one at a time.

// The parts the window wires but other subsystems build. create() and
// destroy() are called with the names of the parts, in the window's creation
// and shutdown order (see TMainForm::FormCreate and TMainForm::Shutdown).
class MainFormParts {
public:
    virtual ~MainFormParts() = default;
    virtual void create(std::string_view part) = 0;
    virtual void destroy(std::string_view part) = 0;
    // Called before the first part is created: the host may keep the window.
    virtual void attach(TMainForm&) { }
    // Called when the window goes (after its shutdown, which runs only when it was shown).
    virtual void detach(TMainForm&) { }
    // The application starts to close: no reconnection, sending or presence change from now on.
    virtual void closing() { }
    // The window's texts changed language: every interface updates its own
    // texts, and once shown the friends list is rebuilt.
    virtual void refreshTexts(bool /*shown*/) { }
    // The main interface as the owner of the window's own questions: they go with it.
    virtual MessageOwner* mainMessageOwner() { return nullptr; }
};

// The language, the application's sounds and speech.
class MainFormVoice {
public:
    virtual ~MainFormVoice() = default;
    virtual const LangSource& lang() = 0;
    virtual SoundPlayer& sounds() = 0;
    virtual SpeechOutput& speech() = 0;
    // A screen reader reads the screen: it tells the focus and the list's rows itself.
    virtual bool readerReadsScreen() { return false; }
};

// The request channel and the signed-in user as the window shows them.
class MainFormSession {
public:
    virtual ~MainFormSession() = default;
    // The request channel: connected, and asked to sign out.
    virtual bool requestConnected() = 0;
    virtual ReadyState readyState() = 0;
    virtual void requestDisconnect() = 0;
    virtual TitleFacts titleFacts() = 0;
    virtual StatusUser statusUser() = 0;
    // The built-in "init" interface (the sign-in form).
    virtual void showLoginForm(bool withParameter) = 0;
    // Keeps the session alive after the window came back.
    virtual void ping() { }
    // Cancel: ends a sign-in that has not yet been online; false when there is none.
    virtual bool cancelSignIn() { return false; }
};

// The open table games.
class MainFormGames {
public:
    virtual ~MainFormGames() = default;
    // Open table games that have started with the user seated as a player.
    virtual int runningGames() { return 0; }
    // Leaves those games (each table closes and leaves its game).
    virtual void closeRunningGames() { }
    // The user's away flag in every open table game.
    virtual void setAwayInGames(bool) { }
};

// The client update: what was announced, how it is fetched, the installer
// start, and the installer left from the last one.
class MainFormUpdates {
public:
    virtual ~MainFormUpdates() = default;
    virtual UpdateOffer updateOffer() { return {}; }
    virtual DownloadPolicy updatePolicy();
    virtual InstallerStart startInstaller(const std::string& path, bool silent) = 0;
    // The installer started: the next start removes it.
    virtual void installerStarted(const std::string& path) = 0;
    // init/"deletefile": read, and cleared and saved.
    virtual std::string deleteFileSetting() = 0;
    virtual void clearDeleteFileSetting() = 0;
    virtual std::string tempFolder() = 0;
};

// The roles the window reaches, each of them living as long as the window.
struct MainFormHost {
    MainFormParts& parts;
    MainFormVoice& voice;
    MainFormSession& session;
    MainFormGames& games;
    MainFormUpdates& updates;
};

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // How long a close waits for the sign-out before it closes anyway.
    static constexpr std::chrono::milliseconds SignOutWait{5000};

    // The application has been in the background this long before the user is away at the tables.
    static constexpr std::chrono::seconds AwayAfter{10};

    explicit TMainForm(MainFormHost host, const SteadyClock& clock = SteadyClock::system());
    ~TMainForm() override;

    // Brings the window in front of other windows and activates it; a minimised
    // window is restored.
    void GoToForeground();

    void SetTextControls();
    void UpdateTitle();
    void UpdateStatusBar(int runits = CurrentRunits);
    void UpdateTrayIcon(int kind, const QString& hint);
    void SetEnabledControls(bool quitEnabled, bool hideEnabled, bool cancelEnabled, bool enabled);
    // The request thread's OnStatus.
    void RequestStatusChanged(UserPresence presence);
    void doUserRunitsChange(int newValue, int delta, bool announce);
    // Runs the shutdown once, if the window was shown.
    void Shutdown();

    // The application gained or lost the focus.
    void AppActivate();
    void AppDeactivate();
    // The away step after AwayAfter in the background; EvrySecond is armed
    // for it alone (once due, or again for the rest of the wait).
    void EvrySecondTimer();
    // The answer to the quit question: the first button leaves the games and closes.
    void QuitGamesResult(int button);
    // Downloads and starts the announced installer, then closes; true only when
    // the installer really started.
    bool doUpdateClient();

    bool appClosing() const { return m_appClosing; }
    void setAppClosing();
    bool appActive() const { return m_appActive; }
    MessageQueue& messages() { return *m_messages; }
    FriendsModel& friends() { return m_friends; }
    // The address of the friend selected in the friends list; empty for none.
    QString selectedFriend() const;
    GlobalHotKey& hotKey() { return *m_hotKey; }
    bool hotKeyRegistered() const { return m_hotKeyRegistered; }
    QString statusPanel(int i) const;
    // The bounded wait for the sign-out when closing while connected.
    QTimer* signOutTimer() const { return m_signOutTimer; }
    // The main menu bar ("MainMenu"), made when a script first adds a menu:
    // the bar and its style's images are not needed before.
    QMenuBar* mainMenu();

signals:
    // Friends-list events for the main interface's script, by the friend's address.
    void friendSelected(const QString& jid);
    void friendClicked(const QString& jid);
    void friendsMenuRequested(const QString& jid);

public:
    QWidget* MainPage = nullptr;
    QWidget* LeftPanel = nullptr;
    QTableView* lvFriends = nullptr;
    QPushButton* bQuit = nullptr;
    QPushButton* bHide = nullptr;
    QPushButton* bCancel = nullptr;
    QWidget* RightPanel = nullptr;
    QAction* aHide = nullptr;
    QAction* aShow = nullptr;
    QAction* aQuit = nullptr;
    QMenu* FriendsMenu = nullptr;
    QSystemTrayIcon* TrayIcon = nullptr;
    QMenu* TrayMenu = nullptr;
    QTimer* EvrySecond = nullptr;

public slots:
    // The "show" action: shows a hidden window and brings it to the front.
    void ShowFromHidden() { aShowExecute(); }
    // What a second start of the program asks for.
    void BringToFront() { aShowExecute(); }
    void aHideExecute();
    void bHideClick();
    void aShowExecute();
    void aQuitExecute();
    void bCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void buildLayout();
    void buildActions();
    void RegisterShowHotKey();
    void removeLeftoverInstaller();
    void wireFriendsList();
    // Our own voice says the friend under the cursor (see FriendLine).
    void sayFriend(bool interrupt);

    void showWindowError(const std::string& text);

    MainFormHost m_host;
    const SteadyClock& m_clock;
    std::optional<std::chrono::steady_clock::time_point> m_deactivatedAt;
    bool m_appActive = true;
    FriendsModel m_friends;
    std::unique_ptr<MessageQueue> m_messages;
    std::unique_ptr<GlobalHotKey> m_hotKey;
    std::array<QLabel*, 3> m_panels{};
    QPointer<QPushButton> m_escButton;
    bool m_wasShown = false;
    bool m_shutDown = false;
    bool m_appClosing = false;
    bool m_hotKeyRegistered = false;
    bool m_signOutOverdue = false;
    QTimer* m_signOutTimer = nullptr;
    QMenuBar* m_mainMenu = nullptr;
};

} // namespace qv
