// The manager's settings page of a new table: the game's settings, the check
// box that hides the table, OK and Cancel, with their captions, their keys
// and where the focus goes; then the way on to the player selection.
#include "views_world.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace qv {
namespace {

using test::ViewsWorld;

using SettingsPage = ViewsWorld;

// Returns the second parameter of the first tgsm request in the log, or "none" if no tgsm request
// with at least two parameters was logged.
std::string tgsmMode(const test::FakeTableService& service)
{
    for (const auto& [who, r] : service.log)
        if (r.action == "tgsm" && r.params.size() >= 2)
            return r.params[1];
    return "none";
}

TEST_F(SettingsPage, ShowsTheGamesSettingsThenHideOkAndCancel)
{
    TTableGameInterf& a = aliceOpens();
    TableSettingsPageView* page = views->settingsPage();
    ASSERT_NE(page, nullptr);
    // The page is built inside the table window's configuration panel.
    EXPECT_EQ(page->panel()->native()->parentWidget(), a.windowController().window()->configPanel());
    // The game's speed setting is found by object name; it shows the game's value, 1.
    auto* speed = page->panel()->native()->findChild<QLineEdit*>(QStringLiteral("_speed_config_tgam_chess"));
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->text(), QStringLiteral("1"));
    const std::string u = a.UniqueName();
    EXPECT_EQ(page->hideCheck()->caption(), "<_app_hide_game_table>");
    EXPECT_EQ(page->hideCheck()->GetName(), "_app_hide_game_table_tablegame_" + u);
    EXPECT_FALSE(page->hideCheck()->checked());
    EXPECT_EQ(page->okButton()->caption(), "<_app_ok>");
    EXPECT_TRUE(page->okButton()->isDefault());
    EXPECT_EQ(page->cancelButton()->caption(), "<_app_cancel>");
    EXPECT_TRUE(page->cancelButton()->cancel());
    // The check box and the buttons sit below the settings, side by side.
    const QWidget* row = page->hideCheck()->native()->parentWidget();
    // The row's top may not be above the bottom of the settings area, so the row sits below the
    // settings.
    EXPECT_GE(row->y(), speed->parentWidget()->geometry().bottom());
    EXPECT_GT(page->okButton()->native()->x(), page->hideCheck()->native()->x());
    EXPECT_GT(page->cancelButton()->native()->x(), page->okButton()->native()->x());
    EXPECT_EQ(a.windowController().window()->focusWidget(), speed) << "the page starts at its first setting";
}

// The parameter says whether the hide check box is ticked before OK.
struct SettingsPageOk : ViewsWorld, ::testing::WithParamInterface<bool> { };

TEST_P(SettingsPageOk, ConfirmsAndListsOrHidesTheTable)
{
    const bool hide = GetParam();
    TTableGameInterf& a = aliceOpens();
    // The native check box is set directly, so no click or focus is involved.
    static_cast<QCheckBox*>(views->settingsPage()->hideCheck()->native())->setChecked(hide);
    static_cast<QAbstractButton*>(views->settingsPage()->okButton()->native())->click();
    service.settle();
    EXPECT_TRUE(a.SettingsConfirmed);
    // A hidden table is sent to the service with mode 1 and a listed one with mode 2.
    EXPECT_EQ(tgsmMode(service), hide ? "1" : "2");
    EXPECT_FALSE(views->settingsPage()->panel()->visible());
    EXPECT_EQ(a.windowController().window()->Mode(), TablePage::Prepare);
    // After OK the window shows the player selection, and the list has the focus.
    EXPECT_EQ(a.windowController().window()->focusWidget(), list().native()) << "on to the player list";
}

INSTANTIATE_TEST_SUITE_P(HiddenOrListed, SettingsPageOk, ::testing::Bool());

TEST_F(SettingsPage, CancelClosesTheTableWithoutListingIt)
{
    TTableGameInterf& a = aliceOpens();
    static_cast<QAbstractButton*>(views->settingsPage()->cancelButton()->native())->click();
    // Cancel marks the table as closing at once; no tgsm is sent even after the service runs.
    EXPECT_TRUE(a.isClosing());
    service.settle(3);
    EXPECT_EQ(tgsmMode(service), "none");
}

TEST_F(SettingsPage, TypingReplacesTheFirstSettingAndEnterConfirmsThePage)
{
    TTableGameInterf& a = aliceOpens();
    QWidget* window = a.window();
    window->show();
    QApplication::setActiveWindow(window);
    // The window has to be active for the application to report a focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The focus starts at the first setting, the speed field.
    QWidget* speed = QApplication::focusWidget();
    ASSERT_NE(qobject_cast<QLineEdit*>(speed), nullptr);
    // The typed 7 replaces the selected 1 instead of being appended to it.
    QTest::keyClicks(speed, "7");
    QTest::keyClick(speed, Qt::Key_Return);
    service.settle();
    EXPECT_TRUE(a.SettingsConfirmed);
    // The first setting was selected as the page took the focus: the 7 replaced it.
    EXPECT_EQ(a.Game->Config().FindParam("speed")->AsInt(), 7);
    // The hide box was left unticked, so the table is listed with mode 2.
    EXPECT_EQ(tgsmMode(service), "2");
}

} // namespace
} // namespace qv
