/*
 * Checks the script controls against a fake host. It covers each control kind's events reaching
 * the host's recorded calls, names and captions taken from caption keys, and layout applied from
 * ControlLayout and kept as the window resizes. It also covers freeing and ownership, keys for
 * default, cancel and keypad Enter, context and main menus, list and combo range checks, edit
 * limits, selection on Tab, accessible text units, date parsing and the HTML viewer. Every test
 * gets a fresh Controls fixture whose root TSelf fills a 600 by 400 host window, and whose host
 * resolves only a fixed set of procedure names.
 */
#include "fakes/script_objects.h"

#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/crosscontrols_lists.h"
#include "scripthost/controls/crosscontrols_text.h"
#include "scripthost/controls/script_menus.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

// Tests that move focus or send keys call this first, so that the window is the active one while
// focus moves and focus events are delivered.
void showActive(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
}

// Freeing can defer a wrapper's deletion (see FreeFromItsOwnClickIsDeferred); delivering the
// posted DeferredDelete events now makes it happen before the test checks QPointer watchers or
// ends.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.window.resize(600, 400);
        root = host.adopt(std::make_unique<TSelf>(&host.window, &host));
        root->FillParent();
        root->setVisible(true);
        // These are the only procedure names the fake host resolves; a control made with any other
        // event name throws TScriptError, so tests insert names such as key or menu2 before using
        // them.
        host.procedures = {"click", "changed", "enter", "exit", "select", "checked", "menu"};
    }
    // Records calls, errors, spoken keys and opened links, and supplies captions, procedures and
    // the loading, reader and initialized flags the tests switch.
    FakeHost host;
    TSelf* root = nullptr;
};

// Each control is driven from the program side, not by the user. The host must see one call per
// change in creation order: click from the button and check box, changed from edit, memo and date
// edit, select from the combo, changed from the track bar. The list view was made with click, but
// OnSelect is replaced by select, so choosing row 0 gives select.
TEST_F(Controls, EveryKindFiresItsEventsThroughTheAdapter)
{
    auto* button = host.make<TButton>(root, "_app_ok~login", ControlLayout{}, "click", &host);
    button->button()->click();
    auto* check = host.make<TCheckBox>(root, "remember", false, ControlLayout{}, "click", &host);
    check->setChecked(true);
    auto* edit = host.make<TEdit>(root, "name", ControlLayout{}, "changed", &host);
    edit->setText("bob");
    auto* memo = host.make<TMemo>(root, "notes", ControlLayout{}, "changed", &host);
    memo->memo()->setPlainText("x");
    auto* date = host.make<TDateEdit>(root, "birthday", ControlLayout{}, "changed", &host);
    date->setText("2024-03-05");
    auto* combo = host.make<TComboBox>(root, "mode", ControlLayout{}, "select", &host);
    combo->Add("a");
    combo->Add("b");
    combo->setItemIndex(1);
    auto* track = host.make<TTrackBar>(root, "volume", ControlLayout{}, "changed", &host);
    track->setValue(40);
    auto* list = host.make<TListView>(root, "people", ControlLayout{}, "click", &host);
    list->setOnSelect(host.findScriptEvent("select"));
    list->Add({"ann"});
    list->setItemIndex(0);
    EXPECT_EQ(host.callNames(), (std::vector<std::string>{"click", "click", "changed", "changed", "changed", "select",
                                                          "changed", "select"}));
    for (const auto& call : host.calls)
        EXPECT_NE(call.sender, nullptr);
    // The first recorded call came from the button, so the sender is the wrapper, not its widget.
    EXPECT_EQ(host.calls.front().sender, button);
    EXPECT_TRUE(host.errors.empty());
}

