// Dialog interfaces in their own windows: the size from the package's
// "main.ini", one window or several for repeated starts, the package cache,
// and closing by the user through the pump, also in the middle of a compile.
#include "fakes/interface_world.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/interfaces/dialog_interf.h"
#include "scripthost/interfaces/dialog_window.h"
#include "scripthost/interfaces/form_scroll_area.h"
#include "scripthost/interfaces/interface_cache.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>

#include <future>

namespace qv {
namespace {

namespace fs = std::filesystem;
using S = InterfaceState;

// A package of a main script and, when given, a "main.ini".
std::string dialogPackage(const std::vector<std::string>& ini, const std::string& script = "begin end.")
{
    const auto lines = splitLines(script);
    std::string text = "[INTERF_BEGIN]\r\nmain.pas=" + std::to_string(lines.size()) + "\r\n";
    for (const auto& line : lines)
        text += line + "\r\n";
    if (!ini.empty()) {
        text += "main.ini=" + std::to_string(ini.size()) + "\r\n";
        for (const auto& line : ini)
            text += line + "\r\n";
    }
    return text + "[INTERF_END]";
}

struct DialogTest : test::PumpedWorld {
    // The main window's "show" action; it outlives the dialogs freed at tear-down.
    QAction showMain;

    void SetUp() override
    {
        PumpedWorld::SetUp();
        host.factory.make = [this](std::string_view, std::string_view name, TCustomInterf& starter) {
            return std::make_unique<TDlgsInterf>(context, std::string(name), starter);
        };
    }

    // Starts the dialog from the main interface as a script does.
    TDlgsInterf& start(const std::string& name, std::vector<std::string> params = {})
    {
        const std::size_t before = list.size();
        main->Start("dlgs/" + name, std::move(params));
        for (int n = 0; n < 10 && list.size() == before; ++n)
            request->ProcessQueues();
        EXPECT_EQ(list.size(), before + 1);
        return static_cast<TDlgsInterf&>(*list.at(list.size() - 1));
    }
    // Gives the dialog its package and runs it until its window shows.
    void open(TDlgsInterf& dlg, const std::vector<std::string>& ini, const std::string& script = "begin end.")
    {
        std::string text = dialogPackage(ini, script);
        dlg.ParsePackage(text);
        ASSERT_TRUE(pumpUntil(dlg, S::Running));
        request->ProcessQueues();
    }
    fs::path packageCache(const std::string& name) const
    {
        return fs::path(Dirs.Cache) / "anna" / (name + ".interface");
    }
};

TEST_F(DialogTest, OpensInItsOwnWindowSizedByItsSettings)
{
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    struct Case {
        std::vector<std::string> ini;
        QSize size;
    };
    const std::vector<Case> cases{
        {{}, {320, 240}},
        {{"[init]", "width=500"}, {500, 240}},
        {{"[init]", "height=300", "width=-1"}, {320, 300}},
        {{"[init]", "width=wide", "height=0x20"}, {320, 240}},
        {{"[init]", "width=100000", "height=100000"}, screen},
    };
    for (const Case& c : cases) {
        TDlgsInterf& dlg = start("demo");
        open(dlg, c.ini);
        TdlgsForm* window = dlg.form();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isWindow());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->size(), c.size) << (c.ini.empty() ? "" : c.ini.back());
        ASSERT_NE(dlg.rootPanel(), nullptr);
        EXPECT_EQ(dlg.rootPanel()->native()->parentWidget(), window->mainPanel());
        EXPECT_FALSE(dlg.cacheAllowed());
        dlg.CloseInterface();
        request->ProcessQueues();
    }
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(DialogTest, ScreenReaderMeetsADialogDescribedByItsStatusLine)
{
    TDlgsInterf& dlg = start("demo");
    open(dlg, {});
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(dlg.form());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Dialog);
    EXPECT_GT(a->childCount(), 0) << "its controls stay reachable";
    for (const char* text : {"Choose a partner", ""}) {
        dlg.SetStatusText(text);
        EXPECT_EQ(a->text(QAccessible::Description), QString::fromUtf8(text));
    }
    dlg.CloseInterface();
    request->ProcessQueues();
}

TEST_F(DialogTest, OnlyOneWindowIsTakenOverByTheSecondStart)
{
    TDlgsInterf& first = start("demo");
    open(first, {"[init]", "only_one_window=1"});
    first.SetStatusText("first");
    QWidget* window = first.window();
    const QPointer<QWidget> firstPanel = first.rootPanel()->native();

    TDlgsInterf& second = start("demo", {"friend", "bob"});
    open(second, {"[init]", "only_one_window=1"});
    EXPECT_EQ(second.window(), window);
    EXPECT_EQ(second.form()->interf(), &second);
    EXPECT_EQ(second.form()->statusText(), "");
    EXPECT_TRUE(firstPanel.isNull() || !firstPanel->isVisible());
    ASSERT_EQ(list.size(), 2u); // the first went through the pump
    EXPECT_EQ(list.at(1), &second);
    EXPECT_TRUE(window->isVisible());

    TDlgsInterf& third = start("demo");
    open(third, {"[init]", "width=400"}); // without the key: a window of its own
    EXPECT_NE(third.window(), window);
    EXPECT_TRUE(second.window() && third.window());
}

