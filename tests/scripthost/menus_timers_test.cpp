/*
 * Tests the script menu and timer wrappers against a FakeHost that records procedure calls,
 * captions, spoken text, window actions and a stepped clock. The menu tests trigger items'
 * QActions and check what reached the host and the bar, including handles made stale by a rebuild
 * and items freed through deferred delete. The timer tests drive ticks by advancing the fake
 * clock.
 */
#include "fakes/script_objects.h"

#include "scripthost/controls/script_menus.h"
#include "scripthost/controls/script_timer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

class Menus : public ::testing::Test {
protected:
    // Only these procedure names exist, so naming any other throws TScriptError.
    void SetUp() override { host.procedures = {"open", "tick", "rebuild"}; }
    FakeHost host;
    QMenuBar bar;
};

TEST_F(Menus, ItemsCarryCaptionShortCutRadioGroupAndSubmenus)
{
    host.captions["_app_file"] = "File";
    host.captions["_app_open"] = "Open";
    TMenu menu(&bar, TMenu::Kind::MainMenu, &host);
    TMenuItem* file = menu.AddSubmenu(nullptr, "_app_file~main");
    MenuItemOptions opt;
    opt.shortCut = "ctrl+o";
    // The caption comes from host.captions under the text before '~'. The object name is 'm' plus
    // the name with '~' turned into '_'.
    TMenuItem* open = menu.AddItem(file, "_app_open~main", "open", opt);
    EXPECT_EQ(open->caption(), "Open");
    EXPECT_EQ(open->action()->objectName(), "m_app_open_main");
    EXPECT_EQ(open->action()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(bar.actions().size(), 1);
    ASSERT_NE(file->action()->menu(), nullptr);
    EXPECT_EQ(file->action()->menu()->actions().size(), 1);

    MenuItemOptions bad;
    bad.shortCut = "no such key+";
    // An unreadable shortcut leaves the item with no shortcut rather than raising an error.
    EXPECT_TRUE(menu.AddItem(nullptr, "x", "", bad)->action()->shortcut().isEmpty());

    MenuItemOptions radio;
    radio.radio = true;
    radio.radioIndex = 1;
    // Items sharing radioIndex form one exclusive group, so triggering r2 unchecks r1.
    TMenuItem* r1 = menu.AddItem(nullptr, "r1", "", radio);
    TMenuItem* r2 = menu.AddItem(nullptr, "r2", "", radio);
    r1->action()->trigger();
    r2->action()->trigger();
    EXPECT_FALSE(r1->action()->isChecked());
    EXPECT_TRUE(r2->action()->isChecked());

    open->action()->trigger();
    EXPECT_EQ(host.callNames(), std::vector<std::string>{"open"});
    // While the host is loading, a click speaks the wait message.
    host.loading = true;
    open->action()->trigger();
    EXPECT_EQ(host.spoken, std::vector<std::string>{"_app_please_wait"});
    EXPECT_THROW(menu.AddItem(nullptr, "y", "nothere"), TScriptError);
}

TEST_F(Menus, RebuiltMenuLeavesStaleHandlesInvalid)
{
    TMenu menu(&bar, TMenu::Kind::MainMenu, &host);
    ScriptHandle<TMenuItem> stale = menu.AddItem(nullptr, "a", "open");
    QPointer<QAction> action = stale->action();
    // Update rebuilds the menu: the old handle throws on use and its QAction is deleted.
    menu.Update();
    EXPECT_FALSE(stale.isValid());
    EXPECT_THROW(stale->setCaption("x"), TScriptError);
    EXPECT_TRUE(action.isNull());
    EXPECT_TRUE(bar.actions().isEmpty());
}

TEST_F(Menus, ItemThatRebuildsItsMenuFromItsOwnClickIsFreedAfterwards)
{
    TMenu menu(&bar, TMenu::Kind::MainMenu, &host);
    ScriptHandle<TMenuItem> item = menu.AddItem(nullptr, "a", "rebuild");
    host.behaviour["rebuild"] = [&](EventArgs&) {
        menu.Clear();
        menu.AddItem(nullptr, "b", "open");
    };
    QPointer<TMenuItem> watch = item.get();
    item->action()->trigger();
    EXPECT_FALSE(item.isValid());
    // The click only invalidates the handle; the object goes when the posted DeferredDelete is
    // processed.
    EXPECT_FALSE(watch.isNull()); // still on the stack of its click
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(menu.count(), 1);
    EXPECT_EQ(bar.actions().size(), 1);
}

TEST_F(Menus, ActionItemsUseAnExistingWindowActionOrMakeTheirOwn)
{
    QAction about(QStringLiteral("About"));
    host.actions["a_app_about"] = &about;
    TMenu menu(&bar, TMenu::Kind::MainMenu, &host);
    // Procedure "0" uses the window action stored under 'a' plus the part before '~'. A real
    // procedure gets its own action, named with the suffix and added to the window.
    TMenuItem* bound = menu.AddItemA(nullptr, "_app_about~menu", "0");
    EXPECT_EQ(bound->action(), &about);
    TMenuItem* own = menu.AddItemA(nullptr, "_app_about~menu", "open");
    EXPECT_NE(own->action(), &about);
    EXPECT_EQ(own->action()->objectName(), "a_app_about_menu");
    EXPECT_TRUE(host.window.actions().contains(own->action()));
    menu.Clear();
    EXPECT_TRUE(bar.actions().isEmpty());
    EXPECT_EQ(about.text(), "About"); // the window's action survives
}

TEST(Timers, TickWithASteppedClockAndStopWhenFreed)
{
    FakeHost host;
    host.procedures = {"tick"};
    auto* timer = host.make<TTimer>(&host, 100, "tick");
    // A timer starts disabled, so 1000 ms bring no call.
    host.clock.advance(1000);
    EXPECT_TRUE(host.calls.empty()); // created disabled
    timer->setEnabled(true);
    // A 100 ms interval gives three ticks in 350 ms.
    host.clock.advance(350);
    EXPECT_EQ(host.calls.size(), 3u);
    // Interval 0 stops the ticks and a negative interval leaves the timer not running. A later 50
    // ms interval ticks twice in 100 ms, making 5 calls.
    timer->setInterval(0);
    host.clock.advance(1000);
    EXPECT_EQ(host.calls.size(), 3u);
    timer->setInterval(-5);
    EXPECT_FALSE(timer->running());
    timer->setInterval(50);
    host.clock.advance(100);
    EXPECT_EQ(host.calls.size(), 5u);
    timer->free();
    EXPECT_EQ(host.clock.runningCount(), 0);
    host.clock.advance(1000);
    EXPECT_EQ(host.calls.size(), 5u);
}

TEST(Timers, FreedFromItsOwnTickIsDeferredAndTicksNoMore)
{
    FakeHost host;
    host.procedures = {"tick"};
    // The trailing true starts the timer enabled. The tick handler gets the timer as args[0] and
    // frees it.
    auto* timer = host.make<TTimer>(&host, 10, "tick", true);
    QPointer<TTimer> watch = timer;
    host.behaviour["tick"] = [&](EventArgs& args) { std::get<TScriptObject*>(args[0])->free(); };
    host.clock.advance(100);
    // Only one call in 100 ms at a 10 ms interval, so freeing inside the tick stops later ticks
    // before deletion.
    EXPECT_EQ(host.calls.size(), 1u);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_THROW(TTimer(&host, 10, "missing"), TScriptError);
}

} // namespace
