/*
 * Decides page moves, visible tabs, the spoken page key and the caption only from a TableFacts
 * snapshot and language callbacks. The next and prior rules share helpers for the settings and
 * player pages, and the caption's status takes the first matching case in a fixed order.
 */
#include "games/window/table_pages.h"

#include <QString>

namespace qv {

namespace {

// Language texts are UTF-8; their lower case is Qt's, not ASCII's.
std::string lowerText(const std::string& text)
{
    return QString::fromStdString(text).toLower().toStdString();
}

// The way back from the settings and the player selection, as both share it.
TablePage priorFromSettings(TablePage from, const TableFacts& f)
{
    // Chat comes first when the own user may chat; then the game, once it has started or stopped;
    // else the page stays.
    if (f.ownChatAllowed())
        return TablePage::Chat;
    if (f.startedOrStopped())
        return TablePage::Game;
    return from;
}

// Forwards from the settings and from the game, as both share it.
TablePage nextFromSettings(TablePage from, const TableFacts& f)
{
    if (f.chatAvailable())
        return TablePage::Chat;
    // Example: no chat, a player selection, confirmed settings and a game not yet started give
    // Prepare.
    if (f.hasPlayerSelection && f.settingsConfirmed && f.beforeOrAfterGame())
        return TablePage::Prepare;
    return from;
}

std::string tableStatus(const TableFacts& f, const TableTexts& texts)
{
    if (f.compiling)
        return texts.text("_app_server_status_new", 0);
    if (!f.online)
        return texts.text("_app_server_status_offline", 0);
    if (f.stopped)
        return lowerText(texts.text("_app_game_over", 0));
    if (!f.settingsConfirmed)
        return texts.text("_app_server_status_prepare", 0);
    // The manager, a seated player in a started game, and a table without an own user all show the
    // server mode's name.
    if (f.isManager || (f.started && f.ownHasSeat) || !f.hasOwnUser)
        return lowerText(f.serverModeName);
    if (f.ownInvisible)
        return texts.text("_app_userstatus_invisible", 0);
    if (f.selectedAsPlayer)
        return lowerText(texts.text("_app_player", f.ownGender));
    return lowerText(texts.text(f.ownViewerOnly ? "_app_viewer_only" : "_app_viewer", f.ownGender));
}

} // namespace

bool TablePageFromNumber(std::int64_t number, TablePage& page)
{
    // Only 0 to 3 map to a page; anything else leaves `page` unchanged and returns false.
    if (number < 0 || number > 3)
        return false;
    page = static_cast<TablePage>(number);
    return true;
}

TablePage NextTablePage(TablePage from, const TableFacts& f)
{
    switch (from) {
    case TablePage::Config:
    case TablePage::Game:
        return nextFromSettings(from, f);
    case TablePage::Prepare:
        if (f.startedOrStopped())
            return TablePage::Game;
        return f.chatAvailable() ? TablePage::Chat : from;
    case TablePage::Chat:
        // From the chat, an open settings page comes first, then the player selection before or
        // after a game, else the game.
        if (f.settingsPageOpen())
            return TablePage::Config;
        if (f.hasPlayerSelection && f.beforeOrAfterGame())
            return TablePage::Prepare;
        return TablePage::Game;
    }
    return from;
}

TablePage PriorTablePage(TablePage from, const TableFacts& f)
{
    switch (from) {
    case TablePage::Config:
    case TablePage::Prepare:
        return priorFromSettings(from, f);
    case TablePage::Game:
        if (f.settingsPageOpen())
            return TablePage::Config;
        if (f.hasPlayerSelection && f.beforeOrAfterGame())
            return TablePage::Prepare;
        // Example: no open settings, no player selection and the own chat switched off keep the
        // page on Game.
        return f.ownChatAllowed() ? TablePage::Chat : from;
    case TablePage::Chat:
        if (f.settingsPageOpen())
            return TablePage::Config;
        if (f.startedOrStopped())
            return TablePage::Game;
        return f.hasPlayerSelection ? TablePage::Prepare : from;
    }
    return from;
}

TableTabs TabsForPage(TablePage page, const TableFacts& f, const TableTabs& before)
{
    // Starts from the previous tabs, so the Game and Chat pages keep whether the prepare tab holds
    // the settings.
    TableTabs tabs = before;
    switch (page) {
    case TablePage::Config:
        tabs.configShown = true;
        tabs.prepareVisible = true;
        tabs.gameVisible = false;
        break;
    case TablePage::Prepare:
        tabs.configShown = false;
        tabs.prepareVisible = true;
        tabs.gameVisible = true;
        break;
    case TablePage::Game:
        tabs.gameVisible = true;
        // The prepare tab shows beside the game only for the manager before the start.
        tabs.prepareVisible = f.isManager && !f.started;
        break;
    case TablePage::Chat:
        tabs.gameVisible = f.settingsConfirmed;
        tabs.prepareVisible = !f.started;
        break;
    }
    return tabs;
}

std::string_view PageAnnouncementKey(TablePage page, const TableFacts& f)
{
    switch (page) {
    case TablePage::Config:
        return "_app_prepare";
    case TablePage::Prepare:
        return f.hidden ? "_app_server_status_hidden" : "_app_server_status_waiting";
    case TablePage::Game:
        return "_app_game";
    case TablePage::Chat:
        return "_app_chat";
    }
    return {};
}

std::string TableCaption(const std::string& title, TablePage page, const TableFacts& f, const TableTexts& texts)
{
    std::string caption = title + " \u2014 [" + tableStatus(f, texts) + "]";
    // Example: title T, status s and bet 5 on the game page give "T — [s] — " followed by the
    // number form of 5 for "_app_runits_of"; a bet of 0 or less, or the settings page, adds
    // nothing.
    if (page != TablePage::Config && f.bet > 0)
        caption += " \u2014 " + texts.number("_app_runits_of", f.bet);
    return caption;
}

} // namespace qv
