#include "games/window/ltablegame.h"

#include "core/guarded_call.h"
#include "games/window/page_stack_accessible.h"
#include "games/window/table_window_owner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace qv {

namespace {

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// A page's panel: fills the page, takes no focus of its own.
QWidget* addPanel(QWidget* page, const char* objectName)
{
    auto* panel = new QWidget(page);
    panel->setObjectName(QLatin1String(objectName));
    page->layout()->addWidget(panel);
    return panel;
}

// The status bar's one panel: the table's last status line. A click asks for
// the next page; the keyboard does not stop here (the window's status bar key
// does what a click does).
class StatusPanel final : public QLabel {
public:
    explicit StatusPanel(QWidget* parent, std::function<void()> clicked)
        : QLabel(parent)
        , m_clicked(std::move(clicked))
    {
        // Scripts and other players write this line: shown as written.
        setTextFormat(Qt::PlainText);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_clicked();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_clicked;
};

bool isPageKey(const QKeyEvent& key)
{
    return (key.modifiers() & Qt::ControlModifier) && (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab);
}

bool takesTabFocus(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

QWidget* newPage(const char* objectName)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(objectName));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

} // namespace

TTableGameForm::TTableGameForm(ITableWindowOwner* owner)
    : QMainWindow(nullptr)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("TableGameForm"));
    resize(LayoutWidth, LayoutHeight);
    // The menu bar exists from the start, empty until the script fills it.
    menuBar()->setObjectName(QStringLiteral("MainMenu"));
    buildPages();
    buildStatusBar();
    buildShortcuts();
    // The page row is known by the table's caption.
    connect(this, &QWidget::windowTitleChanged, this,
            [this](const QString& title) { m_pages->setAccessibleName(title); });
    SetTextControls();
    SetMode(TablePage::Chat);
}

TTableGameForm::~TTableGameForm() = default;

void TTableGameForm::buildPages()
{
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    // The table chooses the pages; the tab row is not a stop of the focus chain.
    m_pages->setFocusPolicy(Qt::NoFocus);
    m_pages->tabBar()->setFocusPolicy(Qt::NoFocus);
    m_tabGame = newPage("tabGame");
    m_tabChat = newPage("tabChat");
    m_tabPrepare = newPage("tabPrepare");
    m_mainPanel = addPanel(m_tabGame, "MainPanel");
    m_chatPanel = addPanel(m_tabChat, "ChatPanel");
    m_preparePanel = addPanel(m_tabPrepare, "PreparePanel");
    m_configPanel = addPanel(m_tabPrepare, "ConfigPanel");
    m_preparePanel->hide();
    m_configPanel->hide();
    m_pages->addTab(m_tabGame, QString());
    m_pages->addTab(m_tabChat, QString());
    m_pages->addTab(m_tabPrepare, QString());
    setCentralWidget(m_pages);
    if (auto* stack = m_pages->findChild<QStackedWidget*>())
        InstallPageStackAccessibility(*stack);
    // The tab row would change pages on its own on Ctrl+Tab; the table decides.
    m_pages->installEventFilter(this);
}

void TTableGameForm::buildStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(false);
    m_statusPanel = new StatusPanel(statusBar(), [this] {
        guardedCall("TTableGameForm.StatusBarClick", [this] {
            if (m_owner)
                m_owner->statusBarClicked();
        });
    });
    m_statusPanel->setObjectName(QStringLiteral("StatusPanel"));
    m_statusPanel->setMinimumWidth(StatusPanelWidth);
    m_statusPanel->setFocusPolicy(Qt::NoFocus);
    statusBar()->addWidget(m_statusPanel);
}

void TTableGameForm::buildShortcuts()
{
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    // The toolkit matches Ctrl+Shift+Tab as Tab with Shift, whatever key the
    // keyboard reports; the tab row below catches what gets past.
    auto* prior = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), this);
    next->setObjectName(QStringLiteral("NextPage"));
    prior->setObjectName(QStringLiteral("PriorPage"));
    // The status bar is no stop of the focus chain: its click has a key.
    auto* status =
        new QShortcut(QKeySequence(QString::fromLatin1(StatusBarKeyName.data(), StatusBarKeyName.size())), this);
    status->setObjectName(QStringLiteral("StatusBarKey"));
    connect(status, &QShortcut::activated, this, [this] {
        guardedCall("TTableGameForm.StatusBarKey", [this] {
            if (m_owner)
                m_owner->statusBarKeyPressed();
        });
    });
    connect(next, &QShortcut::activated, this, [this] {
        guardedCall("TTableGameForm.NextPage", [this] {
            if (m_owner)
                m_owner->nextPageAsked();
        });
    });
    connect(prior, &QShortcut::activated, this, [this] {
        guardedCall("TTableGameForm.PriorPage", [this] {
            if (m_owner)
                m_owner->priorPageAsked();
        });
    });
}

