// The table chat as one user sees it: messages in and out, private ones, the
// lines of users coming, going and changing, who hears what, the history's
// keys and menus.
#include "chat_world.h"

#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/crosscontrols_lists.h"
#include "scripthost/controls/crosscontrols_text.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace qv {
namespace {

using test::FakeChatTable;
using test::User;

// Before each test the own user and bob have joined, and table.heard is cleared, so each test sees
// only its own sounds and speech.
struct Chat : ::testing::Test {
    // The fake table records what is sent, heard, opened, queued as friends and which tabs are
    // shown. Its flags online, showing, started and manager steer the panel.
    FakeChatTable table;
    QWidget page;
    // Supplies message numbers: the number that counter.current() gives before a send is the first
    // parameter of the sent message.
    ChatCounter counter;
    std::unique_ptr<TChatPanel> chat;
    // A pointer into the fake voice, which the panel owns after setVoice; it lives as long as
    // chat.
    test::FakeChatVoice* voice = nullptr;
    TUserInfo bob = User(2, "bob", "Bob");
    TUserInfo carol = User(3, "carol", "Carol", g_female);

    void SetUp() override
    {
        // The panel is made first, then the voice is given, then the users join. These two joins
        // are the two opening lines that JoinsLeavesAndWhoHearsThem expects.
        chat = std::make_unique<TChatPanel>(table, &page, counter);
        auto v = std::make_unique<test::FakeChatVoice>();
        voice = v.get();
        chat->setVoice(std::move(v));
        chat->addUser(table.tableMe);
        chat->addUser(bob);
        table.heard.clear();
    }

    // Renders each entry through lineOf, oldest first: index 0 is the own join line.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < chat->entryCount(); ++i)
            out.push_back(chat->lineOf(chat->entry(i)));
        return out;
    }
    // Never empty here, because the fixture's two joins always leave at least two lines.
    std::string lastLine() const { return lines().back(); }
    void type(const std::string& text) { chat->messageEdit()->setText(text); }
    QTreeWidget& list() { return *chat->history()->list(); }
    // Rows are entry indices, so select(chat->entryCount() - 1) picks the newest entry.
    void select(int row) { chat->history()->setItemIndex(row); }
    // Sends the press straight to the history list, so its keys are tested without a shown or
    // focused window. text carries the typed character for letter keys.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QCoreApplication::sendEvent(&list(), &press);
    }
};

TEST_F(Chat, PublicMessagesComeInAndGoOut)
{
    chat->receiveTextMessage("bob", "", "hi all");
    EXPECT_EQ(lastLine(), "Bob: hi all");
    EXPECT_EQ(table.heard, (std::vector<std::string>{"sound message_in.ogg", "say Bob: hi all"}));

    table.heard.clear();
    // Read before sending, because the send takes this number for both the request and the new
    // line.
    const std::uint32_t next = counter.current();
    // The outer spaces are sent and shown unchanged; only text that is all blank is refused.
    type("  hello bob ");
    EXPECT_TRUE(chat->sendButton()->enabled());
    chat->sendToAll();
    ASSERT_EQ(table.sent.size(), 1u);
    EXPECT_EQ(table.sent[0].action, "msgtxt");
    EXPECT_EQ(table.sent[0].params,
              (std::vector<std::string>{std::to_string(next), "Alice", "*", "*", "1700000000", "  hello bob "}));
    EXPECT_EQ(chat->entry(chat->entryCount() - 1).number, next) << "the line takes the number that was sent";
    EXPECT_EQ(lastLine(), "Alice:   hello bob ");
    EXPECT_EQ(table.heard.front(), "sound message_out.ogg");
    EXPECT_EQ(chat->messageEdit()->text(), "");
    EXPECT_FALSE(chat->sendButton()->enabled()) << "nothing to send";
}

