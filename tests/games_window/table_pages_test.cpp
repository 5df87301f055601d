// The page a table moves to, and the caption that tells the table's status.
#include "games/window/table_pages.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using P = TablePage;

// Starts from default facts with the own user present, then applies each edit in order; a case
// without an own user uses a plain TableFacts{}.
TableFacts facts(std::initializer_list<void (*)(TableFacts&)> edits = {})
{
    TableFacts f;
    f.hasOwnUser = true;
    for (auto edit : edits)
        edit(f);
    return f;
}

// One row: the page the table is on, its facts, and the pages NextTablePage and PriorTablePage
// must give.
struct PageCase {
    const char* name;
    TablePage from;
    TableFacts facts;
    TablePage next;
    TablePage prior;
};

TEST(TablePages, NextAndPriorFollowTheTableState)
{
    const auto manager = [](TableFacts& f) { f.isManager = true; };
    const auto chat = [](TableFacts& f) { f.hasChat = true; };
    const auto chatOff = [](TableFacts& f) { f.ownChatOn = false; };
    const auto selection = [](TableFacts& f) { f.hasPlayerSelection = true; };
    const auto confirmed = [](TableFacts& f) { f.settingsConfirmed = true; };
    const auto settingsOpen = [](TableFacts& f) { f.settingsPanelExists = true; };
    const auto started = [](TableFacts& f) { f.started = true; };
    // A stopped game is also a started one, so this edit sets both.
    const auto stopped = [](TableFacts& f) { f.started = true, f.stopped = true; };
    // Chat being off keeps the table where it is, as both Config cases and the game case show; a
    // stopped game's prior page is Prepare where a running one's is Chat.
    const PageCase cases[] = {
        {"settings page open, chat on", P::Config, facts({manager, chat, settingsOpen, selection}), P::Chat, P::Chat},
        {"settings page, chat off", P::Config, facts({manager, chat, chatOff, settingsOpen, selection}), P::Config,
         P::Config},
        {"chat back to the open settings", P::Chat, facts({manager, chat, settingsOpen, selection}), P::Config,
         P::Config},
        {"manager before a game", P::Chat, facts({manager, chat, selection, confirmed}), P::Prepare, P::Prepare},
        {"prepare to chat", P::Prepare, facts({manager, chat, selection, confirmed}), P::Chat, P::Chat},
        {"game in progress from prepare", P::Prepare, facts({manager, chat, selection, confirmed, started}), P::Game,
         P::Chat},
        {"game in progress from the game", P::Game, facts({chat, selection, confirmed, started}), P::Chat, P::Chat},
        {"game over from the game", P::Game, facts({chat, selection, confirmed, stopped}), P::Chat, P::Prepare},
        {"viewer's chat during a game", P::Chat, facts({chat, confirmed, started}), P::Game, P::Game},
        {"own chat off stays in the game", P::Game, facts({chat, chatOff, confirmed, started}), P::Game, P::Game},
        {"no chat yet, no own user", P::Game, TableFacts{}, P::Game, P::Chat},
        {"chat without selection before the game", P::Chat, facts({chat, confirmed}), P::Game, P::Chat},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NextTablePage(c.from, c.facts), c.next);
        EXPECT_EQ(PriorTablePage(c.from, c.facts), c.prior);
    }
}

TEST(TablePages, PageNumbersFromOutsideAreChecked)
{
    TablePage page = P::Chat;
    // Number 1 maps to Prepare; 4 and -1 are refused and leave the page as it was.
    EXPECT_TRUE(TablePageFromNumber(1, page));
    EXPECT_EQ(page, P::Prepare);
    EXPECT_FALSE(TablePageFromNumber(4, page));
    EXPECT_FALSE(TablePageFromNumber(-1, page));
    EXPECT_EQ(page, P::Prepare);
}

TEST(TablePages, TabsShownWithEachPage)
{
    TableFacts f;
    f.isManager = true;
    // Each call gets the tabs from the previous call, so the steps below run as one walk through
    // the pages.
    TableTabs tabs = TabsForPage(P::Config, f, {});
    EXPECT_TRUE(tabs.configShown && tabs.prepareVisible);
    EXPECT_FALSE(tabs.gameVisible);
    tabs = TabsForPage(P::Prepare, f, tabs);
    EXPECT_TRUE(tabs.gameVisible && tabs.prepareVisible);
    EXPECT_FALSE(tabs.configShown);
    f.started = true;
    tabs = TabsForPage(P::Game, f, tabs);
    EXPECT_FALSE(tabs.prepareVisible);
    f.isManager = false, f.started = false;
    tabs = TabsForPage(P::Chat, f, tabs);
    // A non-manager whose settings are not confirmed gets no game tab even back on the chat page.
    EXPECT_FALSE(tabs.gameVisible) << "the game tab waits for settled settings";
    EXPECT_TRUE(tabs.prepareVisible);
}