void TTableGameForm::SetTextControls()
{
    if (!m_owner)
        return;
    const struct {
        QWidget* page;
        QWidget* panel;
        const char* key;
    } pages[] = {
        {m_tabGame, m_mainPanel, "_app_game"},
        {m_tabChat, m_chatPanel, "_app_chat"},
        {m_tabPrepare, m_preparePanel, "_app_prepare"},
    };
    for (const auto& p : pages) {
        const QString text = fromUtf8(m_owner->windowText(p.key));
        m_pages->setTabText(m_pages->indexOf(p.page), text);
        p.page->setAccessibleName(text);
        p.panel->setAccessibleName(text);
    }
    m_configPanel->setAccessibleName(fromUtf8(m_owner->windowText("_app_prepare")));
    menuBar()->setAccessibleName(fromUtf8(m_owner->windowText("_app_menu")));
}

void TTableGameForm::SetMode(TablePage m)
{
    leavePage(m);
    m_mode = m;
    const TableFacts facts = m_owner ? m_owner->tableFacts() : TableFacts{};
    m_tabs = TabsForPage(m, facts, m_tabs);
    m_configPanel->setVisible(m_tabs.configShown && m == TablePage::Config);
    m_preparePanel->setVisible(!m_tabs.configShown && m == TablePage::Prepare);
    m_pages->setTabVisible(m_pages->indexOf(m_tabGame), m_tabs.gameVisible);
    m_pages->setTabVisible(m_pages->indexOf(m_tabPrepare), m_tabs.prepareVisible);
    switch (m) {
    case TablePage::Config:
    case TablePage::Prepare:
        m_pages->setCurrentWidget(m_tabPrepare);
        break;
    case TablePage::Game:
        m_pages->setCurrentWidget(m_tabGame);
        break;
    case TablePage::Chat:
        m_pages->setCurrentWidget(m_tabChat);
        break;
    }
}

QWidget* TTableGameForm::pagePanel(TablePage page) const
{
    switch (page) {
    case TablePage::Config:
        return m_configPanel;
    case TablePage::Prepare:
        return m_preparePanel;
    case TablePage::Game:
        return m_mainPanel;
    case TablePage::Chat:
        return m_chatPanel;
    }
    return m_mainPanel;
}

void TTableGameForm::leavePage(TablePage next)
{
    if (next != m_mode)
        m_waitingForControl = false;
    // Hiding the page under the focus would hand the focus to the next control
    // the toolkit finds, and a screen reader would read that one before the
    // page's own target: the focus leaves first and the table places it.
    QWidget* now = focusWidget();
    if (!now || !m_pages->isAncestorOf(now) || pagePanel(next)->isAncestorOf(now))
        return;
    for (const TablePage page : {TablePage::Config, TablePage::Prepare, TablePage::Game, TablePage::Chat})
        if (pagePanel(page)->isAncestorOf(now))
            m_lastFocus[static_cast<int>(page)] = now;
    now->clearFocus();
}

bool TTableGameForm::focusOnPage() const
{
    const QWidget* now = focusWidget();
    return now && now->isVisible() && pagePanel(m_mode)->isAncestorOf(now);
}

void TTableGameForm::focusPageControls()
{
    if (focusOnPage() && !isStateLine(focusWidget()))
        return;
    placePageFocus(true);
}