// The part of a name before ~ is the caption key looked up in host.captions. The whole name
// becomes the control name with ~ turned into _, so _app_ok~first becomes _app_ok_first. A name
// that is not an identifier gives no name at all. An event of "0" is accepted though it is not
// among the procedures.
TEST_F(Controls, NamesCaptionsKindsAndAccessibleNames)
{
    host.captions["_app_ok"] = "OK";
    auto* a = host.make<TButton>(root, "_app_ok~first", ControlLayout{}, "", &host);
    auto* b = host.make<TButton>(root, "_app_ok~second", ControlLayout{}, "0", &host);
    auto* odd = host.make<TButton>(root, "Hello World!", ControlLayout{}, "", &host);
    EXPECT_EQ(a->caption(), "OK");
    EXPECT_EQ(b->caption(), "OK");
    EXPECT_EQ(a->GetName(), "_app_ok_first");
    EXPECT_EQ(b->GetName(), "_app_ok_second");
    EXPECT_EQ(odd->GetName(), ""); // not an identifier: left unnamed
    // The caption becomes the accessible name, the hint the accessible description, and
    // NativeClassProperty holds the kind in upper case.
    EXPECT_EQ(a->native()->accessibleName(), "OK");
    EXPECT_EQ(a->native()->property(NativeClassProperty).toString(), "TBUTTON");
    auto* edit = host.make<TEdit>(root, "login", ControlLayout{}, "", &host);
    edit->setHint("Your name");
    EXPECT_EQ(edit->native()->accessibleDescription(), "Your name");
    EXPECT_EQ(edit->native()->property(NativeClassProperty).toString(), "TEDIT");
    auto* label = host.make<TLabel>(root, "login_label", LabelLayout, &host);
    label->setFocusControl(edit);
    EXPECT_EQ(label->focusControl(), edit);
    EXPECT_EQ(label->label()->buddy(), edit->native());
    // An event naming a procedure outside host.procedures throws while the control is being made.
    EXPECT_THROW(host.make<TButton>(root, "x", ControlLayout{}, "missing", &host), TScriptError);
}

// A label ignores enabled = false in its layout and stays enabled; a panel gets neither a caption
// nor a name.
TEST_F(Controls, LabelIsAlwaysEnabledAndPanelHasNoCaption)
{
    ControlLayout disabled;
    disabled.enabled = false;
    auto* label = host.make<TLabel>(root, "caption", disabled, &host);
    EXPECT_TRUE(label->enabled());
    auto* panel = host.make<TPanel>(root, PanelLayout, &host);
    EXPECT_EQ(panel->caption(), "");
    EXPECT_EQ(panel->GetName(), "");
}

// Left margin 5 and right margin 7 shrink a match-parent width: x is 5 and width is 600 - 5 - 7 =
// 588. The height may come out larger than the asked 24 pixels but never smaller.
TEST_F(Controls, LayoutIsAppliedToTheWidgets)
{
    ControlLayout l;
    l.height = lp24px;
    auto* button = host.make<TButton>(root, "ok", l, "", &host);
    button->setMargins({5, 0, 7, 0});
    button->Init();
    EXPECT_EQ(button->native()->x(), 5);
    EXPECT_EQ(button->native()->width(), 600 - 12);
    EXPECT_GE(button->native()->height(), 24);
    EXPECT_FALSE(button->autoSize());

    ControlLayout below;
    below.width = lpHalfOfParent;
    below.toAnchor = PositionBit(raBelow);
    below.toParent = PositionBit(rpRight);
    below.anchor = button;
    auto* edit = host.make<TEdit>(root, "name", below, "", &host);
    edit->Init();
    EXPECT_EQ(edit->native()->width(), 286);
    // QRect::bottom() is y + height - 1, so bottom() + 1 is the first row under the button;
    // likewise right() + 1 == 600 means the edit touches the parent's right side, as rpRight asks.
    EXPECT_EQ(edit->native()->y(), button->native()->geometry().bottom() + 1);
    EXPECT_EQ(edit->native()->geometry().right() + 1, 600);

    // Anchors stay live when the window grows.
    host.window.show();
    // Resizing after show re-runs the layout with no further Init: the button becomes 800 - 12
    // wide and the edit still ends at the new right edge.
    host.window.resize(800, 400);
    EXPECT_EQ(button->native()->width(), 800 - 12);
    EXPECT_EQ(edit->native()->geometry().right() + 1, 800);
}

