/*
 * Builds and runs a table's player selection page, whose private m_entries vector runs parallel to
 * the rows of the list control. Create makes the panel, its two rows of buttons and a first empty
 * list. The table then feeds users in through AddUser, RemoveUser, UserChanged and SetManager.
 * Ticks the panel sets itself run under m_quiet, so that tickChanged only reacts to the user's
 * clicks, which it forwards to that user's client as __setplayer or __unsetplayer. FillList
 * remakes the list whenever the manager status changes, carrying over captions, ticks and the
 * selection. StartGame checks the count of ticked rows, lets the game veto, writes the seats and
 * asks the table to start.
 */
#include "games/views/prepare_panel.h"

#include "core/funcs_text.h"
#include "core/log.h"
#include "core/userinfo.h"
#include "games/state/game.h"
#include "games/table/tgam_interf.h"
#include "games/views/view_controls.h"
#include "scripthost/api/object_registry.h"
#include "scripthost/controls/crosscontrols_lists.h"
#include "scripthost/controls/key_codes.h"
#include "scripthost/controls/script_menus.h"

#include <QAction>
#include <QKeyEvent>

#include <memory>
#include <optional>
#include <stdexcept>

namespace qv {

namespace {

// The two commands sendPlayerCommand sends to a user's name: the first when the row was ticked,
// the second when it was unticked.
constexpr const char* SetPlayer = "__setplayer";
constexpr const char* UnsetPlayer = "__unsetplayer";

// ORs the PositionBit of each value into one set; an empty list gives 0.
PositionSet bits(std::initializer_list<int> positions)
{
    PositionSet set = 0;
    for (int p : positions)
        set = PositionSet(set | PositionBit(p));
    return set;
}

// While a screen reader runs, the keypad's Enter is its where-am-I: taken
// here, it reaches neither the list's Enter short cut (the start of the game)
// nor the list.
class ReaderKeyGuard final : public QObject {
public:
    // The guard is a child of the widget, so it is destroyed with it; it filters every event of
    // that widget.
    ReaderKeyGuard(QWidget& widget, const ControlHost& host)
        : QObject(&widget)
        , m_host(host)
    {
        widget.installEventFilter(this);
    }

protected:
    // ShortcutOverride is swallowed as well as the key events, because otherwise a short cut on
    // the list, such as Enter for the start, would still fire. Other keys, and the reader key
    // while no reader is reading, go on as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
            return false;
        if (!IsScreenReaderKey(*static_cast<QKeyEvent*>(event)) || !m_host.readerReadsScreen())
            return false;
        event->accept();
        return true;
    }

private:
    // The host is asked on each key, so a reader started or stopped later is noticed.
    const ControlHost& m_host;
};

} // namespace

// Private: only the key is derived here, and Create does the rest of the set-up in its required
// order.
TPreparePanel::TPreparePanel(QWidget* parentPanel, TTableGameInterf& table, TGame& game, RandomSource random)
    : TPanel(parentPanel, ControlLayout{lpMatchParent, lpMatchParent}, &table)
    , m_table(table)
    , m_game(game)
    , m_random(std::move(random))
    , m_key(RegistryKey(table))
{ }

TPreparePanel::~TPreparePanel() = default;

std::string TPreparePanel::RegistryKey(const TTableGameInterf& table)
{
    return "prepare_panel_" + table.UniqueName();
}

// The buttons are built before FillList because the list anchors to m_secondPanel and the tab
// order uses all four buttons. m_isManager is set before FillList so that the first list gets its
// check boxes right. The registry takes ownership and raw stays the handle returned.
TPreparePanel* TPreparePanel::Create(QWidget* parentPanel, TTableGameInterf& table, std::uint32_t managerId,
                                     TGame& game, RandomSource random)
{
    std::unique_ptr<TPreparePanel> panel(new TPreparePanel(parentPanel, table, game, std::move(random)));
    TPreparePanel* raw = panel.get();
    raw->FillParent();
    raw->Init();
    table.registry().add(raw->m_key, std::move(panel));
    raw->buildButtons();
    raw->m_managerId = managerId;
    // A manager counts only between games: during a game even the manager id's owner cannot edit.
    raw->m_isManager = table.ownUserId() == managerId && !raw->gameInProgress();
    raw->FillList();
    return raw;
}

// Every control goes through MakeRegistered with the table and this panel's key.
template <typename T, typename... Args>
T* TPreparePanel::make(Args&&... args)
{
    return MakeRegistered<T>(m_table, m_key, std::forward<Args>(args)...);
}

