// Regions and items: the number lists the service keeps them in step with,
// placement, deletion and the deferred click that may outlive its item.
#include "board_world.h"

#include "games/board/cardinal_list.h"

namespace qv::test {
namespace {

using Numbers = std::vector<std::uint32_t>;

TEST(CardinalLists, MalformedElementsAreSkippedNotFatal)
{
    struct Case {
        const char* text;
        const char* delim;
        Numbers numbers;
    };
    const std::vector<Case> cases{
        {"5|3|9", "|", {5, 3, 9}}, {" 5 | 3 ", "|", {5, 3}}, {"5|x|-1|4294967296|4294967295|", "|", {5, 4294967295u}},
        {"7,,8", ",", {7, 8}},     {"12", "", {12}},         {"1e3|0x10|+4", "|", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseCardinalList(c.text, c.delim), c.numbers) << c.text;
}

struct Items : BoardWorld {
    TBoardRegion* hand = nullptr;
    std::vector<std::string> deleted;
    void SetUp() override
    {
        BoardWorld::SetUp();
        hand = board->add("hand", 0, 0, 400, 40, {}, {});
        hand->OnDeleteItem = EventHandler([this](EventArgs& args) {
            deleted.push_back(qobject_cast<TBoardItem*>(std::get<TScriptObject*>(args[0]))->name());
        });
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < hand->count(); ++i)
            out.push_back(hand->item(i)->name());
        return out;
    }
    // Gives every item a drawn bitmap and places it.
    void place()
    {
        for (int i = 0; i < hand->count(); ++i)
            hand->item(i)->SetBounds(i * 30, 0, 20, 20);
        board->Refresh();
    }
};

TEST_F(Items, ANumberListKeepsOneItemPerNumberAndTheFocusOnItsNumber)
{
    ASSERT_TRUE(hand->ExtractCardinalDataFromString("5|3|9"));
    EXPECT_EQ(names(), (std::vector<std::string>{"5", "3", "9"}));
    place();
    hand->item(2)->setFocus();
    ASSERT_TRUE(hand->ExtractCardinalDataFromString("9|bad|3"));
    EXPECT_EQ(names(), (std::vector<std::string>{"9", "3"}));
    EXPECT_EQ(deleted, (std::vector<std::string>{"5"})) << "a drawn item is told before it goes";
    EXPECT_EQ(hand->focused()->name(), "9");
    ASSERT_TRUE(hand->ExtractCardinalDataFromString("  "));
    EXPECT_EQ(hand->count(), 0);
}

// The focused item leaves with a new list: the item now at its place, else
// the last one, takes the focus and is heard as a new focus (no position),
// and screen readers are moved to it; a focus that stayed says nothing.
TEST_F(Items, WhenTheFocusedItemLeavesTheItemAtItsPlaceTakesTheFocusAndIsHeard)
{
    hand->setCaption("Hand");
    hand->setCaptionDetail([this] { return std::to_string(hand->count()) + " items"; });
    std::vector<std::pair<QAccessible::Event, std::string>> events;
    QObject::connect(board, &TBoard::accessibleEventSent, [&](QAccessible::Event type, const QString& name) {
        events.emplace_back(type, name.toStdString());
    });
    ASSERT_TRUE(hand->ExtractCardinalDataFromString("5|3|9|7"));
    place();
    hand->item(1)->setFocus();
    QApplication::processEvents();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(board->native());
    ASSERT_NE(iface, nullptr);

    using Events = std::vector<std::pair<QAccessible::Event, std::string>>;
    struct Step {
        const char* list;
        std::vector<std::string> heard; // spoken in special mode
        std::string focused;            // the focused item's name, empty for none
        Events told;                    // to screen readers
    };
    const std::vector<Step> steps{
        // 3 played: 9 is at its place now.
        {"5|9|7", {"9"}, "9", {{QAccessible::NameChanged, "9"}, {QAccessible::Focus, "9"}}},
        // Another item leaves: the focus stays, unheard; the region's count is renewed.
        {"9|7", {}, "9", {{QAccessible::NameChanged, "Hand, 2 items"}}},
        {"7|9|1", {}, "9", {{QAccessible::NameChanged, "Hand, 3 items"}}},
        // The focused last item leaves: the one before it takes the focus.
        {"7|4", {"4"}, "4", {{QAccessible::NameChanged, "4"}, {QAccessible::Focus, "4"}}},
        {"7", {"7"}, "7", {{QAccessible::NameChanged, "7"}, {QAccessible::Focus, "7"}}},
        // Nothing left: the region has the focus again and says so.
        {"",
         {"Hand, 0 items"},
         "",
         {{QAccessible::NameChanged, "Hand, 0 items"}, {QAccessible::Focus, "Hand, 0 items"}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.list);
        env->takeSpoken();
        events.clear();
        ASSERT_TRUE(hand->ExtractCardinalDataFromString(step.list));
        place();
        QApplication::processEvents();
        EXPECT_EQ(env->takeSpoken(), step.heard);
        EXPECT_EQ(hand->focused() ? hand->focused()->name() : "", step.focused);
        EXPECT_EQ(events, step.told);
        // Where-am-I reads the focus as it is, its region with its count now.
        ASSERT_NE(iface->focusChild(), nullptr);
        const std::string expected = step.focused.empty() ? step.heard.front() : step.focused;
        EXPECT_EQ(iface->focusChild()->text(QAccessible::Name).toStdString(), expected);
        if (!step.focused.empty()) {
            EXPECT_EQ(iface->focusChild()->parent()->text(QAccessible::Name).toStdString(),
                      "Hand, " + std::to_string(hand->count()) + " items");
        }
    }

    // Enter clicks what was heard.
    ASSERT_TRUE(hand->ExtractCardinalDataFromString("6|7|8"));
    place();
    hand->item(2)->setFocus();
    ASSERT_TRUE(hand->ExtractCardinalDataFromString("6|7"));
    std::vector<std::string> clicked;
    hand->OnClickItem = EventHandler([&](EventArgs& args) {
        clicked.push_back(qobject_cast<TBoardItem*>(std::get<TScriptObject*>(args[0]))->name());
    });
    key(Qt::Key_Return);
    env->runPostedClick();
    EXPECT_EQ(clicked, (std::vector<std::string>{"7"}));

    // A region without the board's focus moves its item focus the same way, silently.
    TBoardRegion* pile = board->add("pile", 0, 50, 400, 40, {}, {});
    ASSERT_TRUE(pile->ExtractCardinalDataFromString("1|2"));
    board->Refresh();
    pile->SetFocused(pile->item(1));
    QApplication::processEvents();
    env->takeSpoken();
    events.clear();
    ASSERT_TRUE(pile->ExtractCardinalDataFromString("1"));
    QApplication::processEvents();
    EXPECT_EQ(pile->focused(), pile->item(0));
    EXPECT_TRUE(env->takeSpoken().empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(Items, PlacementAndFocusWaitForADrawnBitmap)
{
    std::vector<std::pair<int, int>> reported;
    TBoardItem* tiny = hand->add("tiny", 0, 0, 2, 2, {}, {});
    TBoardItem* card = hand->add("card", 10, 0, 20, 20, {}, {});
    card->onPosition = EventHandler([&](EventArgs& args) {
        reported.emplace_back(std::get<std::int32_t>(args[1]), std::get<std::int32_t>(args[2]));
    });
    EXPECT_FALSE(card->focusable(false)) << "not placed yet";
    board->Refresh();
    EXPECT_FALSE(tiny->visible()) << "a 2x2 item has no bitmap";
    EXPECT_FALSE(tiny->focusable(false));
    EXPECT_TRUE(card->focusable(false));
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{NoPosition, NoPosition}}));
    card->SetBounds(40, 0, 20, 20);
    board->Refresh();
    EXPECT_EQ(reported.back(), std::make_pair(10, 0));
}

TEST_F(Items, DeleteRefusesBadIndicesAndADeferredClickOutlivesNoItem)
{
    hand->add("a", 0, 0, 20, 20, {}, {});
    hand->add("b", 30, 0, 20, 20, {}, {});
    board->Refresh();
    for (int bad : {-1, 2, 1 << 30}) {
        try {
            hand->Delete(bad);
            ADD_FAILURE() << bad;
        } catch (const TScriptError& e) {
            EXPECT_EQ(std::string(e.what()), "Index out of bounds: " + std::to_string(bad));
        }
    }
    int clicked = 0;
    hand->OnClickItem = EventHandler([&](EventArgs&) { ++clicked; });
    hand->item(1)->Click(false);
    hand->Delete(1);
    env->runPostedClick();
    EXPECT_EQ(clicked, 0) << "the click went with its item";
    hand->item(0)->Click(false);
    env->runPostedClick();
    EXPECT_EQ(clicked, 1);
    hand->item(0)->place().moving = true;
    hand->item(0)->Click(false);
    env->runPostedClick();
    EXPECT_EQ(clicked, 1) << "a moving item is not clicked by the pointer";
}

} // namespace
} // namespace qv::test

