// The window of one game table: a top-level window of its own (its own task
// bar entry) with a menu bar for the table script's menu, the pages game,
// chat and prepare (the prepare page holds either the table's settings or
// the player selection), and a status bar whose one panel the table writes
// and the user can press to move to the next page.
//
// Everything is reachable without a mouse: the page tabs take no focus (the
// table decides which pages may be shown), Ctrl+Tab and Ctrl+Shift+Tab ask the
// table for the next and the prior page, F11 brings back a chat switched off
// (else it does what a click on the status bar does). The status panel is read on request
// (a screen reader's status bar key), not a stop of the focus chain: the focus
// belongs to the page's own controls; when the game turns off the control
// under the user (the move is made, the turn went on), the page's next control
// that is on takes it, else the game's texts do until a control comes on.
#pragma once

#include "games/window/table_pages.h"

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <vector>

class QLabel;
class QMenuBar;
class QTabWidget;

namespace qv {

class ITableWindowOwner;

class TTableGameForm : public QMainWindow {
    Q_OBJECT
public:
    // The layout's size; a table's "main.ini" may ask for another.
    static constexpr int LayoutWidth = 610;
    static constexpr int LayoutHeight = 673;
    static constexpr int StatusPanelWidth = 320;

    explicit TTableGameForm(ITableWindowOwner* owner);
    ~TTableGameForm() override;

    // The table lets go of the window (it is being freed, or another table
    // of the same game takes the window over).
    void detach() { m_owner = nullptr; }
    void attach(ITableWindowOwner* owner) { m_owner = owner; }
    ITableWindowOwner* owner() const { return m_owner; }

    // Caption and page captions in the user's language.
    void SetTextControls();
    // Shows page m with the tabs that go with it.
    void SetMode(TablePage m);
    TablePage Mode() const { return m_mode; }
    // The shown page's controls take the keyboard focus, unless they have it:
    // the control that had it last on that page, else the page's first.
    void focusPageControls();
    // The keyboard focus is on a control of the shown page.
    bool focusOnPage() const;

    // A width and height from the table's settings file; -1 keeps the
    // layout's. The window never grows beyond the screen it is on.
    void applyStoredSize(int width, int height);

    QWidget* mainPanel() const { return m_mainPanel; }
    QWidget* chatPanel() const { return m_chatPanel; }
    QWidget* preparePanel() const { return m_preparePanel; }
    QWidget* configPanel() const { return m_configPanel; }
    QMenuBar* mainMenu() const;
    QTabWidget* pages() const { return m_pages; }

    std::string statusText() const;
    void setStatusText(const std::string& text);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPages();
    void buildStatusBar();
    void buildShortcuts();
    void keepOnScreen();
    // The panel that holds a page's controls.
    QWidget* pagePanel(TablePage page) const;
    void leavePage(TablePage next);

    ITableWindowOwner* m_owner;
    TablePage m_mode = TablePage::Chat;
    TableTabs m_tabs;
    QTabWidget* m_pages = nullptr;
    QWidget* m_tabGame = nullptr;
    QWidget* m_tabChat = nullptr;
    QWidget* m_tabPrepare = nullptr;
    QWidget* m_mainPanel = nullptr;
    QWidget* m_chatPanel = nullptr;
    QWidget* m_preparePanel = nullptr;
    QWidget* m_configPanel = nullptr;
    QLabel* m_statusPanel = nullptr;
    // Where the focus was on each page when the page went away.
    QPointer<QWidget> m_lastFocus[4];
    // A game control turned off while it had the focus: it keeps the focus
    // until the game's step is over, then the page places it.
    QPointer<QWidget> m_turnedOff;
    void placeFocusAfterTurnOff();
    // The page's controls take the focus: the control last focused there
    // (whereItWas), else the first that is on, else the game's texts.
    void placePageFocus(bool whereItWas);
    // A page whose controls were all off when it was shown waits for one.
    bool m_waitingForControl = false;
    // Meanwhile the page's texts (the game's state) take the focus, so that
    // Tab and the arrows read them; they give it up when a control comes on.
    std::vector<QPointer<QLabel>> m_stateLines;
    bool readPageState(QWidget* panel);
    void endPageState();
    bool isStateLine(const QObject* object) const;
    TablePage m_waitingPage = TablePage::Game;
};

} // namespace qv