// The top row holds Start and, right of it, Add bot, and sits at the bottom centre. The second row
// holds Select all and Unselect all and sits above it. The handlers call the public steps, which
// check again that their button is enabled.
void TPreparePanel::buildButtons()
{
    const std::string u = m_table.UniqueName();
    ControlHost* host = &m_table;
    m_topPanel = make<TPanel>(this, WrapLayout(bits({rpBottom, rpCenterHorizontal})), host);
    m_start = make<TButton>(m_topPanel.data(), "_app_start_game~tgam_prepare_" + u, WrapLayout(bits({rpTop, rpLeft})),
                            std::string_view{}, host);
    m_addBot = make<TButton>(m_topPanel.data(), "_app_add_bot~tgam_prepare_" + u,
                             WrapLayout(0, bits({raToRightOf, raAlignTop}), m_start.data()), std::string_view{}, host);
    m_secondPanel =
        make<TPanel>(this, WrapLayout(bits({rpCenterHorizontal}), bits({raAbove}), m_topPanel.data()), host);
    m_selectAll = make<TButton>(m_secondPanel.data(), "_app_users_select_all~tgam_prepare_" + u,
                                WrapLayout(bits({rpTop, rpLeft})), std::string_view{}, host);
    m_unselectAll =
        make<TButton>(m_secondPanel.data(), "_app_users_unselect_all~tgam_prepare_" + u,
                      WrapLayout(0, bits({raToRightOf, raAlignTop}), m_selectAll.data()), std::string_view{}, host);
    m_start->setOnClick(EventHandler([this](EventArgs&) { StartGame(); }));
    m_addBot->setOnClick(EventHandler([this](EventArgs&) { AddBot(); }));
    m_selectAll->setOnClick(EventHandler([this](EventArgs&) { SelectAll(); }));
    m_unselectAll->setOnClick(EventHandler([this](EventArgs&) { UnselectAll(); }));
}

// A game never started, or started and then stopped, both count as not in progress.
bool TPreparePanel::gameInProgress() const
{
    return m_game.GetStarted() && !m_game.GetStopped();
}

bool TPreparePanel::editable() const
{
    return m_isManager && !gameInProgress();
}

// A missing "i__" section or "bet" parameter counts as no bet. For example, bet 10 forbids bots
// even when the game allows them; bet 0 does not.
bool TPreparePanel::botsAllowed() const
{
    const TConfigSection* settings = m_game.FindSection("i__");
    const TConfigParam* bet = settings ? settings->FindParam("bet") : nullptr;
    return m_game.Bots && (!bet || bet->AsInt() == 0);
}

bool TPreparePanel::isOwn(const Entry& entry) const
{
    return !entry.isBot() && entry.userId == m_table.ownUserId();
}

// Reads the list's check boxes, not the entries' ticked flags; it returns 0 while there is no
// list.
int TPreparePanel::tickedCount() const
{
    int n = 0;
    for (int i = 0; m_list && i < m_list->count(); ++i)
        n += m_list->isChecked(i) ? 1 : 0;
    return n;
}

// Bots are skipped, so a user id of 0 never matches the zero userId of a bot entry.
int TPreparePanel::indexOfUser(std::uint32_t userId) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (!m_entries[i].isBot() && m_entries[i].userId == userId)
            return static_cast<int>(i);
    return -1;
}

// Serials only grow, so a serial still finds its entry after earlier rows were deleted, where a
// row index would not.
int TPreparePanel::indexOfSerial(std::uint32_t serial) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].serial == serial)
            return static_cast<int>(i);
    return -1;
}