TEST_F(Chat, TextsThatCannotLeaveStayAndLineBreaksNeverSplitTheRequest)
{
    type("   ");
    chat->sendToAll();
    EXPECT_TRUE(table.sent.empty());

    // Offline the send fails, and the text stays in the edit.
    table.online = false;
    type("kept");
    chat->sendToAll();
    EXPECT_EQ(chat->messageEdit()->text(), "kept") << "what could not be sent is not lost";
    EXPECT_TRUE(table.sent.empty());

    table.online = true;
    // Each of \r and \n becomes one space, so "\r\n" turns into two spaces and the request stays
    // one value.
    type("one\r\ntwo\nthree");
    chat->sendToAll();
    ASSERT_EQ(table.sent.size(), 1u);
    EXPECT_EQ(table.sent[0].params.back(), "one  two three");
    EXPECT_EQ(lastLine(), "Alice: one  two three");
}

TEST_F(Chat, PrivateMessagesNameTheirRecipient)
{
    // The sender "Bob" is accepted here as "bob" is elsewhere, and the recipient "alice" is shown
    // as the own nickname.
    chat->receiveTextMessage("Bob", "alice", "hi");
    EXPECT_EQ(lastLine(), "Bob privately for Alice: hi");

    chat->addUser(carol);
    type("psst");
    // The menu holds send to all, then one item per other user, in the order they joined.
    QMenu* menu = chat->sendMenu();
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3) << "send to all, Bob, Carol";
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(Qt::Key_Return));
    EXPECT_TRUE(items[2]->text().endsWith(" privately for Carol"))
        << items[2]->text().toStdString() << ": the item says what choosing it does";
    EXPECT_EQ(items[2]->objectName(), "Carol~tablegame_chat_message_send_menu_3_tgam_chess_3");
    items[2]->trigger();
    ASSERT_EQ(table.sent.size(), 1u);
    EXPECT_EQ(table.sent[0].params[2], "Carol");
    // A private message fills params[2] with the recipient's nickname and params[3] with
    // "id#account".
    EXPECT_EQ(table.sent[0].params[3], "3#carol");
    EXPECT_EQ(lastLine(), "Alice privately for Carol: psst");
}

TEST_F(Chat, APrivateRecipientIsTheUserChosenEvenWhenTheListChanged)
{
    // The action is taken before bob is removed; triggering it still reaches carol, so the item
    // keeps its user and not its position.
    chat->addUser(carol);
    type("for carol only");
    QMenu* menu = chat->sendMenu();
    QAction* toCarol = menu->actions().back();
    // Bob leaves before the choice: the items below him would move up.
    chat->removeUser(bob);
    toCarol->trigger();
    ASSERT_EQ(table.sent.size(), 1u);
    EXPECT_EQ(table.sent[0].params[3], "3#carol");

    // A recipient who left by the time of the choice gets nothing.
    type("late");
    // The menu is rebuilt and carol is removed before the trigger: nothing is sent, and the draft
    // stays.
    toCarol = chat->sendMenu()->actions().back();
    chat->removeUser(carol);
    toCarol->trigger();
    EXPECT_EQ(table.sent.size(), 1u);
    EXPECT_EQ(chat->messageEdit()->text(), "late");
}

TEST_F(Chat, TheVoiceButtonsMenuStartsAPrivateRecording)
{
    chat->addUser(carol);
    // Index 1 is carol's item; bob is removed before it is triggered, and the recording still goes
    // to carol.
    QMenu* menu = chat->voiceMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    QAction* toCarol = menu->actions()[1];
    chat->removeUser(bob);
    toCarol->trigger();
    EXPECT_EQ(voice->calls, std::vector<std::string>{"record carol"});
}

TEST_F(Chat, MessagesFromStrangersOrInvisibleUsersAreDropped)
{
    // A copy of bob made invisible; after this change his messages are dropped like those from
    // names the chat doesn't know.
    TUserInfo hidden = bob;
    hidden.SetInvisibleSilent(true);
    chat->userChanged(hidden);
    const int before = chat->entryCount();
    chat->receiveTextMessage("mallory", "", "who am I");
    // A voice message from an unknown name never reaches the voice fake.
    chat->receiveVoiceMessage("nobody", "", "https://x/v.ogg");
    chat->receiveTextMessage("bob", "", "boo");
    EXPECT_EQ(chat->entryCount(), before);
    EXPECT_TRUE(voice->calls.empty());
}