// Freeing a control removes it from its parent's children. Freeing a panel also destroys the
// controls it still holds: the QPointer to inner goes null and the registry no longer holds it.
// GetChild with an index past the count throws.
TEST_F(Controls, FreedControlsLeaveTheirParentAndTakeTheirChildren)
{
    auto* panel = host.make<TPanel>(root, PanelLayout, &host);
    auto* inner = host.make<TButton>(panel, "inner", ControlLayout{}, "", &host);
    auto* other = host.make<TButton>(panel, "other", ControlLayout{}, "", &host);
    ASSERT_EQ(panel->ChildCount(), 2);
    QPointer<TControl> watchInner = inner;
    other->free();
    EXPECT_EQ(panel->ChildCount(), 1);
    EXPECT_THROW(panel->GetChild(5), TScriptError);
    panel->free();
    EXPECT_TRUE(watchInner.isNull());
    EXPECT_FALSE(host.reg.holds(inner));
    EXPECT_EQ(root->ChildCount(), 0);
    flushDeletes();
}

TEST_F(Controls, WrapperOutlivingItsWidgetAndAFreedAnchor)
{
    auto* panel = host.make<TPanel>(root, PanelLayout, &host);
    auto* button = host.make<TButton>(panel, "b", ControlLayout{}, "", &host);
    // Deleting the panel's widget directly also deletes its child widgets. The button wrapper then
    // reports a null native and an empty caption, and it can still be freed afterwards.
    delete panel->native(); // Qt takes the button's widget with it
    EXPECT_EQ(button->native(), nullptr);
    EXPECT_EQ(button->caption(), "");
    button->free();
    panel->free();

    // Freeing an anchor clears it from the controls anchored to it. With exact width and height
    // and no anchor left, Init leaves the label where it was moved, at (3, 4).
    auto* anchor = host.make<TButton>(root, "anchor", ControlLayout{}, "", &host);
    ControlLayout l;
    l.width = lpExact;
    l.height = lpExact;
    l.toAnchor = PositionBit(raBelow);
    l.anchor = anchor;
    auto* label = host.make<TLabel>(root, "label", l, &host);
    label->native()->move(3, 4);
    anchor->free();
    EXPECT_EQ(label->anchor(), nullptr);
    label->Init();
    EXPECT_EQ(label->native()->pos(), QPoint(3, 4));
    flushDeletes();
}

// Freeing a control from inside its own click handler (args[0] is the sender) unregisters it at
// once. The object stays alive until the posted deletes are delivered, so the QPointer is still
// set inside the handler and null only after flushDeletes.
TEST_F(Controls, FreeFromItsOwnClickIsDeferred)
{
    auto* button = host.make<TButton>(root, "b", ControlLayout{}, "click", &host);
    QPointer<TButton> watch = button;
    host.behaviour["click"] = [&](EventArgs& args) {
        static_cast<TScriptObject*>(std::get<TScriptObject*>(args[0]))->free();
        EXPECT_FALSE(watch.isNull());
    };
    button->button()->click();
    EXPECT_FALSE(host.reg.holds(button));
    flushDeletes();
    EXPECT_TRUE(watch.isNull());
}

// While host.loading is set, a click calls no procedure; instead the host speaks the
// _app_please_wait caption key.
TEST_F(Controls, ClickWhileLoadingSaysPleaseWait)
{
    auto* button = host.make<TButton>(root, "b", ControlLayout{}, "click", &host);
    host.loading = true;
    button->button()->click();
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.spoken, std::vector<std::string>{"_app_please_wait"});
}