// Each list is a fresh control. The old one stays alive until the new one has copied its captions
// and selection, and is only then taken from the registry and disposed.
void TPreparePanel::FillList()
{
    QPointer<TListView> old = m_list;
    const bool hadFocus = old && old->native() && old->native()->hasFocus();
    // The counter puts a new number into the list's name, so it differs from the old list's name,
    // which is still registered at this point.
    ++m_listCounter;
    ControlLayout layout;
    layout.width = lpMatchParent;
    layout.height = lpWrapContent;
    layout.toParent = bits({rpTop});
    layout.toAnchor = bits({raAbove});
    layout.anchor = m_secondPanel.data();
    m_list =
        make<TListView>(this, "_app_player_list~tgam_" + std::to_string(m_listCounter) + "_" + m_table.UniqueName(),
                        layout, std::string_view{}, &m_table);
    m_list->setOnSelect(EventHandler([this](EventArgs&) { listSelected(); }));
    m_list->setOnChecked(EventHandler([this](EventArgs&) { tickChanged(); }));
    m_list->setCheckboxes(editable());
    m_list->native()->setAccessibleName(QString::fromStdString(m_table.lookupCaption("_app_player_list")));
    new ReaderKeyGuard(*m_list->native(), m_table);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const int row = static_cast<int>(i);
        // Rows take their caption from the same row of the old list, since entries and rows share
        // one order.
        m_list->Add({old ? old->item(row) : std::string()});
        // A manager's own row is always ticked. The ticks are only written to the control when it
        // shows check boxes; otherwise the entries keep them for the next list.
        if (isOwn(m_entries[i]) && m_isManager)
            m_entries[i].ticked = true;
        if (editable())
            setTicked(row, m_entries[i].ticked);
    }
    // The old selection is restored by index when it still fits; otherwise the first row is
    // selected.
    const int oldIndex = old ? old->itemIndex() : -1;
    if (oldIndex >= 0 && oldIndex < m_list->count())
        m_list->setItemIndex(oldIndex);
    else if (m_list->itemIndex() < 0 && m_list->count() > 0)
        m_list->setItemIndex(0);
    m_list->setOnContextMenu(EventHandler([this](EventArgs&) {
        if (m_list && m_list->contextMenu())
            fillContextMenu(*m_list->contextMenu());
    }));
    // Tab order: list, Start, Add bot, Select all, Unselect all.
    QWidget::setTabOrder(m_list->native(), m_start->native());
    QWidget::setTabOrder(m_start->native(), m_addBot->native());
    QWidget::setTabOrder(m_addBot->native(), m_selectAll->native());
    QWidget::setTabOrder(m_selectAll->native(), m_unselectAll->native());
    if (old) {
        // A list remade as the game starts leaves the focus to the game page,
        // which comes next: handed on here (by the toolkit, or by us), the new
        // list would be read once more before it.
        const bool keepFocus = hadFocus && !gameInProgress();
        if (hadFocus && !keepFocus)
            old->native()->clearFocus();
        DisposeScriptObject(m_table.registry().take(old.data()));
        if (keepFocus)
            m_list->SetFocus();
    }
}

// m_quiet is restored to its earlier value rather than cleared, so calls nested inside another
// quiet step stay quiet.
void TPreparePanel::setTicked(int index, bool ticked)
{
    m_entries[static_cast<std::size_t>(index)].ticked = ticked;
    const bool was = m_quiet;
    m_quiet = true;
    m_list->setChecked(index, ticked);
    m_quiet = was;
}

// Serials start at 1. The tick is stored in the entry even when the list shows no check boxes.
void TPreparePanel::appendEntry(Entry entry, const std::string& caption, bool ticked)
{
    entry.serial = ++m_serials;
    entry.ticked = ticked;
    m_entries.push_back(entry);
    const bool was = m_quiet;
    m_quiet = true;
    const int row = m_list->Add({caption});
    if (m_list->checkboxes())
        m_list->setChecked(row, ticked);
    m_quiet = was;
}

// The entry and the row go at the same index so that the two stay parallel.
void TPreparePanel::deleteEntry(int index)
{
    m_entries.erase(m_entries.begin() + index);
    m_list->Delete(index);
}

// An index past the end selects the last row; for example, index 3 with 3 rows selects row 2.
void TPreparePanel::selectNear(int index)
{
    const int count = m_list->count();
    if (count == 0)
        return;
    m_list->setItemIndex(index >= 0 && index < count ? index : count - 1);
}

// With 3 rows of which 2 are ticked, Start shows the caption plus " (2)", Select all is on (2 < 3)
// and Unselect all is on (2 >= 2), provided the list is editable. The method does nothing while
// any control is gone.
void TPreparePanel::UpdateButtons(bool disableAll)
{
    if (!m_start || !m_addBot || !m_selectAll || !m_unselectAll || !m_list)
        return;
    if (disableAll) {
        for (TButton* button : {m_start.data(), m_addBot.data(), m_selectAll.data(), m_unselectAll.data()})
            button->setEnabled(false);
        return;
    }
    const int n = tickedCount();
    const bool canEdit = editable();
    std::string caption = m_table.lookupCaption("_app_start_game");
    if (n > 0)
        caption += " (" + std::to_string(n) + ")";
    m_start->setCaption(caption);
    m_start->setEnabled(canEdit && n > 0);
    m_selectAll->setEnabled(canEdit && n < m_list->count());
    m_unselectAll->setEnabled(canEdit && n >= 2);
    m_addBot->setEnabled(canEdit && botsAllowed());
}