namespace qv::test {
namespace {

// Scripts that free the board, clear it or delete the item from inside the
// board's own events: the code that fired the event must never touch freed
// memory (the sanitizer build checks it), and nothing is left behind.
TEST_F(Items, ScriptsThatFreeWhatIsBusyLeaveNothingDangling)
{
    struct Case {
        const char* what;
        std::function<void(Items&)> act;
    };
    const std::vector<Case> cases{
        {"free the board", [](Items& w) { w.board->free(); }},
        {"clear the board", [](Items& w) { w.board->Clear(); }},
        {"clear the region", [](Items& w) { w.hand->Clear(); }},
        {"delete the item", [](Items& w) { w.hand->Delete(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        hand->add("a", 0, 0, 20, 20, {}, {})->setCaption("A");
        hand->add("b", 30, 0, 20, 20, {}, {})->setCaption("B");
        board->Refresh();
        board->setDefault(hand);
        QPointer<TBoard> alive(board);
        hand->onFocusItem = EventHandler([this, &c](EventArgs&) { c.act(*this); });
        hand->OnClickItem = EventHandler([this, &c](EventArgs&) { c.act(*this); });
        key(Qt::Key_Right);
        if (alive) {
            hand->onFocusItem = {};
            key(Qt::Key_Right);
            key(Qt::Key_Return);
            env->runPostedClick();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (alive) {
            EXPECT_LE(board->count(), 1);
        }
    }
}

} // namespace
} // namespace qv::test
