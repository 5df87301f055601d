// The main window steps back behind a table and returns after the last one.
#include "games/window/main_window_steps.h"

#include "core/glob.h"
#include "fakes/interface_world.h"

#include <QAction>

#include <gtest/gtest.h>

namespace qv::test {
namespace {

// The main window's hide and show actions, as the main window offers them.
struct MainActions : FakeWindows {
    // The pair stands in for the main window: hide is visible while the window shows and show once
    // it is hidden, so the visible action tells the window's state.
    QAction hide, show;
    // The tests count triggers rather than read visibility, so a second hide of an already hidden
    // window would show up as 2.
    int hides = 0, shows = 0;
    MainActions()
    {
        // The window starts shown, so only hide is visible at first.
        show.setVisible(false);
        QObject::connect(&hide, &QAction::triggered, [this] {
            ++hides;
            // Each trigger swaps which action is visible, so the next step back or return sees the
            // new state.
            hide.setVisible(false), show.setVisible(true);
        });
        QObject::connect(&show, &QAction::triggered, [this] {
            ++shows;
            show.setVisible(false), hide.setVisible(true);
        });
    }
    // Any other name gives nullptr, the case NothingHappensWithoutTheActions runs through a bare
    // FakeWindows.
    QAction* findMainWindowAction(std::string_view name) override
    {
        return name == "aHide" ? &hide : name == "aShow" ? &show : nullptr;
    }
};

struct MainWindowSteps : ::testing::Test, InterfaceWorld {
    MainActions actions;
    void SetUp() override { setUpWorld(nullptr); }
    void TearDown() override
    {
        // AppClosing is a global that StaysHiddenWhileTheApplicationCloses sets; resetting it
        // keeps it from reaching later tests.
        AppClosing = false;
        tearDownWorld();
    }
    TCustomInterf& openTable(const char* name)
    {
        // The list owns the table and hands back a reference; tests free it again through
        // list.free.
        return list.add(name, std::make_unique<TCustomInterf>(context, name, nullptr, nullptr));
    }
};

TEST_F(MainWindowSteps, HidesOnceAndReturnsAfterTheLastTable)
{
    TCustomInterf& first = openTable("tgam_poker");
    TCustomInterf& second = openTable("tgam_chess");
    StepMainWindowBack(actions);
    StepMainWindowBack(actions);
    EXPECT_EQ(actions.hides, 1) << "an already hidden window is left alone";

    list.free(&first);
    // The second table is still in the list, so the window must stay hidden.
    BringMainWindowBack(actions, list);
    EXPECT_EQ(actions.shows, 0) << "another table still shows";
    list.free(&second);
    BringMainWindowBack(actions, list);
    EXPECT_EQ(actions.shows, 1);
    BringMainWindowBack(actions, list);
    EXPECT_EQ(actions.shows, 1) << "a shown window is left alone";
}

TEST_F(MainWindowSteps, ReturnsBeforeTheLastTableGoes)
{
    TCustomInterf& first = openTable("tgam_poker");
    TCustomInterf& second = openTable("tgam_chess");
    StepMainWindowBack(actions);
    // The third argument names a table that is leaving but still listed; the other open table
    // still keeps the window hidden.
    BringMainWindowBack(actions, list, &first);
    EXPECT_EQ(actions.shows, 0) << "another table still shows";
    list.free(&first);
    // Only the leaving table is left in the list, so it counts as gone and the window returns.
    BringMainWindowBack(actions, list, &second);
    EXPECT_EQ(actions.shows, 1) << "the last table, still open, is leaving";
}

TEST_F(MainWindowSteps, StaysHiddenWhileTheApplicationCloses)
{
    StepMainWindowBack(actions);
    AppClosing = true;
    // No table is open, yet nothing shows while the application closes.
    BringMainWindowBack(actions, list);
    EXPECT_EQ(actions.shows, 0);
}

TEST_F(MainWindowSteps, NothingHappensWithoutTheActions)
{
    FakeWindows bare;
    StepMainWindowBack(bare);
    BringMainWindowBack(bare, list);
    // Passes as long as neither call fails on the missing actions.
    SUCCEED();
}

} // namespace
} // namespace qv::test
