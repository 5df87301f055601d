// Which page of a table's window comes next, and what the window's caption
// says about the table. Both are decided from a snapshot of the table
// (TableFacts) so that the rules stay free of the table's objects: the table
// fills the snapshot, the rules answer.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qv {

// The pages of a table's window; the numbers are the ones the table requests.
enum class TablePage : std::uint8_t {
    Config = 0,
    Prepare = 1,
    Game = 2,
    Chat = 3
};

// The table window's key for its status bar (Qt's portable key syntax); the
// chat history keeps it for its own chat switch.
inline constexpr std::string_view StatusBarKeyName = "F11";

// A page number from outside (a script, a stored value): none above 3.
bool TablePageFromNumber(std::int64_t number, TablePage& page);

struct TableFacts {
    bool compiling = false;
    bool online = true;
    bool isManager = false;
    bool started = false; // "m__"."started"
    bool stopped = false; // "m__"."stopped"
    bool settingsConfirmed = false;
    bool settingsPanelExists = false; // the manager's settings page was built
    bool hasPlayerSelection = false;
    bool hasChat = false;
    bool hidden = false; // the server mode is "hidden"
    // The own user's record at the table; the fields below mean nothing without it.
    bool hasOwnUser = false;
    bool ownChatOn = true;
    bool ownInvisible = false;
    bool ownViewerOnly = false;
    bool ownHasSeat = false; // a seat of the game carries the own user id
    bool selectedAsPlayer = false;
    int ownGender = 0;          // the gender form of the own texts
    std::int64_t bet = 0;       // "i__"."bet", 0 without it
    std::string serverModeName; // the server mode's text

    // The manager's settings page is still open.
    bool settingsPageOpen() const { return settingsPanelExists && !settingsConfirmed; }
    bool beforeOrAfterGame() const { return !started || stopped; }
    bool startedOrStopped() const { return started || stopped; }
    bool ownChatAllowed() const { return !hasOwnUser || ownChatOn; }
    bool chatAvailable() const { return hasChat && ownChatAllowed(); }
};

TablePage NextTablePage(TablePage from, const TableFacts& facts);
TablePage PriorTablePage(TablePage from, const TableFacts& facts);

// Which tabs the window shows on a page, and which tab is current.
struct TableTabs {
    bool gameVisible = true;
    bool prepareVisible = true;
    bool configShown = false; // the prepare tab holds the settings, not the player selection
};
TableTabs TabsForPage(TablePage page, const TableFacts& facts, const TableTabs& before);

// The language as the table's texts need it: a key's text in a gender form,
// and a key's number form.
struct TableTexts {
    std::function<std::string(std::string_view key, int form)> text;
    std::function<std::string(std::string_view key, std::int64_t number)> number;
};

// The language key spoken when a page is shown.
std::string_view PageAnnouncementKey(TablePage page, const TableFacts& facts);

// The window caption: the title, " — [", the table's status, "]", and on
// every page but the settings the bet.
std::string TableCaption(const std::string& title, TablePage page, const TableFacts& facts, const TableTexts& texts);

} // namespace qv