TEST_F(Chat, JoinsLeavesAndWhoHearsThem)
{
    // Bob's line carries a bracketed tag after his nickname, while the own line has none.
    EXPECT_EQ(lines(), (std::vector<std::string>{"You joined the table\xE2\x80\xA6", "Bob [en] joined the table"}));
    chat->addUser(bob);
    EXPECT_EQ(chat->entryCount(), 2) << "a repeated join adds nothing";

    TUserInfo dana = User(4, "dana", "Dana", g_female);
    dana.SetViewerOnly(true);
    dana.SetChatEnabled(false);
    // With the own role set to moderator, Dana's join line shows a longer bracket and her
    // viewer-only state.
    table.me.Role = ROLE_MODER;
    chat->addUser(dana);
    EXPECT_EQ(lines()[2], "Dana [en/win64R] joined the table (viewer only)\xE2\x80\xA6");
    EXPECT_EQ(lines()[3], "Dana turned her chat off\xE2\x80\xA6");
    // The connect sound plays once, then both lines are spoken.
    EXPECT_EQ(table.heard,
              (std::vector<std::string>{"sound user_connected.ogg", "say " + lines()[2], "say " + lines()[3]}))
        << "the chat-off line of a join has no sound";

    table.heard.clear();
    chat->removeUser(dana);
    EXPECT_EQ(lastLine(), "Dana left the table\xE2\x80\xA6");
    EXPECT_EQ(table.heard.front(), "sound user_disconnected.ogg");

    table.heard.clear();
    // With the window not showing, a message is added but nothing is heard.
    table.showing = false;
    chat->receiveTextMessage("bob", "", "anyone?");
    EXPECT_TRUE(table.heard.empty()) << "a closed window says nothing";
}

TEST_F(Chat, WithTheOwnChatOffOnlyTheManagerHearsTheTableBeforeTheGame)
{
    // Turning the own chat off adds its line, disables the edit, stops the voice and switches no
    // tab.
    TUserInfo me = table.tableMe;
    me.SetChatEnabled(false);
    chat->userChanged(me);
    EXPECT_EQ(lastLine(), "You turned your chat off\xE2\x80\xA6");
    EXPECT_FALSE(chat->messageEdit()->enabled());
    EXPECT_EQ(voice->calls, std::vector<std::string>{"stop"});
    EXPECT_EQ(table.tabs, std::vector<TablePage>{}) << "no page to go to for a plain user before the settings";

    table.heard.clear();
    // Once the game has started, lines are added but not heard.
    table.started = true;
    chat->receiveTextMessage("bob", "", "psst");
    EXPECT_EQ(lastLine(), "Bob: psst");
    EXPECT_TRUE(table.heard.empty()) << "added silently";

    table.started = false;
    // Before the game, a manager hears joins even with the own chat off.
    table.manager = true;
    chat->addUser(carol);
    EXPECT_EQ(table.heard.front(), "sound user_connected.ogg");

    // Back on, the chat opens on the line, which is read there and not also here.
    table.heard.clear();
    // Turning the chat back on switches to the Chat page and plays only the chat-on sound; the
    // line is not spoken.
    me.SetChatEnabled(true);
    chat->userChanged(me);
    EXPECT_EQ(table.tabs, std::vector<TablePage>{TablePage::Chat});
    EXPECT_TRUE(chat->messageEdit()->enabled());
    EXPECT_EQ(lastLine(), "You turned your chat on\xE2\x80\xA6");
    EXPECT_EQ(table.heard, std::vector<std::string>{"sound chat_on.ogg"});
}