TEST_F(DialogTest, CachedDialogOpensFromDiskAndUncachedOneDropsItsCache)
{
    TDlgsInterf& first = start("chat", {"a"});
    open(first, {"[init]", "cache_interf=1"});
    EXPECT_TRUE(first.cacheAllowed());
    EXPECT_TRUE(fs::exists(packageCache("dlgs_chat")));
    first.CloseInterface();
    request->ProcessQueues();

    // The second start runs from the cache before the service answers, and
    // tells the service which package it has.
    TDlgsInterf& again = start("chat", {"a"});
    EXPECT_TRUE(again.fromCache());
    EXPECT_EQ(again.state(), S::ContentReady);
    ASSERT_FALSE(request->pendingRequests().empty());
    const std::string hash = PackageHash(ReadCacheFile(packageCache("dlgs_chat"), test::fakeUnpack));
    EXPECT_NE(request->pendingRequests().back()->Text.find(hash), std::string::npos);
    ASSERT_TRUE(pumpUntil(again, S::Running));
    EXPECT_NE(again.form(), nullptr);
    again.CloseInterface();
    request->ProcessQueues();

    // A package that no longer allows caching removes the cached one.
    TDlgsInterf& uncached = start("chat");
    uncached.setFromCache(false); // as if the cache had been older than the package now sent
    open(uncached, {"[init]", "cache_interf=0"});
    EXPECT_FALSE(fs::exists(packageCache("dlgs_chat")));
}

TEST_F(DialogTest, UserClosingTheWindowEndsTheDialogThroughThePump)
{
    int shown = 0;
    QObject::connect(&showMain, &QAction::triggered, [&shown] { ++shown; });
    host.windows.actions["aShow"] = &showMain;

    TDlgsInterf& other = start("demo");
    open(other, {});
    TDlgsInterf& dlg = start("chat");
    std::promise<void> release;
    auto released = release.get_future().share();
    host.factory.programs.back()->onCompile = [released] { released.wait(); };
    std::string text = dialogPackage({});
    dlg.ParsePackage(text);
    for (int n = 0; n < 10 && dlg.state() != S::Compiling; ++n)
        request->ProcessQueues(); // the window opens, then the compiler runs and waits
    ASSERT_TRUE(dlg.IsCompiling());
    QPointer<TdlgsForm> window = dlg.form();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(dlg.state(), S::Closing);
    request->ProcessQueues(); // passed over while it compiles
    EXPECT_TRUE(list.contains(&dlg));
    release.set_value();
    test::waitUntil([&] { return !dlg.IsCompiling(); });
    request->ProcessQueues();
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(shown, 0); // another dialog is still open
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.isNull());

    other.form()->close();
    request->ProcessQueues();
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(shown, 1); // the last dialog brings the main window back

    AppClosing = true;
    TDlgsInterf& last = start("demo");
    open(last, {});
    last.CloseInterface();
    request->ProcessQueues();
    AppClosing = false;
    EXPECT_EQ(shown, 1);
}

// A column of edits "field1", "field2"... below each other; with a number, the
// script gives that one the focus once the dialog is up.
std::string columnOfEdits(int count, int focused = 0)
{
    std::string script = "var Prev, Field, Chosen: TEdit; I: Integer;\n"
                         "procedure Initialized(Sender: TObject); begin Chosen.SetFocus; end;\n"
                         "begin\n"
                         "  for I := 1 to "
                         + std::to_string(count)
                         + " do begin\n"
                           "    if I = 1 then\n"
                           "      Field := TEdit.Create(self, 'field1', lpMatchParent, lp24px, [rpTop], nil, nil)\n"
                           "    else\n"
                           "      Field := TEdit.Create(self, 'field' + IntToStr(I), lpMatchParent, lp24px, nil, "
                           "[raBelow], Prev);\n"
                           "    if I = "
                         + std::to_string(focused)
                         + " then Chosen := Field;\n"
                           "    Prev := Field;\n"
                           "  end;\n";
    if (focused > 0)
        script += "  self.OnInitialized := @Initialized;\n";
    return script + "  self.Init;\nend.";
}

// What of the window the keyboard can reach: every widget Tab stops at.
std::vector<QWidget*> tabStops(QWidget* window)
{
    std::vector<QWidget*> stops;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled() && !w->focusProxy())
            stops.push_back(w);
    return stops;
}

bool inSight(const FormScrollArea& area, const QWidget* control)
{
    const QRect shown(control->mapTo(area.viewport(), QPoint(0, 0)), control->size());
    return area.viewport()->rect().contains(shown);
}