// Return sent to the edit presses the default button, and Escape presses the cancel one, giving
// click then exit. The Tab chain follows creation order: edit, ok, cancel.
TEST_F(Controls, EnterPressesDefaultEscPressesCancelTabFollowsCreation)
{
    showActive(host.window);
    auto* edit = host.make<TEdit>(root, "name", ControlLayout{}, "", &host);
    auto* ok = host.make<TButton>(root, "ok", ControlLayout{}, "click", &host);
    auto* cancel = host.make<TButton>(root, "cancel", ControlLayout{}, "exit", &host);
    host.procedures.insert("exit");
    cancel->setOnClick(host.findScriptEvent("exit"));
    ok->setDefault(true);
    cancel->setCancel(true);
    edit->SetFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(edit->native(), &enter);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(edit->native(), &esc);
    EXPECT_EQ(host.callNames(), (std::vector<std::string>{"click", "exit"}));
    EXPECT_EQ(edit->native()->nextInFocusChain(), ok->native());
    EXPECT_EQ(ok->native()->nextInFocusChain(), cancel->native());
}

// While a screen reader runs, the keypad's Enter is its where-am-I: it
// reaches no script's key event and presses neither the focused button nor
// the window's default one. Without a reader it is Enter.
TEST_F(Controls, TheKeypadEnterActsOnlyWithoutAScreenReader)
{
    showActive(host.window);
    auto* edit = host.make<TEdit>(root, "name", ControlLayout{}, "", &host);
    host.procedures.insert("key");
    edit->setOnKeyDown(host.findScriptEvent("key"));
    auto* ok = host.make<TButton>(root, "ok", ControlLayout{}, "click", &host);
    ok->setDefault(true);
    // Focus moves to the widget first so that it receives the key as the focused one; Key_Enter
    // with KeypadModifier is the keypad key, unlike Key_Return.
    const auto keypadEnter = [](QWidget* on) {
        on->setFocus();
        QTest::keyClick(on, Qt::Key_Enter, Qt::KeypadModifier);
    };
    host.readerReads = true;
    keypadEnter(edit->native());
    keypadEnter(ok->native());
    EXPECT_TRUE(host.callNames().empty());
    host.readerReads = false;
    keypadEnter(edit->native());
    keypadEnter(ok->native());
    // Without a reader there are three calls: key from the edit's OnKeyDown, click from the
    // default ok while the edit has focus, then click from ok when it is focused itself.
    EXPECT_EQ(host.callNames(), (std::vector<std::string>{"key", "click", "click"}));
}

// Setting OnContextMenu runs the handler once straight away to fill the menu, and each
// ContextMenuPopup runs it again. The count stays 1 after two fills, so the menu is emptied before
// each fill. A context menu refuses submenus.
TEST_F(Controls, ContextMenuIsFilledAtOnceAndAtEveryPopup)
{
    auto* button = host.make<TButton>(root, "b", ControlLayout{}, "", &host);
    int fills = 0;
    host.behaviour["menu"] = [&](EventArgs& args) {
        auto* menu = qobject_cast<TMenu*>(std::get<TScriptObject*>(args[0]));
        ASSERT_NE(menu, nullptr);
        menu->AddItem(nullptr, "item", "click");
        ++fills;
    };
    button->setOnContextMenu(host.findScriptEvent("menu"));
    EXPECT_EQ(fills, 1);
    ASSERT_NE(button->contextMenu(), nullptr);
    EXPECT_EQ(button->contextMenu()->count(), 1);
    button->ContextMenuPopup();
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(button->contextMenu()->count(), 1);
    EXPECT_THROW(button->contextMenu()->AddSubmenu(nullptr, "sub"), TScriptError);
}