// A panel that is not the manager leaves the menu empty. Add bot is offered only when bots are
// allowed and no game runs.
void TPreparePanel::fillContextMenu(TMenu& menu)
{
    if (!m_isManager)
        return;
    const std::string u = m_table.UniqueName();
    const auto add = [&](const char* key, const char* shortCut, void (TPreparePanel::*step)()) {
        MenuItemOptions options;
        options.shortCut = shortCut;
        TMenuItem* item =
            menu.AddItem(nullptr, std::string(key) + "~tablegame_preparepanel_send_menu_" + u, {}, options);
        item->setOnClick(EventHandler([this, step](EventArgs&) { (this->*step)(); }));
        // The short cuts work while the list has the focus, not only in the open menu.
        if (QAction* action = item->action(); action && m_list && m_list->native()) {
            // "Enter" is the main keyboard's key as well as the keypad's (not
            // while a screen reader runs: see ReaderKeyGuard).
            if (action->shortcut() == QKeySequence(Qt::Key_Enter))
                action->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
            // Added to the list widget with this context, each short cut fires whenever the focus
            // is inside the list.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            m_list->native()->addAction(action);
        }
    };
    add("_app_start_game", "Enter", &TPreparePanel::StartGame);
    add("_app_users_select_all", "ctrl+a", &TPreparePanel::SelectAll);
    add("_app_users_unselect_all", "shift+ctrl+a", &TPreparePanel::UnselectAll);
    if (botsAllowed() && !gameInProgress())
        add("_app_add_bot", "ctrl+B", &TPreparePanel::AddBot);
}

// Runs on every change of the list's selection and refreshes the buttons.
void TPreparePanel::listSelected()
{
    if (m_list)
        m_list->ContextMenuPopup();
    UpdateButtons();
}

// Bots have no user, so unticking or ticking a bot sends nothing.
void TPreparePanel::sendPlayerCommand(const Entry& entry, bool ticked)
{
    if (entry.user)
        m_table.SendCommand(entry.user->name, {std::string(ticked ? SetPlayer : UnsetPlayer)});
}

// The changed row is taken to be the selected one. A manager who unticks their own row gets the
// tick back and hears why. An unticked bot is removed in a later queued call.
void TPreparePanel::tickChanged()
{
    if (m_quiet || !m_list)
        return;
    const int index = m_list->itemIndex();
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return;
    const Entry entry = m_entries[static_cast<std::size_t>(index)];
    const bool ticked = m_list->isChecked(index);
    m_entries[static_cast<std::size_t>(index)].ticked = ticked;
    if (!entry.isBot()) {
        if (ticked || !isOwn(entry)) {
            sendPlayerCommand(entry, ticked);
        } else {
            setTicked(index, true);
            // Why it stays ticked: "You control the gaming table".
            m_table.speak(m_table.langText("_app_you") + " " + m_table.langText("_app_manager_changed", 2));
        }
    } else if (!ticked) {
        // The row is still inside the list's own change signal: it goes once
        // that has returned.
        QMetaObject::invokeMethod(
            this, [this, serial = entry.serial] { dropUntickedBot(serial); }, Qt::QueuedConnection);
    }
    UpdateButtons();
}

// Finds the bot by serial because rows may have moved since the tick changed. It does nothing when
// the bot is gone or was ticked again in the meantime.
void TPreparePanel::dropUntickedBot(std::uint32_t serial)
{
    const int index = indexOfSerial(serial);
    if (index < 0 || !m_list || m_list->isChecked(index))
        return;
    deleteEntry(index);
    selectNear(index);
    UpdateButtons();
}

// Names Ann and Bob give the text for key followed by ": Ann, Bob"; nothing is spoken for an empty
// list.
void TPreparePanel::tellTicks(std::string_view key, const std::vector<std::string>& names)
{
    if (names.empty())
        return;
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    m_table.speak(m_table.langText(key) + ": " + list);
}

void TPreparePanel::focusStart()
{
    if (m_start && m_start->enabled())
        m_start->SetFocus();
}

