// The player selection of a table: the page on which the table's manager
// ticks who plays among the users at the table, adds bots and starts the
// game. Ticking a user tells that user's client; starting writes the chosen
// seats into the game and asks the service to start the table. Only the
// manager, and only between games, may change anything: otherwise the list
// shows no check boxes, the buttons are disabled and the context menu is empty.
//
// The panel and its controls are registered under "prepare_panel_" and the
// table's unique name, so that they outlive restarts of the table's script.
// Main thread only.
#pragma once

#include "games/table/table_views.h"
#include "games/views/bot_names.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/crosscontrols_lists.h"

#include <QPointer>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class TGame;
class TMenu;
class TTableGameInterf;
class TUserInfo;

class TPreparePanel : public TPanel, public ITableUserPanel {
public:
    // Makes the panel filling parentPanel with its buttons and its list, all
    // registered; the registry owns them. The users are added by the table.
    static TPreparePanel* Create(QWidget* parentPanel, TTableGameInterf& table, std::uint32_t managerId, TGame& game,
                                 RandomSource random = SystemRandom());
    ~TPreparePanel() override;

    // The name the panel's objects are registered under.
    static std::string RegistryKey(const TTableGameInterf& table);

    // ITableUserPanel.
    void addUser(TUserInfo& user) override { AddUser(user); }
    void removeUser(const TUserInfo& user) override { RemoveUser(user); }
    void userChanged(TUserInfo& user) override { UserChanged(user); }
    void setManager(std::uint32_t managerId) override { SetManager(managerId); }
    bool focus() override { return SetFocus(); }

    void AddUser(TUserInfo& user);
    void RemoveUser(const TUserInfo& user);
    void UserChanged(TUserInfo& user);
    void SetManager(std::uint32_t managerId);
    // Focuses the list when the window, the panel and the list are visible.
    bool SetFocus();

    // The steps behind the buttons and the context menu; each checks that
    // its button is enabled.
    void StartGame();
    void SelectAll();
    void UnselectAll();
    void AddBot();

    // What a test (and the focus) needs to reach.
    TListView* list() const { return m_list.data(); }
    TButton* startButton() const { return m_start.data(); }
    TButton* addBotButton() const { return m_addBot.data(); }
    TButton* selectAllButton() const { return m_selectAll.data(); }
    TButton* unselectAllButton() const { return m_unselectAll.data(); }
    bool isManager() const { return m_isManager; }

private:
    // One entry of the list: a user at the table, or a bot of a gender
    // (0 male, 1 female). Kept in the order of the list's rows.
    struct Entry {
        TUserInfo* user = nullptr;
        std::uint32_t userId = 0;
        int botGender = 0;
        std::uint32_t serial = 0; // tells entries apart across deletions
        // Kept here too: a list without check boxes (during a game) shows
        // none, and the next list brings them back.
        bool ticked = false;
        bool isBot() const { return user == nullptr; }
    };

    TPreparePanel(QWidget* parentPanel, TTableGameInterf& table, TGame& game, RandomSource random);

    template <typename T, typename... Args>
    T* make(Args&&... args);
    void buildButtons();
    void FillList();
    void UpdateButtons(bool disableAll = false);
    void fillContextMenu(TMenu& menu);
    void tickChanged();
    void dropUntickedBot(std::uint32_t serial);
    void listSelected();

    bool gameInProgress() const;
    bool editable() const;
    bool botsAllowed() const;
    int tickedCount() const;
    int indexOfUser(std::uint32_t userId) const;
    int indexOfSerial(std::uint32_t serial) const;
    bool isOwn(const Entry& entry) const;
    void appendEntry(Entry entry, const std::string& caption, bool ticked);
    void deleteEntry(int index);
    void selectNear(int index);
    void setTicked(int index, bool ticked);
    void sendPlayerCommand(const Entry& entry, bool ticked);
    void focusStart();
    // Says whose tick a step for everybody changed.
    void tellTicks(std::string_view key, const std::vector<std::string>& names);
    void writeSeats(const std::vector<int>& ticked);

    TTableGameInterf& m_table;
    TGame& m_game;
    RandomSource m_random;
    std::string m_key;
    std::vector<Entry> m_entries;
    QPointer<TListView> m_list;
    std::uint32_t m_listCounter = 0;
    std::uint32_t m_serials = 0;
    QPointer<TPanel> m_topPanel, m_secondPanel;
    QPointer<TButton> m_start, m_selectAll, m_unselectAll, m_addBot;
    bool m_isManager = false;
    std::uint32_t m_managerId = 0;
    // Ticks the panel sets itself are no clicks of the user.
    bool m_quiet = false;
};

} // namespace qv
