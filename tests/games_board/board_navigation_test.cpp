// The board by keyboard and pointer: what a player hears on every move, what
// a screen reader is told, and when a press becomes a click in special mode.
#include "board_world.h"

#include <QAccessibleInterface>
#include <QLineEdit>

namespace qv::test {
namespace {

using Texts = std::vector<std::string>;
const Texts Cards{"One", "Two", "Queen", "King", "Five", "Six", "Seven", "Eight"};

struct BoardKeys : BoardWorld {
    TBoardRegion *top = nullptr, *hand = nullptr;
    void SetUp() override
    {
        BoardWorld::SetUp();
        env->texts["top"] = "Top";
        env->texts["hand"] = "Hand";
        top = row("top", 0, {"A", "B"});
        hand = row("hand", 50, Cards);
        hand->setDefault(hand->item(2));
        board->Refresh();
    }
};

TEST_F(BoardKeys, ArrowsMoveBetweenRegionsAndItemsAndSayWhereTheyLand)
{
    struct Step {
        Qt::Key key;
        Texts heard;
    };
    const std::vector<Step> steps{
        {Qt::Key_Down, {"Top"}},
        // Entering a region lands on its default item, with its position.
        {Qt::Key_Down, {"Hand", "Queen 3 out of 8"}},
        {Qt::Key_Right, {"King"}},
        {Qt::Key_End, {"Eight"}},
        // At the end: a beep, and the same item again with its position.
        {Qt::Key_Right, {"<beep>", "Eight 8 out of 8"}},
        {Qt::Key_Home, {"One"}},
        {Qt::Key_Left, {"<beep>", "One 1 out of 8"}},
        // Down on the last region beeps and announces it again.
        {Qt::Key_Down, {"<beep>", "Hand", "Queen 3 out of 8"}},
        {Qt::Key_PageUp, {"Top"}},
        // No item focused yet: Left reaches the first item.
        {Qt::Key_Left, {"A"}},
        {Qt::Key_PageDown, {"Hand", "Queen 3 out of 8"}},
    };
    for (const Step& step : steps) {
        key(step.key);
        EXPECT_EQ(env->takeSpoken(), step.heard) << int(step.key);
    }
    EXPECT_EQ(board->regionAnnouncement(), "Hand");
    EXPECT_EQ(board->itemAnnouncement(), "Queen 3 out of 8");
}

TEST_F(BoardKeys, EnterClicksOnTheNextPumpCycleWithoutTheClickSound)
{
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(env->pending) << "Enter with Shift is the toolkit's";
    key(Qt::Key_Return);
    EXPECT_TRUE(clicks.empty()) << "the click waits for the request pump";
    env->runPostedClick();
    EXPECT_EQ(clicks, Texts{"Queen"});
    EXPECT_TRUE(env->sounds.empty());
}

// Return on an item still sliding to its place is made once it lands, while
// the user is still on it; an arrow pressed meanwhile drops it.
TEST_F(BoardKeys, EnterOnAMovingItemClicksItOnceItLands)
{
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    TBoardItem& queen = *hand->item(2);
    queen.place().moving = true;
    key(Qt::Key_Return);
    env->runPostedClick();
    EXPECT_TRUE(clicks.empty());
    board->Refresh();
    EXPECT_FALSE(env->pending) << "still moving";
    queen.place().moving = false;
    board->Refresh();
    env->runPostedClick();
    EXPECT_EQ(clicks, Texts{"Queen"});

    clicks.clear();
    queen.place().moving = true;
    key(Qt::Key_Return);
    env->runPostedClick();
    key(Qt::Key_Right);
    queen.place().moving = false;
    board->Refresh();
    EXPECT_FALSE(env->pending) << "the user moved on";
    EXPECT_TRUE(clicks.empty());
}

// A Return held for a landing item stands through a key that chooses
// nothing: a modifier alone (Ctrl to stop speech, the Shift of a Shift+Tab),
// Tab leaving the board, a screen reader's own key. A key that chooses drops it.
TEST_F(BoardKeys, AHeldReturnStandsUntilAKeyThatChooses)
{
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    TBoardItem& queen = *hand->item(2);
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool readerRuns;
        bool played;
    };
    const std::vector<Case> cases{
        {"Ctrl", Qt::Key_Control, Qt::NoModifier, false, true},
        {"Shift", Qt::Key_Shift, Qt::NoModifier, false, true},
        {"Alt", Qt::Key_Alt, Qt::NoModifier, false, true},
        {"Meta", Qt::Key_Meta, Qt::NoModifier, false, true},
        {"AltGr", Qt::Key_AltGr, Qt::NoModifier, false, true},
        {"Caps Lock", Qt::Key_CapsLock, Qt::NoModifier, false, true},
        {"the reader's where-am-I", Qt::Key_Enter, Qt::KeypadModifier, true, true},
        {"the reader's modifier", Qt::Key_Insert, Qt::KeypadModifier, true, true},
        {"Right", Qt::Key_Right, Qt::NoModifier, false, false},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, false, false},
        {"Space", Qt::Key_Space, Qt::NoModifier, false, false},
        {"a letter", Qt::Key_A, Qt::NoModifier, false, false},
        {"Ctrl+R", Qt::Key_R, Qt::ControlModifier, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        queen.setFocus();
        clicks.clear();
        queen.place().moving = true;
        key(Qt::Key_Return);
        env->runPostedClick();
        host.readerReads = c.readerRuns;
        // As the window system sends it (the test library has no text for every key).
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, c.key, c.modifiers);
            QApplication::sendEvent(board->native(), &event);
        }
        host.readerReads = false;
        env->runPostedClick(); // a click the key made itself
        clicks.clear();
        queen.place().moving = false;
        board->Refresh();
        env->runPostedClick();
        EXPECT_EQ(clicks, c.played ? Texts{"Queen"} : Texts{});
    }

    // Ctrl pressed while Return is still down: the Return was plain.
    queen.setFocus();
    clicks.clear();
    QTest::keyPress(board->native(), Qt::Key_Return);
    QTest::keyPress(board->native(), Qt::Key_Control, Qt::ControlModifier);
    QTest::keyRelease(board->native(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyRelease(board->native(), Qt::Key_Control);
    env->runPostedClick();
    EXPECT_EQ(clicks, Texts{"Queen"});
    // Shift+Return stays the toolkit's, whichever key comes up first.
    clicks.clear();
    QTest::keyPress(board->native(), Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyPress(board->native(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyRelease(board->native(), Qt::Key_Shift);
    QTest::keyRelease(board->native(), Qt::Key_Return);
    EXPECT_FALSE(env->pending);

    // Shift+Tab leaves the board; the Return made before it stands.
    queen.place().moving = true;
    key(Qt::Key_Return);
    env->runPostedClick();
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    queen.place().moving = false;
    board->Refresh();
    env->runPostedClick();
    EXPECT_EQ(clicks, Texts{"Queen"});
}

// A key a running screen reader takes for itself (Orca's where-am-I is the
// keypad's Enter) never clicks, even when it reaches the board; without a
// reader the keypad's Enter is Enter.
TEST_F(BoardKeys, TheKeypadEnterClicksOnlyWithoutAScreenReader)
{
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    env->takeSpoken();
    host.readerReads = true;
    key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(env->pending);
    EXPECT_TRUE(env->takeSpoken().empty());
    key(Qt::Key_Return);
    env->runPostedClick();
    EXPECT_EQ(clicks, Texts{"Queen"}) << "Return is the player's";
    host.readerReads = false;
    clicks.clear();
    key(Qt::Key_Enter, Qt::KeypadModifier);
    env->runPostedClick();
    EXPECT_EQ(clicks, Texts{"Queen"});
}

// Return with no item focused (a region a script focused, or none) plays
// nothing unheard: it lands where an arrow into the region would, and says it.
TEST_F(BoardKeys, ReturnWithNoItemFocusedLandsOnOneAndSaysIt)
{
    TBoardRegion* empty = board->add("empty", 0, 100, 50, 50, {}, {});
    board->Refresh();
    struct Case {
        const char* what;
        TBoardRegion* focused;
        TBoardRegion* defaultRegion;
        Texts heard;
    };
    const std::vector<Case> cases{
        {"its default item", hand, nullptr, {"Queen 3 out of 8"}},
        {"the first item without a default", top, nullptr, {"A 1 out of 2"}},
        {"no region: the default region", nullptr, hand, {"Hand", "Queen 3 out of 8"}},
        {"no region and no default: the first", nullptr, nullptr, {"Top", "A 1 out of 2"}},
        {"an empty region", empty, nullptr, {"empty", "<beep>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board->SetFocused(nullptr);
        board->setDefault(c.defaultRegion);
        board->SetFocused(c.focused);
        env->takeSpoken();
        key(Qt::Key_Return);
        EXPECT_FALSE(env->pending) << "nothing is played before it is heard";
        EXPECT_EQ(env->takeSpoken(), c.heard);
    }
    board->SetFocused(nullptr);
    board->SetFocused(hand);
    key(Qt::Key_Return);
    key(Qt::Key_Return);
    env->runPostedClick();
    EXPECT_EQ(clicks, Texts{"Queen"}) << "the second Return plays what the first said";
}

TEST_F(BoardKeys, AKeyUpWithoutItsKeyDownDoesNothing)
{
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(board->native(), &release);
    EXPECT_TRUE(env->takeSpoken().empty());
    EXPECT_EQ(board->focused(), nullptr);
}

TEST_F(BoardKeys, OutsideSpecialModeNothingIsSpokenButScreenReadersGetTheText)
{
    env->init["spec_mode"] = 0;
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_TRUE(env->takeSpoken().empty());
    EXPECT_EQ(board->itemAnnouncement(), "Queen 3 out of 8");
}

TEST_F(BoardKeys, ScriptFocusEventsChangeTheTextAndVetoItems)
{
    hand->onFocusItem = EventHandler([](EventArgs& args) {
        auto& speak = std::get<std::string>(args[1]);
        speak = "card " + speak;
    });
    hand->item(3)->OnCanFocus = EventHandler([](EventArgs& args) { args[1] = false; });
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Right);
    EXPECT_EQ(env->takeSpoken(), (Texts{"Top", "Hand", "card Queen 3 out of 8", "card Five"}));
}

TEST_F(BoardKeys, AnEmptyRegionIsAnnouncedAgainWithABeep)
{
    board->add("empty", 0, 100, 50, 50, {}, {});
    board->Refresh();
    key(Qt::Key_PageDown);
    env->takeSpoken();
    key(Qt::Key_Right);
    EXPECT_EQ(env->takeSpoken(), (Texts{"empty", "<beep>"}));
}

TEST_F(BoardKeys, TheFirstItemKeyEntersTheDefaultRegionElseTheFirstThatCanTakeTheFocus)
{
    struct Case {
        const char* what;
        Qt::Key key;
        bool topCanFocus;
        TBoardRegion* defaultRegion;
        Texts heard;
    };
    const std::vector<Case> cases{
        {"right without a default region", Qt::Key_Right, true, nullptr, {"Top", "A"}},
        {"left without a default region", Qt::Key_Left, true, nullptr, {"Top", "A"}},
        {"home without a default region", Qt::Key_Home, true, nullptr, {"Top", "A"}},
        {"end without a default region", Qt::Key_End, true, nullptr, {"Top", "B"}},
        {"a first region that cannot take the focus", Qt::Key_Right, false, nullptr, {"Hand", "One"}},
        {"the default region", Qt::Key_End, true, hand, {"Hand", "Eight"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        board->SetFocused(nullptr);
        top->canFocus = c.topCanFocus;
        board->setDefault(c.defaultRegion);
        key(c.key);
        EXPECT_EQ(env->takeSpoken(), c.heard);
    }
}

// --- Screen readers --------------------------------------------------------

TEST_F(BoardKeys, ScreenReadersSeeEveryRegionAndItemAsAnObjectOfItsOwn)
{
    std::vector<std::pair<QAccessible::Event, std::string>> accessibleEvents;
    std::vector<QAccessibleInterface*> focusedObjects;
    QObject::connect(board, &TBoard::accessibleEventSent, [&](QAccessible::Event type, const QString& name) {
        accessibleEvents.emplace_back(type, name.toStdString());
    });
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(board->native());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Canvas);
    // Named by its caption; without one, by the game it belongs to.
    env->texts["_app_board"] = "board";
    EXPECT_EQ(iface->text(QAccessible::Name), "board");
    env->title = "Four in a Row";
    EXPECT_EQ(iface->text(QAccessible::Name), "Four in a Row board");
    board->setCaption("Four in a Row");
    EXPECT_EQ(iface->text(QAccessible::Name), "Four in a Row");

    // The regions are lists, their items list items, each an object of its own.
    ASSERT_EQ(iface->childCount(), 2);
    QAccessibleInterface* handList = iface->child(1);
    ASSERT_NE(handList, nullptr);
    EXPECT_EQ(handList->role(), QAccessible::List);
    EXPECT_EQ(handList->text(QAccessible::Name), "Hand");
    EXPECT_EQ(handList->parent(), iface);
    EXPECT_EQ(iface->indexOfChild(handList), 1);
    ASSERT_EQ(handList->childCount(), 8);
    EXPECT_EQ(handList->child(3)->text(QAccessible::Name), "King");
    EXPECT_EQ(handList->child(3)->role(), QAccessible::ListItem);
    EXPECT_EQ(handList->child(3)->parent(), handList);
    EXPECT_EQ(handList->indexOfChild(handList->child(3)), 3);
    EXPECT_EQ(handList->child(3)->rect().size(), QSize(20, 20));
    EXPECT_EQ(iface->focusChild(), nullptr);

    // Every move gives the focus to the object it lands on, named as announced.
    const auto move = [&](Qt::Key k) {
        key(k);
        focusedObjects.push_back(iface->focusChild());
    };
    move(Qt::Key_Down);
    move(Qt::Key_Down);
    move(Qt::Key_Right);
    move(Qt::Key_Right);
    move(Qt::Key_Left);
    EXPECT_EQ(focusedObjects[0], iface->child(0));
    EXPECT_EQ(focusedObjects[1], handList->child(2));
    EXPECT_EQ(focusedObjects[2], handList->child(3));
    EXPECT_EQ(focusedObjects[3], handList->child(4));
    EXPECT_EQ(focusedObjects[4], handList->child(3));
    EXPECT_EQ(handList->child(2)->text(QAccessible::Name), "Queen");
    EXPECT_EQ(handList->child(3)->text(QAccessible::Name), "King");
    EXPECT_EQ(handList->focusChild(), handList->child(3));
    const auto focusEvents = [&] {
        std::vector<std::string> names;
        for (const auto& [type, name] : accessibleEvents)
            if (type == QAccessible::Focus)
                names.push_back(name);
        return names;
    };
    EXPECT_EQ(focusEvents(), (Texts{"Top", "Queen 3 out of 8", "King", "Five", "King"}));

    // Right on the last item announces it again. A reader reads neither a
    // focus on the object it is on nor its new name: the object is made anew.
    key(Qt::Key_End);
    const QAccessible::Id eight = QAccessible::uniqueId(iface->focusChild());
    key(Qt::Key_Right);
    ASSERT_NE(iface->focusChild(), nullptr);
    EXPECT_NE(QAccessible::uniqueId(iface->focusChild()), eight);
    EXPECT_EQ(QAccessible::accessibleInterface(eight), nullptr);
    EXPECT_EQ(handList->child(7), iface->focusChild());
    EXPECT_EQ(focusEvents().back(), "Eight 8 out of 8");

    // A deleted item's object goes with it.
    const QAccessible::Id five = QAccessible::uniqueId(handList->child(4));
    hand->Delete(4);
    QApplication::processEvents();
    EXPECT_EQ(QAccessible::accessibleInterface(five), nullptr);
    EXPECT_EQ(handList->childCount(), 7);
    board->Clear();
    EXPECT_EQ(iface->childCount(), 0);
    EXPECT_EQ(iface->focusChild(), nullptr);
}

TEST_F(BoardKeys, OutsideSpecialModeEachMoveIsSaidForTheOwnVoiceOnce)
{
    env->init["spec_mode"] = 0;
    const std::vector<std::pair<Qt::Key, Texts>> steps{
        {Qt::Key_Down, {"Top!"}},
        // The region cuts what an earlier move still says; its item follows it.
        {Qt::Key_Down, {"Hand!", "Queen 3 out of 8"}},
        {Qt::Key_Right, {"King!"}},
        {Qt::Key_Right, {"Five!"}},
        {Qt::Key_Left, {"King!"}},
        {Qt::Key_Home, {"One!"}},
        {Qt::Key_Left, {"One 1 out of 8!"}},
    };
    for (const auto& [k, heard] : steps) {
        key(k);
        EXPECT_EQ(std::exchange(env->echoed, {}), heard) << int(k);
    }
    EXPECT_EQ(env->takeSpoken(), (Texts{"<beep>"})) << "nothing is spoken as in special mode";

    // A move made while the board has no keyboard focus (a script's, before
    // the page shows) is not said; the focus coming to the board says where
    // it is, once.
    QLineEdit elsewhere(&host.window);
    elsewhere.show();
    elsewhere.setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(board->native()->hasFocus());
    top->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(env->echoed.empty());
    board->native()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(std::exchange(env->echoed, {}), (Texts{"Top!"}));
    hand->item(0)->setFocus();
    key(Qt::Key_Left);
    env->echoed.clear();

    // Coming back to the board says where its focus is, in either mode.
    for (int special : {0, 1}) {
        env->init["spec_mode"] = special;
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(board->native(), &in);
        QApplication::processEvents();
        EXPECT_EQ(std::exchange(env->echoed, {}), (Texts{"Hand!", "One 1 out of 8"})) << special;
    }
}

TEST_F(BoardKeys, ANewCaptionOfWhatHasTheFocusRenamesItOnceAndSpeaksNothing)
{
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    env->takeSpoken();
    std::vector<std::pair<QAccessible::Event, std::string>> events;
    QObject::connect(board, &TBoard::accessibleEventSent, [&](QAccessible::Event type, const QString& name) {
        events.emplace_back(type, name.toStdString());
    });
    using Heard = std::vector<std::pair<QAccessible::Event, std::string>>;
    const auto after = [&](const std::function<void()>& change) {
        events.clear();
        change();
        QApplication::processEvents();
        return events;
    };
    // The focused item keeps the position it was announced with.
    EXPECT_EQ(after([&] { hand->item(2)->setCaption("Queen of hearts"); }),
              (Heard{{QAccessible::NameChanged, "Queen of hearts 3 out of 8"}}));
    EXPECT_EQ(board->itemAnnouncement(), "Queen of hearts 3 out of 8");
    EXPECT_EQ(after([&] { hand->setCaption("My hand"); }), (Heard{{QAccessible::NameChanged, "My hand"}}));
    EXPECT_EQ(board->regionAnnouncement(), "My hand");
    // Nothing changes for screen readers when the caption stays or is not the focused one's.
    EXPECT_TRUE(after([&] { hand->item(2)->setCaption("Queen of hearts"); }).empty());
    EXPECT_TRUE(after([&] { hand->item(3)->setCaption("King of spades"); }).empty());
    EXPECT_TRUE(after([&] { top->setCaption("Pile"); }).empty());
    // A script's focus event that sets the caption again does not loop.
    hand->onFocusItem = EventHandler([this](EventArgs& args) {
        hand->item(2)->setCaption("again");
        args[1] = std::get<std::string>(args[1]) + "!";
    });
    EXPECT_EQ(after([&] { hand->item(2)->setCaption("Queen"); }),
              (Heard{{QAccessible::NameChanged, "Queen! 3 out of 8"}}));
    hand->onFocusItem = EventHandler{};
    EXPECT_TRUE(env->takeSpoken().empty()) << "a new caption is for screen readers, not spoken";

    // A move and a rename in one turn of the loop: the focus event carries the new name.
    EXPECT_EQ(after([&] {
                  QTest::keyClick(board->native(), Qt::Key_Right);
                  hand->item(3)->setCaption("Knight");
              }),
              (Heard{{QAccessible::NameChanged, "Knight"}, {QAccessible::Focus, "Knight"}}));
}

// --- Pointer and special mode ---------------------------------------------

struct Press {
    const char* what;
    bool specMode;
    int confirm; // "specmode_click": 0 second press, 1 long press
    int holdMs;  // between press and release
    int gapMs;   // before a second press; -1: one press only
    bool clicks;
};

void PrintTo(const Press& p, std::ostream* os)
{
    *os << p.what;
}

class SpecialModeClicks : public BoardKeys, public ::testing::WithParamInterface<Press> { };

TEST_P(SpecialModeClicks, PressesBecomeClicksOnlyWhenConfirmed)
{
    const Press& p = GetParam();
    env->init["spec_mode"] = p.specMode;
    env->init["specmode_click"] = p.confirm;
    const QPoint queen(2 * 30 + 10, 50 + 15);
    const auto pressAndRelease = [&] {
        QTest::mousePress(board->native(), Qt::LeftButton, {}, queen);
        host.clock.advance(p.holdMs);
        QTest::mouseRelease(board->native(), Qt::LeftButton, {}, queen);
        env->runPostedClick();
    };
    pressAndRelease();
    // The press announced the item (spoken in special mode), the region's
    // default item with its position.
    EXPECT_EQ(board->itemAnnouncement(), "Queen 3 out of 8");
    if (p.gapMs >= 0) {
        host.clock.advance(p.gapMs);
        pressAndRelease();
    }
    EXPECT_EQ(clicks, p.clicks ? Texts{"Queen"} : Texts{});
    EXPECT_EQ(env->sounds, p.clicks ? Texts{"click.ogg"} : Texts{}) << "a pointer click sounds";
}

INSTANTIATE_TEST_SUITE_P(Board, SpecialModeClicks,
                         ::testing::Values(Press{"off_one_press_clicks", false, 0, 50, -1, true},
                                           Press{"double_first_press_only_announces", true, 0, 50, -1, false},
                                           Press{"double_second_press_within_a_second", true, 0, 50, 400, true},
                                           Press{"double_second_press_too_late", true, 0, 50, 1500, false},
                                           Press{"long_press_held_long_enough", true, 1, 500, -1, true},
                                           Press{"long_press_too_short", true, 1, 300, -1, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(BoardKeys, ThePointerFocusesAndAnnouncesWhatIsUnderIt)
{
    const auto move = [this](QPoint at) {
        QMouseEvent event(QEvent::MouseMove, at, board->native()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(board->native(), &event);
    };
    EXPECT_TRUE(board->native()->hasMouseTracking());
    move(QPoint(30 + 10, 15));
    EXPECT_EQ(env->takeSpoken(), (Texts{"Top", "B"}));
    move(QPoint(390, 290));
    EXPECT_EQ(board->focused(), nullptr);

    // The pointer is the player's own act, also while the keyboard is elsewhere.
    QLineEdit elsewhere(&host.window);
    elsewhere.show();
    elsewhere.setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(board->native()->hasFocus());
    move(QPoint(10, 60));
    EXPECT_EQ(env->takeSpoken(), (Texts{"Hand", "One"}));
    move(QPoint(40, 60));
    EXPECT_EQ(env->takeSpoken(), (Texts{"Two"}));
    QApplication::processEvents();
    EXPECT_TRUE(env->takeSpoken().empty()) << "said once";
    EXPECT_TRUE(env->echoed.empty());
}

} // namespace
} // namespace qv::test