// Only unticked rows change; users are told with __setplayer and bots are just ticked. The changed
// captions are spoken in row order.
void TPreparePanel::SelectAll()
{
    if (!m_selectAll || !m_selectAll->enabled() || !m_isManager)
        return;
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const int row = static_cast<int>(i);
        if (m_list->isChecked(row))
            continue;
        setTicked(row, true);
        sendPlayerCommand(m_entries[i], true);
        changed.push_back(m_list->item(row));
    }
    UpdateButtons();
    tellTicks("_app_users_select_all", changed);
    focusStart();
}

// Walks from the last row so that deleting a bot does not shift rows still to be visited. Own and
// unticked users are skipped, while every bot is deleted. Inserting at the front keeps the spoken
// names in row order.
void TPreparePanel::UnselectAll()
{
    if (!m_unselectAll || !m_unselectAll->enabled() || !m_isManager)
        return;
    std::vector<std::string> changed;
    for (int row = static_cast<int>(m_entries.size()) - 1; row >= 0; --row) {
        const Entry entry = m_entries[static_cast<std::size_t>(row)];
        if (!entry.isBot() && (isOwn(entry) || !m_list->isChecked(row)))
            continue;
        changed.insert(changed.begin(), m_list->item(row));
        if (entry.isBot()) {
            deleteEntry(row);
        } else {
            setTicked(row, false);
            sendPlayerCommand(entry, false);
        }
    }
    if (m_list->itemIndex() < 0)
        selectNear(0);
    // Told before the list takes the focus, which a screen reader reads after it.
    tellTicks("_app_users_unselect_all", changed);
    m_list->SetFocus();
    UpdateButtons();
}

// Unticked bots go first, from the end. The gender decides which name list is used. A name counts
// as taken when any row, user or bot, shows it, and fewer than two names give no bot. The new bot
// is ticked and selected.
void TPreparePanel::AddBot()
{
    if (!botsAllowed() || gameInProgress() || !m_isManager || !m_addBot || !m_addBot->enabled())
        return;
    for (int row = static_cast<int>(m_entries.size()) - 1; row >= 0; --row)
        if (m_entries[static_cast<std::size_t>(row)].isBot() && !m_list->isChecked(row))
            deleteEntry(row);
    // The modulo keeps the gender at 0 or 1 whatever the source returns.
    const int gender = static_cast<int>(m_random(2) % 2);
    const std::vector<std::string> names =
        SplitNames(m_table.lookupCaption(gender == 0 ? "_app_nicknames_male" : "_app_nicknames_female"));
    const auto taken = [this](const std::string& name) {
        for (int i = 0; i < m_list->count(); ++i)
            if (m_list->item(i) == name)
                return true;
        return false;
    };
    const std::optional<std::string> name = PickBotName(names, taken, m_random);
    if (!name) {
        UpdateButtons();
        return;
    }
    Entry bot;
    bot.botGender = gender;
    appendEntry(bot, *name, true);
    m_list->setItemIndex(m_list->count() - 1);
    UpdateButtons();
    focusStart();
}

// The ticked rows are collected in list order. A count outside the game's minimum and maximum
// shows an error carrying both numbers. An onBeforeStart handler can veto the start by way of
// allow. A failure to write the seats is logged and the start is dropped.
void TPreparePanel::StartGame()
{
    if (!m_start || !m_start->enabled())
        return;
    std::vector<int> ticked;
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->isChecked(i))
            ticked.push_back(i);
    const auto n = static_cast<std::int32_t>(ticked.size());
    if (n < m_game.MinCountPlayers || n > m_game.MaxCountPlayers) {
        const std::string text =
            m_table.tableTexts().number("_app_error_invalid_count_players", m_game.MaxCountPlayers);
        m_table.ShowErrorMessage(FormatNumbers(text, {m_game.MinCountPlayers, m_game.MaxCountPlayers}));
        return;
    }
    bool allow = true;
    // The handler gets the game's config, the count and allow; the start stops when VetoAllows
    // returns false.
    if (m_game.onBeforeStart && !VetoAllows([&] { m_game.onBeforeStart(m_game.Config(), n, allow); }, allow))
        return;
    try {
        writeSeats(ticked);
    } catch (const std::exception& e) {
        writeLog(m_table.name() + ": the players cannot be written: " + e.what());
        return;
    }
    // The game's page takes the focus as the game starts. The Start button,
    // turned off below, lets it go quietly: handed to the list, the list was
    // read between the start and the game.
    if (QWidget* start = m_start->native(); start && start->window()->focusWidget() == start)
        start->clearFocus();
    m_table.StartGame();
    UpdateButtons(true);
}

