#include "games/window/ltablegame.h"

#include "core/guarded_call.h"
#include "games/window/table_window_owner.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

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
    // The page row and an empty status are known by the table's caption.
    connect(this, &QWidget::windowTitleChanged, this, [this](const QString& title) {
        m_pages->setAccessibleName(title);
        if (m_statusPanel->text().isEmpty())
            m_statusPanel->setAccessibleName(title);
    });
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
}

void TTableGameForm::buildStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->setSizeGripEnabled(false);
    m_statusPanel = new QPushButton(statusBar());
    m_statusPanel->setObjectName(QStringLiteral("StatusPanel"));
    m_statusPanel->setFlat(true);
    m_statusPanel->setMinimumWidth(StatusPanelWidth);
    m_statusPanel->setFocusPolicy(Qt::StrongFocus);
    statusBar()->addWidget(m_statusPanel);
    connect(m_statusPanel, &QPushButton::clicked, this, [this] {
        guardedCall("TTableGameForm.StatusBarClick", [this] {
            if (m_owner)
                m_owner->statusBarClicked();
        });
    });
}

void TTableGameForm::buildShortcuts()
{
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    auto* prior = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    next->setObjectName(QStringLiteral("NextPage"));
    prior->setObjectName(QStringLiteral("PriorPage"));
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

void TTableGameForm::focusGamePage()
{
    const QWidget* now = focusWidget();
    if (now && now->isVisible() && m_mainPanel->isAncestorOf(now))
        return;
    // The focus chain gives the order the Tab key would take.
    for (QWidget* w = m_mainPanel->nextInFocusChain(); w && w != m_mainPanel; w = w->nextInFocusChain()) {
        if (!m_mainPanel->isAncestorOf(w))
            continue;
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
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
    m_statusPanel->setAccessibleName(shown.isEmpty() ? windowTitle() : shown);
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
