#include "app/lmain.h"

#include "app/client_update.h"
#include "app/friends_list.h"
#include "core/log.h"
#include "platform/hotkey_x11.h"
#include "scripthost/controls/current_item_focus.h"
#include "scripthost/controls/menu_popup.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace qv {

namespace {

constexpr unsigned KeysymT = 0x74; // the "t" of Ctrl+Alt+T

QPushButton* makeButton(QWidget* parent, const char* name)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedSize(86, 25);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TMainForm::TMainForm(MainFormHost host, const SteadyClock& clock)
    : m_host(host)
    , m_clock(clock)
    , m_hotKey(std::make_unique<GlobalHotKey>())
{
    setObjectName(QStringLiteral("TMainForm"));
    buildActions();
    buildLayout();
    FormCreate();
}

TMainForm::~TMainForm()
{
    Shutdown();
    m_host.parts.detach(*this);
}

void TMainForm::buildActions()
{
    aHide = new QAction(this);
    aHide->setObjectName(QStringLiteral("aHide"));
    connect(aHide, &QAction::triggered, this, &TMainForm::aHideExecute);
    aShow = new QAction(this);
    aShow->setObjectName(QStringLiteral("aShow"));
    aShow->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T));
    aShow->setVisible(false);
    connect(aShow, &QAction::triggered, this, &TMainForm::aShowExecute);
    aQuit = new QAction(this);
    aQuit->setObjectName(QStringLiteral("aQuit"));
    aQuit->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::ALT | Qt::Key_F4)});
    connect(aQuit, &QAction::triggered, this, &TMainForm::aQuitExecute);
    addActions({aHide, aShow, aQuit});
    for (QAction* a : {aHide, aShow, aQuit})
        a->setShortcutContext(Qt::WindowShortcut);
}

void TMainForm::buildLayout()
{
    resize(772, 610);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    MainPage = new QWidget(this);
    MainPage->setObjectName(QStringLiteral("MainPage"));
    setCentralWidget(MainPage);
    LeftPanel = new QWidget(MainPage);
    LeftPanel->setObjectName(QStringLiteral("LeftPanel"));
    LeftPanel->setFixedWidth(270);
    lvFriends = new QTableView(LeftPanel);
    lvFriends->setObjectName(QStringLiteral("lvFriends"));
    // The headers are hidden before the model comes: a shown header measures
    // its sections in the bold font, which then stays loaded for nothing.
    lvFriends->horizontalHeader()->hide();
    lvFriends->verticalHeader()->hide();
    lvFriends->setModel(&m_friends);
    lvFriends->horizontalHeader()->setStretchLastSection(true);
    lvFriends->setColumnWidth(0, 200);
    lvFriends->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvFriends->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFriends->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFriends->setSortingEnabled(false);
    lvFriends->setShowGrid(false);
    lvFriends->setTabKeyNavigation(false);
    AnnounceCurrentItemOnFocus(lvFriends);
    lvFriends->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lvFriends->setContextMenuPolicy(Qt::CustomContextMenu);
    FriendsMenu = new QMenu(this);
    FriendsMenu->setObjectName(QStringLiteral("FriendsMenu"));
    bQuit = makeButton(LeftPanel, "bQuit");
    bHide = makeButton(LeftPanel, "bHide");
    bCancel = makeButton(LeftPanel, "bCancel");
    bCancel->setEnabled(false);
    bCancel->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    connect(bQuit, &QPushButton::clicked, aQuit, &QAction::trigger);
    connect(bHide, &QPushButton::clicked, this, &TMainForm::bHideClick);
    connect(bCancel, &QPushButton::clicked, this, &TMainForm::bCancelClick);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {bQuit, bHide, bCancel})
        buttons->addWidget(b);
    auto* left = new QVBoxLayout(LeftPanel);
    left->addWidget(lvFriends, 1);
    left->addLayout(buttons);
    RightPanel = new QWidget(MainPage);
    RightPanel->setObjectName(QStringLiteral("RightPanel"));
    RightPanel->setMinimumWidth(496);
    auto* page = new QHBoxLayout(MainPage);
    page->addWidget(LeftPanel);
    page->addWidget(RightPanel, 1);
    setTabOrder(lvFriends, bQuit);
    setTabOrder(bQuit, bHide);
    for (int i = 0; i < 3; ++i) {
        m_panels[std::size_t(i)] = new QLabel(this);
        m_panels[std::size_t(i)]->setTextFormat(Qt::PlainText);
        m_panels[std::size_t(i)]->setFixedWidth(i < 2 ? 300 : 172);
        statusBar()->addWidget(m_panels[std::size_t(i)]);
    }
    // F10 opens the main menu, as elsewhere on this desktop: the toolkit's style
    // gives the Alt key no way into the menu bar, and the scripts' menu titles
    // carry no accelerators.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        if (!m_mainMenu)
            return; // no script has added a menu
        for (QAction* title : m_mainMenu->actions()) {
            if (title->isVisible() && title->isEnabled() && title->menu()) {
                m_mainMenu->setActiveAction(title);
                return;
            }
        }
    });
    TrayMenu = new QMenu(this);
    TrayMenu->setObjectName(QStringLiteral("TrayMenu"));
    TrayMenu->addActions({aShow, aHide, aQuit});
    TrayIcon = new QSystemTrayIcon(this); // its icon is made when there is a tray to show it in
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
    TrayIcon->setContextMenu(TrayMenu);
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            (isVisible() ? aHide : aShow)->trigger();
    });
    EvrySecond = new QTimer(this);
    EvrySecond->setObjectName(QStringLiteral("EvrySecond"));
    // Armed only for the away step, when the program has gone to the
    // background: a program at rest is not woken every second.
    EvrySecond->setSingleShot(true);
    connect(EvrySecond, &QTimer::timeout, this, &TMainForm::EvrySecondTimer);
    m_signOutTimer = new QTimer(this);
    m_signOutTimer->setSingleShot(true);
    m_signOutTimer->setInterval(int(SignOutWait.count()));
    connect(m_signOutTimer, &QTimer::timeout, this, [this] {
        writeLog("The sign-out did not end in time; closing anyway.");
        m_signOutOverdue = true;
        close();
    });
    wireFriendsList();
}