// Seats follow the ticked rows in order: ticked rows {0, 2} fill seat 1 from row 0 and seat 2 from
// row 2. Any missing seat throws, and the seats written so far keep their new values.
void TPreparePanel::writeSeats(const std::vector<int>& ticked)
{
    const auto n = static_cast<std::int32_t>(ticked.size());
    // Seats of an earlier, larger choice must not reach the service.
    m_game.DropSeatsAbove(n);
    TConfigSection& main = m_game.MainSection();
    main.SetParam("stopped", false);
    main.SetParam("realCountPlayers", n);
    main.SetParam("countPlayers", n);
    for (std::int32_t i = 1; i <= n; ++i) {
        const int row = ticked[static_cast<std::size_t>(i - 1)];
        const Entry& entry = m_entries[static_cast<std::size_t>(row)];
        TPlayer* seat = m_game.GetPlayer(i);
        if (!seat)
            throw std::runtime_error("seat " + std::to_string(i) + " does not exist");
        const auto index = static_cast<std::uint32_t>(i);
        if (entry.user) {
            seat->SetParam("username", entry.user->name);
            seat->SetParam("nickName", m_table.displayName(*entry.user));
            // A seat knows two genders; any other counts as the first.
            seat->SetParam("gender", static_cast<std::int32_t>(entry.user->Gender == g_female ? 1 : 0));
            seat->SetParam("id", entry.user->ID);
            seat->SetParam("connected", entry.user->LoggedIn());
            seat->SetParam("virtual", false);
        } else {
            // Bots get "virtual" plus the seat number as user name, the row's caption as nick
            // name, id 0 and always connected.
            seat->SetParam("username", "virtual" + std::to_string(i));
            seat->SetParam("nickName", m_list->item(row));
            seat->SetParam("gender", static_cast<std::int32_t>(entry.botGender));
            seat->SetParam("id", std::uint32_t{0});
            seat->SetParam("connected", true);
            seat->SetParam("virtual", true);
        }
        seat->SetParam("index", index);
        seat->SetParam("startingindex", index);
    }
}

// A user already listed keeps its row and tick and only gets the new record and caption. A new
// user is ticked only when it is the manager's own. SetManager then re-evaluates the stored
// manager id and refreshes the buttons.
void TPreparePanel::AddUser(TUserInfo& user)
{
    const std::string caption = m_table.displayName(user);
    if (const int present = indexOfUser(user.ID); present >= 0) {
        // Offered again (back from away, a new record): it keeps its place
        // and its tick, which the user's client already knows.
        m_entries[static_cast<std::size_t>(present)].user = &user;
        m_list->setItem(present, {caption});
    } else {
        Entry entry;
        entry.user = &user;
        entry.userId = user.ID;
        appendEntry(entry, caption, m_isManager && isOwn(entry));
    }
    if (m_list->itemIndex() < 0)
        m_list->setItemIndex(0);
    SetManager(m_managerId);
}

// Keeps the earlier selection when it still fits; otherwise the last row is selected.
void TPreparePanel::RemoveUser(const TUserInfo& user)
{
    const int index = indexOfUser(user.ID);
    if (index < 0 || !m_list)
        return;
    const int previous = m_list->itemIndex();
    deleteEntry(index);
    const int count = m_list->count();
    if (count > 0 && m_list->itemIndex() < 0)
        m_list->setItemIndex(previous >= 0 && previous < count ? previous : count - 1);
    UpdateButtons();
}

// An unlisted user is added only when neither viewer-only nor invisible.
void TPreparePanel::UserChanged(TUserInfo& user)
{
    if (const int index = indexOfUser(user.ID); index >= 0) {
        // The entry keeps the table's record; only its name may have changed.
        m_list->setItem(index, {m_table.displayName(user)});
        return;
    }
    if (!user.ViewerOnly() && !user.Invisible())
        AddUser(user);
}

// The list is remade only when the manager status flips, since its check boxes depend on it; the
// buttons are refreshed each time.
void TPreparePanel::SetManager(std::uint32_t managerId)
{
    m_managerId = managerId;
    const bool manager = m_table.ownUserId() == managerId && !gameInProgress();
    if (manager != m_isManager) {
        m_isManager = manager;
        FillList();
    }
    UpdateButtons();
}

// Returns false without a visible list control, so the caller can focus something else.
bool TPreparePanel::SetFocus()
{
    if (!m_list || !m_list->native() || !m_list->native()->isVisible())
        return false;
    m_list->SetFocus();
    return true;
}

} // namespace qv