// A form taller than the window scrolls to the control the script focuses, and
// Tab takes the view along; the scroll area is no stop of its own and never
// has the focus. Without a focus given, the first field takes it.
TEST_F(DialogTest, FormLargerThanTheWindowScrollsToTheFocusedControl)
{
    host.factory.realEngine = true;
    TDlgsInterf& dlg = start("tall");
    open(dlg, {}, columnOfEdits(30, 25));
    TdlgsForm* window = dlg.form();
    ASSERT_NE(window, nullptr);
    window->activateWindow();
    FormScrollArea& area = *window->scrollArea();
    QWidget* chosen = window->findChild<QWidget*>("field25");
    ASSERT_NE(chosen, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return chosen->hasFocus() && inSight(area, chosen); }))
        << "focus " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none")
        << ", at " << chosen->mapTo(area.viewport(), QPoint(0, 0)).y() << " size " << chosen->height() << " in "
        << area.viewport()->height() << " wide " << chosen->width() << " in " << area.viewport()->width()
        << ", scrolled to " << area.verticalScrollBar()->value() << " of " << area.verticalScrollBar()->maximum();
    EXPECT_GT(area.verticalScrollBar()->value(), 0);
    EXPECT_GE(window->mainPanel()->height(), 30 * 24);
    EXPECT_EQ(area.horizontalScrollBar()->maximum(), 0) << "as wide as the window";
    window->resize(260, window->height());
    EXPECT_TRUE(test::waitUntil([&] { return chosen->width() == area.viewport()->width(); }))
        << "edits as wide as the panel narrow with the window: " << chosen->width();
    EXPECT_EQ(area.horizontalScrollBar()->maximum(), 0);

    const std::vector<QWidget*> stops = tabStops(window);
    EXPECT_EQ(stops.size(), 30u);
    for (QWidget* stop : stops)
        EXPECT_TRUE(dlg.rootPanel()->native()->isAncestorOf(stop)) << stop->metaObject()->className();
    for (QWidget* own :
         std::initializer_list<QWidget*>{&area, area.viewport(), area.verticalScrollBar(), area.horizontalScrollBar()})
        EXPECT_EQ(own->focusPolicy(), Qt::NoFocus) << own->metaObject()->className();

    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(chosen, &tab);
    QWidget* next = window->findChild<QWidget*>("field26");
    EXPECT_TRUE(next->hasFocus());
    EXPECT_TRUE(test::waitUntil([&] { return inSight(area, next); }));
    QWidget* first = window->findChild<QWidget*>("field1");
    first->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(test::waitUntil([&] { return inSight(area, first) && area.verticalScrollBar()->value() == 0; }));
    dlg.CloseInterface();
    request->ProcessQueues();

    TDlgsInterf& plain = start("tall");
    open(plain, {}, columnOfEdits(30));
    plain.form()->activateWindow();
    QWidget* firstField = plain.form()->findChild<QWidget*>("field1");
    EXPECT_TRUE(test::waitUntil([&] { return firstField->hasFocus(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
    plain.CloseInterface();
    request->ProcessQueues();
}

// A form that fits has no scroll bars: its panel fills the window's client
// area as it did before the window could scroll.
TEST_F(DialogTest, FormThatFitsFillsTheWindowWithoutScrollBars)
{
    host.factory.realEngine = true;
    TDlgsInterf& dlg = start("small");
    open(dlg, {}, columnOfEdits(3));
    TdlgsForm* window = dlg.form();
    FormScrollArea& area = *window->scrollArea();
    ASSERT_TRUE(test::waitUntil([&] { return window->findChild<QWidget*>("field3")->isVisible(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(area.verticalScrollBar()->isVisible());
    EXPECT_FALSE(area.horizontalScrollBar()->isVisible());
    EXPECT_EQ(window->mainPanel()->size(), area.viewport()->size());
    EXPECT_EQ(area.viewport()->size(), window->centralWidget()->size());
    EXPECT_EQ(dlg.rootPanel()->native()->size(), window->mainPanel()->size());
    dlg.CloseInterface();
    request->ProcessQueues();
}

// The panel follows what is placed on its root panels, in both directions, and
// shrinks back to the window with them.
TEST(FormScrollArea, PanelGrowsAndShrinksWithTheControlsOnItsRootPanel)
{
    QWidget window;
    window.resize(320, 240);
    auto* area = new FormScrollArea(&window);
    area->setGeometry(window.rect());
    auto* root = new QWidget(area->panel());
    root->setGeometry(area->panel()->rect());
    auto* control = new QWidget(root);
    control->setGeometry(10, 10, 200, 100);
    window.show();
    QScrollBar* down = area->verticalScrollBar();
    QScrollBar* across = area->horizontalScrollBar();
    QCoreApplication::processEvents();
    EXPECT_EQ(down->maximum(), 0);
    EXPECT_EQ(across->maximum(), 0);

    control->setGeometry(10, 10, 700, 900);
    EXPECT_TRUE(test::waitUntil([&] { return down->maximum() > 0 && across->maximum() > 0; }));
    EXPECT_GE(area->panel()->height(), 910);
    EXPECT_GE(area->panel()->width(), 710);

    control->hide();
    EXPECT_TRUE(test::waitUntil([&] { return down->maximum() == 0 && across->maximum() == 0; }));
    EXPECT_EQ(area->panel()->size(), area->viewport()->size());
}

} // namespace
} // namespace qv