TEST_F(Chat, TheFirstManagerIsTakenSilentlyAndLaterOnesAreAnnounced)
{
    // The first manager adds no line. Setting the same manager again, or an id the chat doesn't
    // know, adds nothing either.
    chat->setManager(1);
    const int before = chat->entryCount();
    chat->setManager(1);
    chat->setManager(99); // nobody the chat knows
    EXPECT_EQ(chat->entryCount(), before);
    // A new manager other than oneself is spoken without a sound; the manager sound plays only
    // when the own user becomes manager.
    chat->setManager(2);
    EXPECT_EQ(lastLine(), "Bob controls the gaming table\xE2\x80\xA6");
    EXPECT_EQ(table.heard, std::vector<std::string>{"say " + lastLine()})
        << "the manager sound is the new manager's own";
    table.heard.clear();
    chat->setManager(1);
    EXPECT_EQ(lastLine(), "You control the gaming table\xE2\x80\xA6");
    EXPECT_EQ(table.heard.front(), "sound manager.ogg");
    // The older manager line is replaced, so the count grows by one only.
    EXPECT_EQ(chat->entryCount(), before + 1) << "one manager line remains";
}

TEST_F(Chat, OneLinePerUserAndFamilyRemains)
{
    // Four changes to bob. Each family keeps only its newest line: away and back replace his join
    // line, and the last viewer-only line replaces the earlier one.
    TUserInfo b = bob;
    b.SetAway(true);
    chat->userChanged(b);
    b.SetViewerOnly(true);
    chat->userChanged(b);
    b.SetViewerOnly(false);
    chat->userChanged(b);
    b.SetAway(false);
    chat->userChanged(b);
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"You joined the table\xE2\x80\xA6", "Bob is no longer viewer only\xE2\x80\xA6",
                                        "Bob [en] is back\xE2\x80\xA6"}));
}

TEST_F(Chat, InvisibilityReadsAsLeavingForOthersAndIsSilentForOneself)
{
    TUserInfo b = bob;
    b.SetInvisibleSilent(true);
    // To others, invisibility reads as leaving and visibility again as joining; both older lines
    // are removed, so two entries remain.
    chat->userChanged(b);
    EXPECT_EQ(lastLine(), "Bob left the table\xE2\x80\xA6");
    b.SetInvisibleSilent(false);
    chat->userChanged(b);
    EXPECT_EQ(lastLine(), "Bob [en] joined the table");
    EXPECT_EQ(chat->entryCount(), 2) << "the older join and leave lines went";

    // The own cap only while the program wears it.
    TUserInfo me = table.tableMe;
    // The own cap takes effect only once table.me is invisible too; until then the own copy stays
    // visible.
    me.SetInvisibleSilent(true);
    chat->userChanged(me);
    EXPECT_FALSE(chat->ownCopy()->Invisible());
    table.me.SetInvisibleSilent(true);
    table.heard.clear();
    chat->userChanged(me);
    EXPECT_EQ(lastLine(), "You put on your invisibility cap\xE2\x80\xA6");
    EXPECT_TRUE(table.heard.empty());
    EXPECT_FALSE(chat->messageEdit()->enabled());
}

TEST(ChatOpening, AnOwnUserUnderTheCapCannotWriteFromTheStart)
{
    FakeChatTable table;
    QWidget page;
    ChatCounter counter;
    table.me.SetInvisibleSilent(true);
    table.tableMe.SetInvisibleSilent(true);
    // Built while the own user is already under the cap, the join adds the cap line at once, and
    // the edit starts disabled.
    TChatPanel chat(table, &page, counter);
    chat.addUser(table.tableMe);
    ASSERT_EQ(chat.entryCount(), 2);
    EXPECT_EQ(chat.lineOf(chat.entry(1)), "You put on your invisibility cap\xE2\x80\xA6");
    EXPECT_FALSE(chat.messageEdit()->enabled());
    EXPECT_TRUE(table.heard.empty()) << "lines about oneself joining are silent";
}