QMenuBar* TMainForm::mainMenu()
{
    if (!m_mainMenu) {
        m_mainMenu = menuBar();
        m_mainMenu->setObjectName(QStringLiteral("MainMenu"));
    }
    return m_mainMenu;
}

void TMainForm::wireFriendsList()
{
    lvFriends->installEventFilter(this);
    connect(lvFriends->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    emit friendSelected(QString::fromStdString(m_friends.jidAt(current.row())));
            });
    const auto click = [this] {
        const QString jid = selectedFriend();
        if (!jid.isEmpty())
            emit friendClicked(jid);
    };
    connect(lvFriends, &QTableView::clicked, this, click);
    connect(lvFriends, &QTableView::activated, this, click); // Enter, and double click
    connect(lvFriends, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        emit friendsMenuRequested(selectedFriend());
        if (!FriendsMenu->isEmpty())
            PopUpMenu(*FriendsMenu, lvFriends->viewport()->mapToGlobal(at));
    });
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvFriends) {
        // Said once the toolkit has moved the cursor (or found it could not)
        // and the list's own name has been told.
        if (event->type() == QEvent::FocusIn) {
            QTimer::singleShot(0, this, [this] { sayFriend(false); });
        } else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // Also when the cursor stays (the only friend, the last one):
                // a key that says nothing leaves the user guessing.
                QTimer::singleShot(0, this, [this] { sayFriend(true); });
                break;
            default:
                break;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::sayFriend(bool interrupt)
{
    if (!lvFriends->hasFocus() || m_host.voice.readerReadsScreen())
        return;
    const QModelIndex current = lvFriends->currentIndex();
    m_host.voice.speech().speak(FriendLine(m_friends, current.isValid() ? current.row() : -1, m_host.voice.lang()),
                                interrupt);
}

QString TMainForm::selectedFriend() const
{
    const QModelIndex current = lvFriends->currentIndex();
    return current.isValid() ? QString::fromStdString(m_friends.jidAt(current.row())) : QString();
}

// The application-wide objects come to life in this order; later ones use earlier ones.
void TMainForm::FormCreate()
{
    m_host.parts.attach(*this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            AppActivate();
        else
            AppDeactivate();
    });
    m_host.parts.create("event_wait_thread");
    RegisterShowHotKey();
    m_host.parts.create("system_language");
    m_host.parts.create("script_objects");
    m_host.parts.create("folders");
    m_host.parts.create("audio");
    m_messages = std::make_unique<MessageQueue>(m_host.voice.lang(), m_host.voice.sounds(), m_host.voice.speech());
    m_host.parts.create("interface_list");
    m_host.parts.create("notifications");
    for (const char* part : {"painter", "speech", "lang", "sounds", "recorder", "config"})
        m_host.parts.create(part);
    removeLeftoverInstaller();
    for (const char* part : {"sounds_volume", "lang_init", "user", "main_interf", "request", "developer"})
        m_host.parts.create(part);
    SetTextControls();
}

