// The table's side of its window: which page is requested and when it is
// shown, the page cycling that scripts, the status bar and the keyboard use,
// the caption with the table's status, and closing. The table interface owns
// one controller and answers its questions through ITableWindowTable.
//
// A page requested while the window is visible is not shown at once: the
// request pump shows it on a later cycle (applyPendingTab), so that a page
// never changes under the user in the middle of another interface's step.
#pragma once

#include "games/window/table_pages.h"
#include "games/window/table_window_owner.h"

#include <QPointer>

#include <memory>
#include <string>
#include <string_view>

namespace qv {

class TTableGameForm;

class ITableWindowTable {
public:
    virtual ~ITableWindowTable() = default;

    virtual TableFacts tableFacts() const = 0;
    virtual TableTexts tableTexts() const = 0;
    virtual void speak(const std::string& text) = 0;
    // A screen reader reads the screen (and the page tab the focus enters).
    virtual bool readerReadsScreen() const = 0;
    // The table waits for the connection: a page is then only noted.
    virtual bool paused() const = 0;
    // The table asks the request pump for a later cycle.
    virtual void enterPumpQueue() = 0;
    virtual bool messageWindowShowing() const = 0;
    // The focus goes to the player list or the chat; false when there is none.
    virtual bool focusPlayerSelection() = 0;
    virtual bool focusChat() = 0;
    virtual void stopChatRecording() = 0;
    virtual void switchOwnChatOn() = 0;
    // The caption is shown; the table's title stays plain.
    virtual void showCaption(const std::string& caption) = 0;
    virtual const std::string& plainTitle() const = 0;
    // Closing by the user: during a game the user plays in, the table asks
    // first (askToLeaveGame) and its answer closes it; otherwise it closes
    // the way every interface closes.
    virtual bool mustAskBeforeLeaving() const = 0;
    virtual void askToLeaveGame() = 0;
    virtual void closeTable() = 0;
};

class TableWindowController final : public ITableWindowOwner {
public:
    explicit TableWindowController(ITableWindowTable& table);
    ~TableWindowController() override;
    TableWindowController(const TableWindowController&) = delete;
    TableWindowController& operator=(const TableWindowController&) = delete;

    // The window: made here, or taken over from another table of the same
    // game (its former table must have let go of it first).
    TTableGameForm& openWindow();
    void adoptWindow(TTableGameForm& window);
    // Lets go of the window and frees it (the table goes first).
    void closeWindow();
    // Lets go of the window without freeing it (another table takes it).
    TTableGameForm* releaseWindow();
    TTableGameForm* window() const { return m_window.data(); }

    void SetTab(TablePage tab);
    void ApplyTab();
    // The shown page's own control takes the keyboard focus: the player list,
    // the chat history, or the game's first control.
    void focusPage();
    bool PendingTab() const { return m_pendingTab; }
    TablePage Tab() const { return m_tab; }
    // The page the window shows; config without a window.
    TablePage GetTab() const;
    void NextTab();
    void PrevTab();
    void StatusBarClick();
    void GoToGame();
    void GoToChat();
    // The caption: the title with the table's status (and bet).
    void SetTitle();
    void SetStatusText(const std::string& text);
    std::string statusText() const;

    // ITableWindowOwner
    TableFacts tableFacts() const override { return m_table.tableFacts(); }
    std::string windowText(std::string_view key) const override;
    void statusBarClicked() override { StatusBarClick(); }
    void statusBarKeyPressed() override;
    void nextPageAsked() override { pageKey(true); }
    void priorPageAsked() override { pageKey(false); }
    bool mayCloseWindow() override;
    void windowClosedByUser() override;

private:
    // False when the page would stay.
    bool moveTo(TablePage page);
    void pageKey(bool next);

    ITableWindowTable& m_table;
    QPointer<TTableGameForm> m_window;
    TablePage m_tab = TablePage::Chat;
    bool m_pendingTab = false;
};

} // namespace qv