TEST_F(Chat, TheHistorysKeysActOnTheSelectedEntry)
{
    // Bob is a friend, so Delete on his entry queues "-bob" to remove him.
    table.friends.insert("bob");
    chat->receiveTextMessage("bob", "", "hi");
    // Row 2 is bob's message, after the own join line and bob's join line.
    select(2);
    // F11 toggles the own chat, which starts enabled, to off.
    key(Qt::Key_F11);
    EXPECT_FALSE(table.tableMe.ChatEnabled());
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(voice->calls.back(), "record");
    key(Qt::Key_Delete);
    EXPECT_EQ(table.friendQueue, std::vector<std::string>{"-bob"});

    select(0);
    key(Qt::Key_Delete);
    EXPECT_EQ(table.friendQueue.size(), 1u) << "no friend action on one's own line";

    // A letter typed in the history starts a message.
    table.tableMe.SetChatEnabled(true);
    chat->userChanged(table.tableMe);
    key(Qt::Key_H, Qt::NoModifier, "h");
    EXPECT_EQ(chat->messageEdit()->text(), "h");
    // Space is not passed on, so the edit still holds "h".
    key(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(chat->messageEdit()->text(), "h");
}

// A newcomer watches until he switches it off himself: the first time the
// history has the focus, the chat tells him how, after what the focus says.
TEST_F(Chat, AViewerIsToldOnceHowToPlay)
{
    const std::string hint = "say You are viewer only. Viewer only on or off: Shift+Return";
    // Waits twice the hint delay, so a delayed hint has fired before heard is checked.
    const auto focusHistory = [this] {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(&list(), &in);
        QTest::qWait(2 * TChatPanel::PlayHintDelayMs);
    };
    table.tableMe.SetViewerOnly(false);
    chat->userChanged(table.tableMe);
    table.heard.clear();
    focusHistory();
    EXPECT_TRUE(table.heard.empty()) << "a player needs no hint";

    table.tableMe.SetViewerOnly(true);
    chat->userChanged(table.tableMe);
    table.heard.clear();
    focusHistory();
    EXPECT_EQ(table.heard, std::vector<std::string>{hint});
    focusHistory();
    EXPECT_EQ(table.heard, std::vector<std::string>{hint}) << "once";
}

// The newest line is often the own viewer-only or chat line, whose menu offers
// Space or Return: the keys the user was told work there too, and the
// window's status bar key (F11 elsewhere) waits while the history has it.
TEST_F(Chat, TheOwnSwitchesKeysWorkOnTheirOwnLines)
{
    // The ASSERT inside the lambda ends only the lambda, not the test.
    const auto selectNewest = [this](ChatKind kind) {
        select(chat->entryCount() - 1);
        ASSERT_EQ(chat->entry(chat->entryCount() - 1).kind, kind);
    };
    // Switching viewer-only off and then on leaves the newest entry of kind ViewerOnlyOn.
    for (const bool viewer : {false, true}) {
        table.tableMe.SetViewerOnly(viewer);
        chat->userChanged(table.tableMe);
    }
    selectNewest(ChatKind::ViewerOnlyOn);
    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(table.tableMe.ViewerOnly());

    table.tableMe.SetChatEnabled(false);
    chat->userChanged(table.tableMe);
    selectNewest(ChatKind::ChatOff);
    // The history accepts the F11 override, so the window's F11 shortcut doesn't fire; the
    // following press then toggles the own chat back on.
    QKeyEvent asked(QEvent::ShortcutOverride, Qt::Key_F11, Qt::NoModifier);
    asked.ignore(); // as the toolkit sends it
    QCoreApplication::sendEvent(&list(), &asked);
    EXPECT_TRUE(asked.isAccepted());
    key(Qt::Key_F11);
    EXPECT_TRUE(table.tableMe.ChatEnabled());

    QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_F5, Qt::NoModifier);
    other.ignore();
    QCoreApplication::sendEvent(&list(), &other);
    EXPECT_FALSE(other.isAccepted()) << "keys the history does not use stay the window's";
}