// Before host.isInitialized is set, setItemIndex changes the index without firing select. Once it
// is set, selecting the same index 2 again does fire select, so the event does not wait for a
// change. Index 3 is past the three items and throws, leaving the items untouched.
TEST_F(Controls, ComboSelectWaitsForTheInterfaceToRun)
{
    host.isInitialized = false;
    auto* combo = host.make<TComboBox>(root, "c", ControlLayout{}, "select", &host);
    for (const char* item : {"a", "b", "c"})
        combo->Add(item);
    combo->setItemIndex(2);
    EXPECT_TRUE(host.calls.empty());
    host.isInitialized = true;
    combo->setItemIndex(2);
    EXPECT_EQ(host.callNames(), std::vector<std::string>{"select"});
    EXPECT_THROW(combo->setItemIndex(3), TScriptError);
    EXPECT_EQ(combo->items(), (std::vector<std::string>{"a", "b", "c"}));
}

// Add returns the new row's index, and a row's further strings fill more columns, three here. The
// object passed with a row is found again by indexOfObject, and a row added without one gives
// nullptr. Any index outside 0 to count - 1 throws, for reading, deleting and selecting alike.
TEST_F(Controls, ListViewRowsSelectionChecksAndRangeChecks)
{
    auto* list = host.make<TListView>(root, "l", ControlLayout{}, "", &host);
    list->setOnSelect(host.findScriptEvent("select"));
    list->setOnChecked(host.findScriptEvent("checked"));
    EXPECT_EQ(list->Add({"ann", "online", "3"}, root), 0);
    EXPECT_EQ(list->list()->columnCount(), 3);
    EXPECT_EQ(list->Add({"bob"}), 1);
    list->setItemIndex(0);
    list->setItemIndex(1);
    EXPECT_EQ(host.callNames(), (std::vector<std::string>{"select", "select"}));
    EXPECT_EQ(list->itemIndex(), 1);
    list->setItem(0, {"anna", "away", "4", "ignored"});
    EXPECT_EQ(list->item(0), "anna");
    EXPECT_EQ(list->list()->topLevelItem(0)->text(2), "4");
    EXPECT_EQ(list->indexOfObject(root), 0);
    EXPECT_EQ(list->object(1), nullptr);
    for (int bad : {-1, 2, 1000})
        EXPECT_THROW(list->item(bad), TScriptError) << bad;
    EXPECT_THROW(list->Delete(2), TScriptError);
    EXPECT_THROW(list->setItemIndex(7), TScriptError);

    // With check boxes on, ticking row 0 first selects that row and then fires checked.
    host.calls.clear();
    list->setCheckboxes(true);
    list->list()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(host.callNames(), (std::vector<std::string>{"select", "checked"}));
    EXPECT_TRUE(list->isChecked(0));
    EXPECT_EQ(list->itemIndex(), 0);
}

// Password mode changes what the line edit displays, but text() still returns the real text.
// MaxLength 0 means no limit, proven with 40000 characters, while a positive limit cuts longer
// text to that length in an edit and a memo alike. Moving focus from the edit to the memo fires
// the edit's enter and then its exit.
TEST_F(Controls, EditPasswordLimitsAndFocusEvents)
{
    showActive(host.window);
    auto* edit = host.make<TEdit>(root, "pw", ControlLayout{}, "", &host);
    edit->setOnEnter(host.findScriptEvent("enter"));
    edit->setOnExit(host.findScriptEvent("exit"));
    edit->setText("secret");
    edit->setPassword(true);
    EXPECT_TRUE(edit->password());
    EXPECT_NE(edit->edit()->displayText(), "secret");
    EXPECT_EQ(edit->text(), "secret");
    edit->setMaxLength(0);
    edit->setText(std::string(40000, 'x'));
    EXPECT_EQ(edit->text().size(), 40000u); // 0 is no limit
    edit->setMaxLength(3);
    edit->setText("abcdef");
    EXPECT_EQ(edit->text(), "abc");

    auto* memo = host.make<TMemo>(root, "m", ControlLayout{}, "", &host);
    memo->setMaxLength(4);
    memo->setText("hello");
    EXPECT_EQ(memo->text(), "hell");

    edit->SetFocus();
    memo->SetFocus();
    EXPECT_EQ(host.callNames(), (std::vector<std::string>{"enter", "exit"}));
}

