#include "games/window/table_window_controller.h"

#include "games/window/ltablegame.h"

namespace qv {

TableWindowController::TableWindowController(ITableWindowTable& table)
    : m_table(table)
{ }

TableWindowController::~TableWindowController()
{
    closeWindow();
}

TTableGameForm& TableWindowController::openWindow()
{
    if (!m_window)
        m_window = new TTableGameForm(this);
    return *m_window;
}

void TableWindowController::adoptWindow(TTableGameForm& window)
{
    closeWindow();
    m_window = &window;
    window.attach(this);
    window.SetTextControls();
}

TTableGameForm* TableWindowController::releaseWindow()
{
    TTableGameForm* window = m_window.data();
    if (window)
        window->detach();
    m_window = nullptr;
    return window;
}

void TableWindowController::closeWindow()
{
    if (TTableGameForm* window = releaseWindow()) {
        // Later, not now: the window may be inside one of its own handlers,
        // and the table's menu still hangs on its menu bar.
        window->hide();
        window->deleteLater();
    }
}

std::string TableWindowController::windowText(std::string_view key) const
{
    return m_table.tableTexts().text(key, 0);
}

TablePage TableWindowController::GetTab() const
{
    return m_window ? m_window->Mode() : TablePage::Config;
}

void TableWindowController::SetTab(TablePage tab)
{
    m_tab = tab;
    if (!m_window)
        return;
    if (m_window->isVisible()) {
        m_pendingTab = true;
        m_table.enterPumpQueue();
    } else if (!m_table.paused()) {
        ApplyTab();
    }
}

void TableWindowController::ApplyTab()
{
    m_pendingTab = false;
    const TablePage before = GetTab();
    if (m_window)
        m_window->SetMode(m_tab);
    focusPage();
    SetTitle();
    if (GetTab() != before) {
        m_table.stopChatRecording();
        // A window still to be shown is read by a screen reader as the focus
        // enters it, its page tab with it: said here too, the page came twice.
        if (m_window && !m_window->isVisible() && m_table.readerReadsScreen())
            return;
        m_table.speak(m_table.tableTexts().text(PageAnnouncementKey(GetTab(), m_table.tableFacts()), 0));
    }
}

void TableWindowController::focusPage()
{
    if (m_table.messageWindowShowing())
        return;
    const TableFacts facts = m_table.tableFacts();
    bool placed = false;
    if (m_tab == TablePage::Prepare && facts.hasPlayerSelection)
        placed = m_table.focusPlayerSelection();
    else if (GetTab() == TablePage::Chat && facts.hasChat)
        placed = m_table.focusChat();
    // The page that had the focus went away (the window let it go): the shown
    // page's controls take it.
    if (!placed && m_window && m_window->isVisible())
        m_window->focusPageControls();
}

bool TableWindowController::moveTo(TablePage page)
{
    if (page == GetTab() && !m_pendingTab)
        return false;
    SetTab(page);
    return true;
}

void TableWindowController::pageKey(bool next)
{
    const TableFacts facts = m_table.tableFacts();
    if (moveTo(next ? NextTablePage(GetTab(), facts) : PriorTablePage(GetTab(), facts)))
        return;
    // A key that cannot move says so, rather than nothing: the page it stays
    // on, and the way back to a chat switched off, which the page keys skip.
    std::string line = m_table.tableTexts().text(PageAnnouncementKey(GetTab(), facts), 0);
    if (facts.hasChat && facts.hasOwnUser && !facts.ownChatOn)
        line += ". " + m_table.tableTexts().text("_app_chat_onoff", 0) + ": " + std::string(StatusBarKeyName);
    m_table.speak(line);
}

void TableWindowController::NextTab()
{
    moveTo(NextTablePage(GetTab(), m_table.tableFacts()));
}

void TableWindowController::PrevTab()
{
    moveTo(PriorTablePage(GetTab(), m_table.tableFacts()));
}

void TableWindowController::StatusBarClick()
{
    const TableFacts facts = m_table.tableFacts();
    const TablePage next = NextTablePage(GetTab(), facts);
    if (next != GetTab())
        SetTab(next);
    else if (facts.hasOwnUser && !facts.ownChatOn)
        m_table.switchOwnChatOn();
}

void TableWindowController::statusBarKeyPressed()
{
    // After a game a click alternates between the game and the players and
    // never reaches the chat switch: the key turns the chat on first.
    const TableFacts facts = m_table.tableFacts();
    if (facts.hasChat && facts.hasOwnUser && !facts.ownChatOn)
        m_table.switchOwnChatOn();
    else
        StatusBarClick();
}

void TableWindowController::GoToGame()
{
    const TableFacts f = m_table.tableFacts();
    if (f.settingsPageOpen())
        SetTab(TablePage::Config);
    else if (f.isManager && f.beforeOrAfterGame() && f.hasPlayerSelection)
        SetTab(TablePage::Prepare);
    else if (f.startedOrStopped())
        SetTab(TablePage::Game);
}

void TableWindowController::GoToChat()
{
    if (m_table.tableFacts().ownChatAllowed())
        SetTab(TablePage::Chat);
    else
        m_table.switchOwnChatOn();
}

void TableWindowController::SetTitle()
{
    m_table.showCaption(TableCaption(m_table.plainTitle(), GetTab(), m_table.tableFacts(), m_table.tableTexts()));
}

void TableWindowController::SetStatusText(const std::string& text)
{
    if (m_window)
        m_window->setStatusText(text);
}

std::string TableWindowController::statusText() const
{
    return m_window ? m_window->statusText() : std::string();
}

bool TableWindowController::mayCloseWindow()
{
    if (!m_table.mustAskBeforeLeaving())
        return true;
    m_table.askToLeaveGame();
    return false;
}

void TableWindowController::windowClosedByUser()
{
    m_table.closeTable();
}

} // namespace qv
