// The table's window: its pages and their names, the keyboard's way through
// it, its size, and closing it through the table.
#include "games/window/ltablegame.h"
#include "games/window/table_window_owner.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace qv {
namespace {

struct FakeOwner : ITableWindowOwner {
    TableFacts facts;
    bool mayClose = true;
    std::vector<std::string> calls;

    TableFacts tableFacts() const override { return facts; }
    std::string windowText(std::string_view key) const override { return "<" + std::string(key) + ">"; }
    void statusBarClicked() override { calls.emplace_back("status"); }
    void nextPageAsked() override { calls.emplace_back("next"); }
    void priorPageAsked() override { calls.emplace_back("prior"); }
    bool mayCloseWindow() override
    {
        calls.emplace_back("may close");
        return mayClose;
    }
    void windowClosedByUser() override { calls.emplace_back("closed"); }
};

struct TableWindow : ::testing::Test {
    FakeOwner owner;
    TTableGameForm form{&owner};

    QTabWidget& pages() { return *form.pages(); }
    QWidget* tab(const char* name) { return form.findChild<QWidget*>(QLatin1String(name)); }
    bool tabShown(const char* name) { return pages().isTabVisible(pages().indexOf(tab(name))); }
    QPushButton& statusPanel() { return *form.findChild<QPushButton*>(QStringLiteral("StatusPanel")); }
};

TEST_F(TableWindow, PagesCarryTheirNamesAndStartOnTheChat)
{
    EXPECT_EQ(form.Mode(), TablePage::Chat);
    EXPECT_EQ(pages().currentWidget(), tab("tabChat"));
    const std::pair<const char*, const char*> named[] = {
        {"tabGame", "<_app_game>"},        {"MainPanel", "<_app_game>"},     {"tabChat", "<_app_chat>"},
        {"ChatPanel", "<_app_chat>"},      {"tabPrepare", "<_app_prepare>"}, {"PreparePanel", "<_app_prepare>"},
        {"ConfigPanel", "<_app_prepare>"},
    };
    for (const auto& [object, name] : named) {
        SCOPED_TRACE(object);
        ASSERT_NE(tab(object), nullptr);
        EXPECT_EQ(tab(object)->accessibleName().toStdString(), name);
    }
    EXPECT_EQ(pages().tabText(pages().indexOf(tab("tabGame"))), QStringLiteral("<_app_game>"));
    EXPECT_NE(form.mainMenu(), nullptr);
    EXPECT_TRUE(form.mainMenu()->actions().isEmpty());
    EXPECT_EQ(form.parentWidget(), nullptr) << "a window of its own";
    EXPECT_EQ(form.mainMenu()->accessibleName(), QStringLiteral("<_app_menu>"));
    form.setWindowTitle(QStringLiteral("Chess — [viewer]"));
    EXPECT_EQ(pages().accessibleName(), form.windowTitle());
    EXPECT_EQ(statusPanel().accessibleName(), form.windowTitle()) << "an empty status is known by the caption";
}

TEST_F(TableWindow, EachPageShowsItsTabs)
{
    owner.facts.isManager = true;
    form.SetMode(TablePage::Config);
    EXPECT_EQ(pages().currentWidget(), tab("tabPrepare"));
    EXPECT_FALSE(tabShown("tabGame"));
    EXPECT_FALSE(form.configPanel()->isHidden());
    EXPECT_TRUE(form.preparePanel()->isHidden());

    owner.facts.settingsConfirmed = true;
    form.SetMode(TablePage::Prepare);
    EXPECT_TRUE(tabShown("tabGame"));
    EXPECT_TRUE(form.configPanel()->isHidden());
    EXPECT_FALSE(form.preparePanel()->isHidden());

    owner.facts.started = true;
    form.SetMode(TablePage::Game);
    EXPECT_EQ(pages().currentWidget(), tab("tabGame"));
    EXPECT_FALSE(tabShown("tabPrepare"));
}

TEST_F(TableWindow, KeyboardReachesThePageThenTheStatusAndAsksForPages)
{
    auto* edit = new QLineEdit(form.mainPanel());
    edit->setAccessibleName(QStringLiteral("move"));
    owner.facts.settingsConfirmed = true;
    form.SetMode(TablePage::Game);
    form.setStatusText("Anna moves");
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(pages().tabBar()->focusPolicy(), Qt::NoFocus);

    edit->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &statusPanel());
    EXPECT_EQ(statusPanel().accessibleName(), QStringLiteral("Anna moves"));
    QTest::keyClick(&statusPanel(), Qt::Key_Space);
    QTest::keyClick(&statusPanel(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(&statusPanel(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"status", "next", "prior"}));
}

TEST_F(TableWindow, ClosingAsksTheTableAndLeavesTheWindowToIt)
{
    form.show();
    owner.mayClose = false;
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    owner.mayClose = true;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"may close", "may close", "closed"}));
}

TEST(TableWindowAlone, DetachedWindowFreesItselfWhenClosed)
{
    FakeOwner owner;
    QPointer<TTableGameForm> form = new TTableGameForm(&owner);
    form->detach();
    form->show();
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(TableWindow, StoredSizeStaysOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int layoutHeight = std::min(TTableGameForm::LayoutHeight, area.height());
    form.applyStoredSize(-1, -1);
    EXPECT_EQ(form.size(), QSize(TTableGameForm::LayoutWidth, layoutHeight));
    form.applyStoredSize(400, -1);
    EXPECT_EQ(form.size(), QSize(400, layoutHeight));
    form.move(area.right() - 10, area.bottom() - 10);
    form.applyStoredSize(area.width() * 4, area.height() * 4);
    EXPECT_LE(form.width(), area.width());
    EXPECT_LE(form.height(), area.height());
    EXPECT_TRUE(area.contains(form.geometry())) << "moved back onto the screen";
}

} // namespace
} // namespace qv