void TMainForm::removeLeftoverInstaller()
{
    const std::string path = m_host.updates.deleteFileSetting();
    if (path.empty())
        return;
    if (!RemoveLeftoverInstaller(path, m_host.updates.tempFolder()))
        writeLog("Left-over installer not removed: " + path);
    m_host.updates.clearDeleteFileSetting();
}

void TMainForm::RegisterShowHotKey()
{
    m_hotKey->onActivated = [this] { aShow->trigger(); };
    m_hotKeyRegistered = m_hotKey->registerKey(KeysymT, ModControl | ModAlt);
}

void TMainForm::SetTextControls()
{
    const LangSource& lang = m_host.voice.lang();
    UpdateTitle();
    UpdateStatusBar();
    const auto text = [&](std::string_view key) { return QString::fromStdString(lang.get(key)); };
    lvFriends->setAccessibleName(text("_app_friends"));
    aQuit->setText(text("_app_quit"));
    aHide->setText(text("_app_hide"));
    aShow->setText(text("_app_show_main_window"));
    bQuit->setText(aQuit->text());
    bHide->setText(aHide->text());
    bCancel->setText(text("_app_cancel"));
    for (QPushButton* b : {bQuit, bHide, bCancel})
        b->setAccessibleName(b->text());
    m_host.parts.refreshTexts(m_wasShown);
}

void TMainForm::UpdateTitle()
{
    const QString title = QString::fromStdString(GetAppTitle(m_host.voice.lang(), m_host.session.titleFacts()));
    // The display name first: Qt adds it to a window title that does not end
    // with it, which would leave the former title in this one.
    QGuiApplication::setApplicationDisplayName(title);
    setWindowTitle(title);
    UpdateTrayIcon(m_wasShown ? 3 : 1, title);
}

void TMainForm::UpdateTrayIcon(int kind, const QString& hint)
{
    TrayIcon->setToolTip(hint);
    if (kind == 1 || kind == 3) {
        const bool trayShown = QSystemTrayIcon::isSystemTrayAvailable();
        if (trayShown && TrayIcon->icon().isNull())
            TrayIcon->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
        TrayIcon->setVisible(trayShown);
    } else if (kind == 2)
        TrayIcon->hide();
}

void TMainForm::UpdateStatusBar(int runits)
{
    const auto texts = StatusBarTexts(m_host.voice.lang(), m_host.session.statusUser(), runits);
    for (std::size_t i = 0; i < 3; ++i) {
        m_panels[i]->setText(QString::fromStdString(texts[i]));
        // A "-" only fills an empty panel: a screen reader reading the status
        // bar would say it aloud, so it is known by a blank.
        m_panels[i]->setAccessibleName(texts[i] == "-" ? QStringLiteral(" ") : m_panels[i]->text());
    }
}

QString TMainForm::statusPanel(int i) const
{
    return m_panels.at(std::size_t(i))->text();
}

void TMainForm::SetEnabledControls(bool quitEnabled, bool hideEnabled, bool cancelEnabled, bool /*enabled*/)
{
    bCancel->setEnabled(cancelEnabled);
    aHide->setEnabled(hideEnabled);
    bHide->setEnabled(hideEnabled);
    aQuit->setEnabled(quitEnabled);
    bQuit->setEnabled(quitEnabled);
    if (quitEnabled && !hideEnabled && !cancelEnabled)
        m_escButton = bQuit;
    else if (hideEnabled)
        m_escButton = bHide;
    else if (cancelEnabled) // not isEnabled(): a message box may hold the window just now
        m_escButton = bCancel;
    else
        m_escButton = nullptr;
}

void TMainForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_escButton
        && m_escButton->isEnabled()) {
        m_escButton->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

namespace {

// The next tab stop of the window after (or before) a control, as Tab finds it.
QWidget* nextTabStop(QWidget* from, bool next)
{
    for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w->window() == from->window() && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

} // namespace

// A control that hides with the focus (the sign-in form giving way to its wait
// text, a form built again) hands the focus on to the next tab stop. The empty
// friends list is no place to land: the user would hear it on the way to where
// the focus is going. The focus is let go instead: nothing is said, keys reach
// the window (Escape its cancel button, Tab the first tab stop), and the form
// that comes next takes the focus itself.
bool TMainForm::focusNextPrevChild(bool next)
{
    QWidget* from = QApplication::focusWidget();
    if (from && from->window() == this && !from->isVisible() && m_friends.rowCount() == 0
        && nextTabStop(from, next) == lvFriends) {
        from->clearFocus();
        return true;
    }
    return QMainWindow::focusNextPrevChild(next);
}

void TMainForm::bCancelClick()
{
    if (m_host.session.cancelSignIn())
        return;
    m_host.voice.speech().speak("cancel", true);
}

void TMainForm::aHideExecute()
{
    aHide->setVisible(false);
    aShow->setVisible(true);
    hide();
    RegisterShowHotKey();
}

// The user hid the window (the Hide button, or Esc, whose button it is):
// hidden without a word the program would seem gone, so it says so, with the
// way back that works in this session. A table that opens hides the window
// too, through the action, and its own window is what the user hears then.
void TMainForm::bHideClick()
{
    aHide->trigger();
    if (isVisible())
        return;
    const ShowWay way = m_hotKeyRegistered && QGuiApplication::platformName() == QLatin1String("xcb") ? ShowWay::HotKey
                        : QSystemTrayIcon::isSystemTrayAvailable()                                    ? ShowWay::Tray
                                                                   : ShowWay::StartAgain;
    m_host.voice.speech().speak(HiddenAnnouncement(m_host.voice.lang(), way), true);
}

void TMainForm::aShowExecute()
{
    if (!isVisible()) {
        aHide->setVisible(true);
        aShow->setVisible(false);
        show();
    }
    GoToForeground();
    RegisterShowHotKey();
}

void TMainForm::GoToForeground()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void TMainForm::setAppClosing()
{
    if (m_appClosing)
        return;
    m_appClosing = true;
    m_host.parts.closing();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_wasShown) {
        m_wasShown = true;
        m_host.session.showLoginForm(false);
    } else if (m_host.session.readyState() == ReadyState::Online) {
        m_host.session.ping();
    }
}

void TMainForm::RequestStatusChanged(UserPresence presence)
{
    UpdateTitle();
    if (presence == UserPresence::Offline && m_appClosing)
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void TMainForm::doUserRunitsChange(int newValue, int delta, bool announce)
{
    if (announce) {
        m_host.voice.speech().speak(RunitsAnnouncement(m_host.voice.lang(), newValue, delta), false);
        if (delta != 0)
            m_host.voice.sounds().play(delta > 0 ? "ruplus.ogg" : "ruminus.ogg");
    }
    UpdateStatusBar(newValue);
}

// A close while connected first signs out; the window closes when the offline
// status arrives, or after SignOutWait at the latest.
void TMainForm::closeEvent(QCloseEvent* event)
{
    hide();
    if (!m_shutDown && !m_signOutOverdue && m_host.session.requestConnected()) {
        event->ignore();
        if (m_appClosing || m_host.session.readyState() < ReadyState::Online) {
            setAppClosing();
            m_host.session.requestDisconnect();
        } else {
            m_host.voice.sounds().play("friend_offline.ogg");
            m_host.voice.speech().speak(m_host.voice.lang().get("_app_userstatus_offline"), false);
            m_host.session.requestDisconnect();
            setAppClosing();
        }
        if (!m_signOutTimer->isActive())
            m_signOutTimer->start();
        return;
    }
    m_signOutTimer->stop();
    Shutdown();
    event->accept();
    // The application ends here and nowhere else: no other window's close
    // (the last table's, say) may end it.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

void TMainForm::Shutdown()
{
    if (!m_wasShown || m_shutDown)
        return;
    m_shutDown = true;
    setAppClosing();
    m_hotKey->unregisterKey();
    // The request thread is joined before the objects it uses are freed.
    for (const char* part : {"interfaces", "notifications", "request", "script_objects", "sounds", "speech", "lang",
                             "user", "config", "recorder", "painter", "temp_folder"})
        m_host.parts.destroy(part);
    TrayIcon->hide();
    m_host.parts.destroy("interface_list");
    // The queue itself stays until the window goes: late callers find it empty.
    m_messages->Clear();
    m_host.parts.destroy("message_queue");
    m_host.parts.destroy("developer");
}

} // namespace qv
