// The table's window: its pages and their names, the keyboard's way through
// it, its size, and closing it through the table.
#include "games/window/ltablegame.h"
#include "games/window/table_window_owner.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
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
    void statusBarKeyPressed() override { calls.emplace_back("status key"); }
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
    QLabel& statusPanel() { return *form.findChild<QLabel*>(QStringLiteral("StatusPanel")); }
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
    // The stack of pages is no unnamed "layered pane": a page tab named by the
    // page shown.
    auto* stack = pages().findChild<QStackedWidget*>();
    ASSERT_NE(stack, nullptr);
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(stack);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::PageTab);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("<_app_chat>"));
    form.SetMode(TablePage::Game);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("<_app_game>"));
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

// Another player's game value can reach the status line: it is shown as
// written (laid out as rich text, these nested tables would hold the window
// for hours).
TEST_F(TableWindow, StatusShowsMarkupAsWritten)
{
    const QString said =
        QStringLiteral("<table><tr><td>").repeated(30) + "x" + QStringLiteral("</td></tr></table>").repeated(30);
    form.setStatusText(said.toStdString());
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(statusPanel().textFormat(), Qt::PlainText);
    EXPECT_EQ(statusPanel().text(), said);
}

// The focus stays on the page's controls: the status is read on request, not
// a stop of Tab, and F11 stands for its click; the page keys ask the table,
// whatever key code the keyboard gives for Ctrl+Shift+Tab.
TEST_F(TableWindow, TabStaysOnThePageAndThePageKeysAskTheTable)
{
    auto* first = new QLineEdit(form.mainPanel());
    auto* second = new QLineEdit(form.mainPanel());
    owner.facts.settingsConfirmed = true;
    form.SetMode(TablePage::Game);
    form.setStatusText("Anna moves");
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(pages().tabBar()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(statusPanel().focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(statusPanel().text(), QStringLiteral("Anna moves"));

    second->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), first) << "Tab wraps round the page";
    const QPointF inside(statusPanel().rect().center());
    QMouseEvent release(QEvent::MouseButtonRelease, inside, statusPanel().mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&statusPanel(), &release);
    QTest::keyClick(first, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(first, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(first, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(first, Qt::Key_F11);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"status", "next", "prior", "prior", "status key"}));
    EXPECT_EQ(pages().currentWidget(), tab("tabGame")) << "the tab row changes no page by itself";
}

// A game control that the game turns off while it has the focus (the move is
// made) keeps it until the game's step is over, with no hop over the controls
// turned off after it; then the next control that is on takes it, else the
// game's texts do, and the first control that comes on takes it back.
TEST_F(TableWindow, AGameControlTurnedOffHandsTheFocusOnWhenTheStepIsOver)
{
    auto* pile = new QLabel(QStringLiteral("Stones left: 14"), form.mainPanel());
    std::vector<QPushButton*> takes;
    for (int i = 0; i < 3; ++i)
        takes.push_back(new QPushButton(QString::number(i + 1), form.mainPanel()));
    auto* chat = new QLineEdit(form.chatPanel());
    owner.facts.started = true;
    form.SetMode(TablePage::Game);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    std::vector<QWidget*> focused;
    // The listener goes before `focused` does: the form's teardown moves the focus too.
    QObject listener;
    QObject::connect(qApp, &QApplication::focusChanged, &listener,
                     [&focused](QWidget*, QWidget* now) { focused.push_back(now); });
    const auto stepOver = [] { QCoreApplication::sendPostedEvents(); };

    // Off and on again within one step: nothing moves.
    takes[1]->setFocus();
    focused.clear();
    takes[1]->setEnabled(false);
    takes[1]->setEnabled(true);
    stepOver();
    EXPECT_EQ(QApplication::focusWidget(), takes[1]);
    EXPECT_TRUE(focused.empty());

    // Another control stays on: it takes the focus.
    takes[1]->setEnabled(false);
    takes[2]->setEnabled(false);
    EXPECT_EQ(QApplication::focusWidget(), takes[1]) << "kept while the step runs";
    stepOver();
    EXPECT_EQ(QApplication::focusWidget(), takes[0]);

    // Every control off: the game's texts, then the first control on again.
    focused.clear();
    for (QPushButton* b : takes)
        b->setEnabled(false);
    EXPECT_TRUE(focused.empty()) << "no hop over the other controls";
    stepOver();
    EXPECT_EQ(QApplication::focusWidget(), pile);
    EXPECT_EQ(focused, (std::vector<QWidget*>{pile}));
    takes[2]->setEnabled(true);
    EXPECT_EQ(QApplication::focusWidget(), takes[2]);
    EXPECT_NE(chat, QApplication::focusWidget());
}

// A game page shown while every control is off (another player's turn, the
// game over) gives the focus to the game's texts, which Tab and the arrows
// walk, and then to the first control that comes on.
TEST_F(TableWindow, AGamePageWithEveryControlOffReadsItsTextsAndWaitsForAControl)
{
    auto* pile = new QLabel(QStringLiteral("Stones left: 14"), form.mainPanel());
    auto* turn = new QLabel(QStringLiteral("Turn of Bob"), form.mainPanel());
    new QLabel(QString(), form.mainPanel()); // an empty one says nothing and is passed over
    auto* first = new QPushButton(QStringLiteral("1"), form.mainPanel());
    auto* second = new QPushButton(QStringLiteral("2"), form.mainPanel());
    first->setEnabled(false);
    second->setEnabled(false);
    owner.facts.started = true;
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.SetMode(TablePage::Game);
    form.focusPageControls();
    EXPECT_EQ(form.focusWidget(), pile);
    QTest::keyClick(pile, Qt::Key_Down);
    EXPECT_EQ(form.focusWidget(), turn);
    QTest::keyClick(turn, Qt::Key_Right);
    EXPECT_EQ(form.focusWidget(), pile) << "round again";
    QTest::keyClick(pile, Qt::Key_Up);
    EXPECT_EQ(form.focusWidget(), turn);
    QTest::keyClick(turn, Qt::Key_Tab);
    EXPECT_EQ(form.focusWidget(), pile);

    second->setEnabled(true);
    EXPECT_EQ(QApplication::focusWidget(), second);
    EXPECT_EQ(pile->focusPolicy(), Qt::NoFocus) << "the texts are no stops once a control is on";
    first->setEnabled(true);
    EXPECT_EQ(QApplication::focusWidget(), second) << "once placed, the focus stays";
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