TEST_F(Chat, AMenuOfAnEntryFollowsItsKind)
{
    // A received voice message is passed to the voice fake as announced.
    chat->receiveVoiceMessage("bob", "", "https://qv.test/v/1.ogg");
    EXPECT_EQ(voice->calls.back(), "received https://qv.test/v/1.ogg (announced)");
    select(chat->entryCount() - 1);
    QMenu* menu = chat->historyMenu();
    std::vector<std::string> items;
    // Each item is shown as the object name before '~' plus its shortcut, which is empty for
    // add-to-friend.
    for (QAction* a : menu->actions())
        items.push_back(a->objectName().section('~', 0, 0).toStdString() + " "
                        + a->shortcut().toString().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"_app_message_play Space", "_app_setunset_viewer_only Shift+Return",
                                               "_app_chat_onoff F11", "_app_cap_invisible_on_off Ctrl+I",
                                               "_app_add_to_friend ", "_app_table_game_hide_show Shift+Esc",
                                               "_app_voice Ctrl+Return"}));
    key(Qt::Key_Space);
    EXPECT_EQ(voice->calls.back(), "play https://qv.test/v/1.ogg");
    // Index 4 is add-to-friend; bob is not yet a friend here, so "+bob" is queued.
    menu->actions()[4]->trigger();
    EXPECT_EQ(table.friendQueue, std::vector<std::string>{"+bob"});

    // A chat line toggles the chat with Enter; nothing is done without a selection.
    list().clearSelection();
    list().setCurrentItem(nullptr);
    key(Qt::Key_Return);
    EXPECT_TRUE(table.tableMe.ChatEnabled());

    // Without a selection the own switches still answer their keys and the menu
    // offers them (a newcomer must be able to stop being a viewer), but nothing
    // that needs a sender.
    const bool viewer = table.tableMe.ViewerOnly();
    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_NE(table.tableMe.ViewerOnly(), viewer);
    key(Qt::Key_F11);
    EXPECT_FALSE(table.tableMe.ChatEnabled());
    std::vector<std::string> bare;
    for (QAction* a : chat->historyMenu()->actions())
        bare.push_back(a->objectName().section('~', 0, 0).toStdString());
    EXPECT_EQ(bare, (std::vector<std::string>{"_app_setunset_viewer_only", "_app_chat_onoff",
                                              "_app_cap_invisible_on_off", "_app_table_game_hide_show", "_app_voice"}));
    // Space with no entry plays nothing: the last voice call is still the earlier play.
    key(Qt::Key_Space);
    EXPECT_EQ(voice->calls.back(), "play https://qv.test/v/1.ogg") << "no entry, nothing played";
    EXPECT_EQ(table.friendQueue, std::vector<std::string>{"+bob"});
}

TEST_F(Chat, AProfileAddressCarriesTheNameAsOneValue)
{
    // The account holds &, a space and #, which the profile address must percent-encode as one u
    // value.
    TUserInfo odd = User(5, "a&b c#d", "Odd");
    table.friends.insert("a&b c#d");
    chat->addUser(odd);
    select(chat->entryCount() - 1);
    QMenu* menu = chat->historyMenu();
    // Triggers every show-on-site action; exactly one address is opened, followed by the request
    // sound.
    for (QAction* a : menu->actions())
        if (a->objectName().startsWith("_app_show_on_site"))
            a->trigger();
    EXPECT_EQ(table.opened, std::vector<std::string>{"https://qv.test/index.php?link1=timeline&u=a%26b%20c%23d"});
    EXPECT_EQ(table.heard.back(), "sound request.ogg");
}

TEST_F(Chat, OfflineTheInputsRestAndTheRecordingStops)
{
    // The draft survives going offline and back online unchanged.
    type("draft");
    chat->setOffline(true);
    EXPECT_EQ(voice->calls, std::vector<std::string>{"stop"});
    EXPECT_TRUE(chat->messageEdit()->readOnly());
    EXPECT_FALSE(chat->sendButton()->enabled());
    EXPECT_FALSE(chat->voiceButton()->enabled());
    chat->setOffline(false);
    EXPECT_TRUE(chat->sendButton()->enabled());
    EXPECT_EQ(chat->messageEdit()->text(), "draft");
}

} // namespace
} // namespace qv