// Tab or Backtab into a field selects its text, so that what is typed
// replaces it; a click or a script's SetFocus leaves the caret where it was.
// The selection comes once the focus change is over (a screen reader hears the
// field before its selection), or at the first key typed before that; the
// field left keeps its selection (a reader would hear it cleared).
TEST_F(Controls, TabIntoAnEditSelectsItsTextAndTypingReplacesIt)
{
    showActive(host.window);
    auto* first = host.make<TEdit>(root, "first", ControlLayout{}, "", &host);
    first->setText("15");
    auto* second = host.make<TEdit>(root, "second", ControlLayout{}, "", &host);
    second->setText("3");
    first->SetFocus();
    EXPECT_FALSE(first->edit()->hasSelectedText());
    QTest::keyClick(first->edit(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), second->edit());
    // The tab-in selection of "3" is replaced by the typed "4".
    QTest::keyClicks(second->edit(), "4");
    EXPECT_EQ(second->text(), "4");
    QTest::keyClick(second->edit(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), first->edit());
    EXPECT_FALSE(first->edit()->hasSelectedText());
    QCoreApplication::processEvents();
    EXPECT_EQ(first->edit()->selectedText(), "15");
    second->edit()->setSelection(0, 1); // a script's own selection
    QTest::keyClick(first->edit(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(second->edit()->selectedText(), "4");
    EXPECT_EQ(first->edit()->selectedText(), "15");
    QTest::keyClick(second->edit(), Qt::Key_Backtab);
    // Home is typed while the Backtab selection may still be pending, so the caret goes before
    // "15" and the typed "1" is inserted, giving "115" rather than replacing the text.
    QTest::keyClick(first->edit(), Qt::Key_Home); // the caret goes where the user puts it
    QTest::keyClicks(first->edit(), "1");
    EXPECT_EQ(first->text(), "115");
    // Focus by mouse click selects nothing.
    QTest::mouseClick(second->edit(), Qt::LeftButton);
    EXPECT_EQ(QApplication::focusWidget(), second->edit());
    EXPECT_FALSE(second->edit()->hasSelectedText());
}

// A screen reader asks a field for the character, word or line at an offset,
// the caret's at the end of what was typed among them; each answer comes (the
// toolkit's own search never ended for some) and holds what the field shows.
TEST_F(Controls, AnEditTellsTheUnitsOfItsTextAtEveryOffset)
{
    auto* edit = host.make<TEdit>(root, "name", ControlLayout{}, "", &host);
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(edit->edit())->textInterface();
    ASSERT_NE(text, nullptr);
    // Each case gives the shown text, an offset and a unit type, with the expected before, at and
    // after answers. text(start, end) must equal the at answer, so the range reported by
    // textAtOffset matches its text.
    struct Case {
        const char* shown;
        int offset;
        QAccessible::TextBoundaryType type;
        const char* before;
        const char* at;
        const char* after;
    };
    for (const Case& c : {
             // Offset 10 is the end of "hunter two": the word there is "two" and the one before it
             // "hunter " with its trailing space. Offset 6 is that space, which still belongs to
             // "hunter ".
             Case{"hunter two", 10, QAccessible::WordBoundary, "hunter ", "two", ""},
             Case{"hunter two", 6, QAccessible::WordBoundary, "", "hunter ", "two"},
             Case{"hunter two", 2, QAccessible::CharBoundary, "u", "n", "t"},
             Case{"hunter two", 10, QAccessible::CharBoundary, "o", "", ""},
             Case{"hunter two", 4, QAccessible::LineBoundary, "", "hunter two", ""},
             Case{"***", 3, QAccessible::WordBoundary, "", "***", ""},
             Case{"***", -1, QAccessible::SentenceBoundary, "", "***", ""},
             Case{"", 0, QAccessible::WordBoundary, "", "", ""},
         }) {
        edit->setText(c.shown);
        int start = -1;
        int end = -1;
        EXPECT_EQ(text->textBeforeOffset(c.offset, c.type, &start, &end), c.before) << c.shown << " " << c.offset;
        EXPECT_EQ(text->textAtOffset(c.offset, c.type, &start, &end), c.at) << c.shown << " " << c.offset;
        EXPECT_EQ(text->text(start, end), c.at);
        EXPECT_EQ(text->textAfterOffset(c.offset, c.type, &start, &end), c.after) << c.shown << " " << c.offset;
    }
}

// Year-first text with - or / and day-first text with ., - or / are read. Text that can't be read
// leaves the date unchanged, which is why "March 9" expects 8 March from the case before it.
// Impossible days or months throw and keep the date, and text() gives it back year-month-day.
TEST_F(Controls, DateTextShapesAndImpossibleDates)
{
    auto* date = host.make<TDateEdit>(root, "d", ControlLayout{}, "", &host);
    struct Case {
        const char* text;
        QDate expected;
    };
    const Case cases[] = {
        {"2024-03-05", {2024, 3, 5}}, {"05.03.2024", {2024, 3, 5}}, {"06-03-2024", {2024, 3, 6}},
        {"07/03/2024", {2024, 3, 7}}, {"2024/03/08", {2024, 3, 8}}, {"March 9", {2024, 3, 8}},
    };
    for (const auto& c : cases) {
        date->setText(c.text);
        EXPECT_EQ(date->dateEdit()->date(), c.expected) << c.text;
    }
    EXPECT_THROW(date->setText("2023-02-30"), TScriptError);
    EXPECT_THROW(date->setText("31.13.2024"), TScriptError);
    EXPECT_EQ(date->dateEdit()->date(), QDate(2024, 3, 8));
    EXPECT_EQ(date->text(), "2024-03-08");
}

// setText keeps the HTML exactly as given. The browser opens no links itself and loads nothing for
// a file image URL; a clicked anchor is passed to the host, which records it in opened.
TEST_F(Controls, HtmlViewLoadsNothingAndOpensLinksThroughTheProgram)
{
    auto* view = host.make<THTMLViewer>(root, "h", ControlLayout{}, &host);
    const std::string html = "<p>Hi <a href=\"https://example.org/x\">there</a>"
                             "<img src=\"file:///etc/passwd\"><img src=\"https://example.org/t.png\"></p>";
    view->setText(html);
    EXPECT_EQ(view->text(), html);
    EXPECT_FALSE(view->browser()->openLinks());
    EXPECT_TRUE(view->browser()->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/passwd")).isNull());
    emit view->browser()->anchorClicked(QUrl("https://example.org/x"));
    EXPECT_EQ(host.opened, std::vector<std::string>{"https://example.org/x"});
}

// Main-menu handlers run in the order they were added, at every DoMainMenu. Only menu adds an
// item, and the count is 1 after two rebuilds, so the menu is emptied between rebuilds.
TEST_F(Controls, RootPanelMenuHandlersRunInOrderAtEveryRebuild)
{
    QWidget bar;
    TMenu menu(&bar, TMenu::Kind::MainMenu, &host);
    host.procedures.insert("menu2");
    root->addMainMenuHandler(host.findScriptEvent("menu"));
    root->addMainMenuHandler(host.findScriptEvent("menu2"));
    host.behaviour["menu"] = [](EventArgs& args) {
        qobject_cast<TMenu*>(std::get<TScriptObject*>(args[0]))->AddItem(nullptr, "a", "click");
    };
    root->DoMainMenu(menu);
    root->DoMainMenu(menu);
    EXPECT_EQ(host.callNames(), (std::vector<std::string>{"menu", "menu2", "menu", "menu2"}));
    EXPECT_EQ(menu.count(), 1);
}

} // namespace