TableTexts fakeTexts()
{
    // The status word is lower-cased in the caption, so "ÜBER" checks that non-ASCII letters are
    // lowered too; other keys come back in angle brackets.
    return {[](std::string_view key, int form) {
                if (key == "_app_player")
                    return std::string(form == 1 ? "Spielerin" : "Player");
                if (key == "_app_game_over")
                    return std::string("ÜBER");
                return "<" + std::string(key) + ">";
            },
            [](std::string_view key, std::int64_t n) { return std::string(key) + "#" + std::to_string(n); }};
}

TEST(TablePages, CaptionTellsTheStatusOfTheTable)
{
    // Every case starts from this confirmed viewer, online by default unless a case turns that
    // off.
    TableFacts viewer;
    viewer.hasOwnUser = true;
    viewer.settingsConfirmed = true;
    viewer.serverModeName = "Waiting";
    struct {
        const char* name;
        void (*edit)(TableFacts&);
        TablePage page;
        const char* caption;
    } cases[] = {
        {"viewer", [](TableFacts&) {}, P::Chat, "Poker \u2014 [<_app_viewer>]"},
        {"selected as player, own gender", [](TableFacts& f) { f.selectedAsPlayer = true, f.ownGender = 1; }, P::Chat,
         "Poker \u2014 [spielerin]"},
        {"viewer only", [](TableFacts& f) { f.ownViewerOnly = true; }, P::Chat, "Poker \u2014 [<_app_viewer_only>]"},
        {"invisible", [](TableFacts& f) { f.ownInvisible = true; }, P::Chat,
         "Poker \u2014 [<_app_userstatus_invisible>]"},
        {"manager sees the mode", [](TableFacts& f) { f.isManager = true; }, P::Game, "Poker \u2014 [waiting]"},
        {"player of a started game", [](TableFacts& f) { f.started = true, f.ownHasSeat = true; }, P::Game,
         "Poker \u2014 [waiting]"},
        {"game over in lower case", [](TableFacts& f) { f.stopped = true; }, P::Game, "Poker \u2014 [über]"},
        {"not settled", [](TableFacts& f) { f.settingsConfirmed = false; }, P::Chat,
         "Poker \u2014 [<_app_server_status_prepare>]"},
        {"offline", [](TableFacts& f) { f.online = false; }, P::Chat, "Poker \u2014 [<_app_server_status_offline>]"},
        {"compiling", [](TableFacts& f) { f.compiling = true, f.online = false; }, P::Chat,
         "Poker \u2014 [<_app_server_status_new>]"},
        {"bet", [](TableFacts& f) { f.bet = 100; }, P::Chat, "Poker \u2014 [<_app_viewer>] \u2014 _app_runits_of#100"},
        {"no bet on the settings page", [](TableFacts& f) { f.bet = 100; }, P::Config, "Poker \u2014 [<_app_viewer>]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case edits its own copy, so no edit reaches the next case.
        TableFacts f = viewer;
        c.edit(f);
        EXPECT_EQ(TableCaption("Poker", c.page, f, fakeTexts()), c.caption);
    }
}

TEST(TablePages, ShownPageIsAnnounced)
{
    TableFacts f;
    // The settings page announces "_app_prepare", while the prepare page announces the waiting
    // status, or the hidden one when the table is hidden.
    EXPECT_EQ(PageAnnouncementKey(P::Config, f), "_app_prepare");
    EXPECT_EQ(PageAnnouncementKey(P::Prepare, f), "_app_server_status_waiting");
    f.hidden = true;
    EXPECT_EQ(PageAnnouncementKey(P::Prepare, f), "_app_server_status_hidden");
    EXPECT_EQ(PageAnnouncementKey(P::Game, f), "_app_game");
    EXPECT_EQ(PageAnnouncementKey(P::Chat, f), "_app_chat");
}

} // namespace
} // namespace qv