void TTableGameForm::placePageFocus(bool whereItWas)
{
    endPageState();
    QWidget* panel = pagePanel(m_mode);
    QWidget* last = m_lastFocus[static_cast<int>(m_mode)].data();
    if (whereItWas && last && panel->isAncestorOf(last) && takesTabFocus(last)) {
        last->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The focus chain gives the order the Tab key would take.
    for (QWidget* w = panel->nextInFocusChain(); w && w != panel; w = w->nextInFocusChain()) {
        if (panel->isAncestorOf(w) && takesTabFocus(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    // Every control is off (another player's turn): the first that comes on
    // takes the focus, unless the user has put it somewhere by then.
    for (QWidget* w : panel->findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::TabFocus)
            w->installEventFilter(this);
    m_waitingPage = m_mode;
    m_waitingForControl = true;
    readPageState(panel);
}

void TTableGameForm::placeFocusAfterTurnOff()
{
    QWidget* off = std::exchange(m_turnedOff, nullptr).data();
    // Turned on again in the same step, or the user moved on: nothing to do.
    if (!off || off->isEnabled() || focusWidget() != off || !isVisible() || m_mode != TablePage::Game)
        return;
    placePageFocus(false);
}

bool TTableGameForm::readPageState(QWidget* panel)
{
    for (QLabel* label : panel->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().trimmed().isEmpty())
            m_stateLines.emplace_back(label);
    if (m_stateLines.empty())
        return false;
    for (const QPointer<QLabel>& line : m_stateLines) {
        line->setFocusPolicy(Qt::TabFocus);
        line->installEventFilter(this);
    }
    m_stateLines.front()->setFocus(Qt::OtherFocusReason);
    return true;
}

void TTableGameForm::endPageState()
{
    for (const QPointer<QLabel>& line : std::exchange(m_stateLines, {}))
        if (line) {
            line->setFocusPolicy(Qt::NoFocus);
            line->removeEventFilter(this);
        }
}

bool TTableGameForm::isStateLine(const QObject* object) const
{
    return object && std::any_of(m_stateLines.begin(), m_stateLines.end(), [object](const QPointer<QLabel>& line) {
               return line.data() == object;
           });
}

bool TTableGameForm::focusNextPrevChild(bool next)
{
    // Called with a control that has the focus and was just turned off: the
    // toolkit would hop over every control the game turns off after it and
    // end on none. The control keeps the focus until the game's step is over;
    // then the page's next control that is on takes it, else the game's texts
    // do (the move is made, the turn went on), so the user hears where they
    // are and can read the game until a control comes on.
    QWidget* now = focusWidget();
    if (now && !now->isEnabled() && now->isVisible() && m_mainPanel->isAncestorOf(now)) {
        if (!m_turnedOff)
            QMetaObject::invokeMethod(
                this, [this] { guardedCall("TTableGameForm.TurnedOff", [this] { placeFocusAfterTurnOff(); }); },
                Qt::QueuedConnection);
        m_turnedOff = now;
        return true;
    }
    return QMainWindow::focusNextPrevChild(next);
}

bool TTableGameForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pages && event->type() == QEvent::KeyPress && isPageKey(*static_cast<QKeyEvent*>(event))) {
        const bool next = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab
                          && !(static_cast<QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier);
        guardedCall("TTableGameForm.PageKey", [this, next] {
            if (m_owner)
                next ? m_owner->nextPageAsked() : m_owner->priorPageAsked();
        });
        return true;
    }
    if (m_waitingForControl && event->type() == QEvent::EnabledChange) {
        auto* control = qobject_cast<QWidget*>(watched);
        if (control && control->isEnabled() && m_mode == m_waitingPage
            && (!focusWidget() || isStateLine(focusWidget()) || !focusWidget()->isEnabled()) && isVisible()
            && pagePanel(m_mode)->isAncestorOf(control) && takesTabFocus(control) && !isStateLine(control)) {
            m_waitingForControl = false;
            endPageState();
            control->setFocus(Qt::OtherFocusReason);
        }
    }
    // On the game's texts the arrows go from one to the next, as Tab does.
    if (event->type() == QEvent::KeyPress && isStateLine(watched) && m_stateLines.size() > 1) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
            const auto at = std::find_if(m_stateLines.begin(), m_stateLines.end(),
                                         [watched](const QPointer<QLabel>& line) { return line.data() == watched; });
            const auto count = static_cast<std::ptrdiff_t>(m_stateLines.size());
            const std::ptrdiff_t step = key == Qt::Key_Up || key == Qt::Key_Left ? count - 1 : 1;
            const auto next = static_cast<std::size_t>((at - m_stateLines.begin() + step) % count);
            if (QLabel* line = m_stateLines[next].data())
                line->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QMenuBar* TTableGameForm::mainMenu() const
{
    return menuBar();
}

std::string TTableGameForm::statusText() const
{
    return m_statusPanel->text().toStdString();
}

void TTableGameForm::setStatusText(const std::string& text)
{
    const QString shown = fromUtf8(text);
    m_statusPanel->setText(shown);
}

void TTableGameForm::applyStoredSize(int width, int height)
{
    QSize size = this->size();
    if (width > 0)
        size.setWidth(width);
    if (height > 0)
        size.setHeight(height);
    resize(size);
    keepOnScreen();
}

void TTableGameForm::keepOnScreen()
{
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (area.isEmpty())
        return;
    resize(std::min(width(), area.width()), std::min(height(), area.height()));
    const int left = std::clamp(x(), area.left(), area.right() + 1 - width());
    const int top = std::clamp(y(), area.top(), area.bottom() + 1 - height());
    move(left, top);
}

void TTableGameForm::closeEvent(QCloseEvent* event)
{
    bool allowed = true;
    guardedCall("TTableGameForm.FormCloseQuery", [&] { allowed = !m_owner || m_owner->mayCloseWindow(); });
    if (!allowed) {
        event->ignore();
        return;
    }
    event->accept();
    ITableWindowOwner* owner = m_owner;
    if (!owner) {
        deleteLater();
        return;
    }
    guardedCall("TTableGameForm.FormClose", [owner] { owner->windowClosedByUser(); });
}

} // namespace qv
