// Controls, timers, menus, animations and images driven by real script
// procedures through the engine's event adapters, and the script's weak
// handles on objects the host frees.
#include "script_host.h"
#include "support/qt_scratch_dir.h"

#include "scripthost/controls/key_codes.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

using Lines = std::vector<std::string>;

// Dispatches the pending DeferredDelete events of every object, so anything scheduled with
// deleteLater is really destroyed. A QPointer to such an object reads as null only after this
// runs.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each test gets a fresh ScriptHost. SetUp builds the root panel, which also makes it known to
// scripts as "Form", so it must run before any script that names Form.
class ScriptEvents : public ::testing::Test {
protected:
    void SetUp() override { root = host.makeRoot(); }
    ScriptHost host;
    TSelf *root = nullptr;
};

// The button names its procedure as a string and the check box passes @Toggled; both reach the
// script with the control as Sender. The name 'ok~login' reads back as Caption 'ok', so the text
// from the tilde on does not show in the caption.
TEST_F(ScriptEvents, ButtonCheckBoxAndEditCallTheirProceduresWithTheControlAsSender)
{
    ASSERT_EQ(host.run("var ok: TButton; remember: TCheckBox; name: TEdit;"
                       "procedure Clicked(Sender: TObject); begin Print('clicked ' + TButton(Sender).Caption); end;"
                       "procedure Toggled(Sender: TObject);"
                       "begin if TCheckBox(Sender).Checked then Print('on') else Print('off'); end;"
                       "procedure Changed(Sender: TObject); begin Print('text ' + TEdit(Sender).Text); end;"
                       "begin ok := TButton.Create(Form, 'ok~login', 'Clicked');"
                       " remember := TCheckBox.Create(Form, 'remember', false, @Toggled);"
                       " name := TEdit.Create(Form, 'name', 'Changed'); end."),
              "");
    // created<T>() with no index is the first registered object of that class, here the only one.
    host.created<TButton>()->button()->click();
    // Two changes of state give two calls, and each call reads the state already set, so the
    // output is "on" then "off".
    host.created<TCheckBox>()->setChecked(true);
    host.created<TCheckBox>()->setChecked(false);
    host.created<TEdit>()->edit()->setText("bob");
    EXPECT_EQ(host.printed, (Lines{"clicked ok", "on", "off", "text bob"}));
    EXPECT_TRUE(host.errors.empty());
}

// The Key parameter is var, and the edit acts on the value the script leaves. A (65) is rewritten
// to 66, so 'b' is typed. X (88) passes unchanged. Q (81) is set to 0, so nothing is inserted. The
// script prints each code before changing it.
TEST_F(ScriptEvents, KeyDownWritesTheScriptsKeyBack)
{
    ASSERT_EQ(host.run("var name: TEdit;"
                       "procedure KeyDown(Sender: TObject; var Key: Word);"
                       "begin Print(IntToStr(Key)); if Key = 65 then Key := 66 else if Key = 81 then Key := 0; end;"
                       "begin name := TEdit.Create(Form, 'name'); name.onKeyDown := @KeyDown; end."),
              "");
    QLineEdit *edit = host.created<TEdit>()->edit();
    // The field starts empty, so its text afterwards is only what the key presses inserted.
    edit->clear();
    const std::pair<Qt::Key, const char *> keys[] = {{Qt::Key_A, "a"}, {Qt::Key_X, "x"}, {Qt::Key_Q, "q"}};
    for (const auto &[key, text] : keys) {
        // The event's text is the character the edit would insert; the key is the code the script
        // receives and may rewrite.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
        QApplication::sendEvent(edit, &press);
    }
    EXPECT_EQ(edit->text(), "bx");  // a became b, q was swallowed
    EXPECT_EQ(host.printed, (Lines{"65", "88", "81"}));
}

// Interval 100 with aEnabled true. Advancing 1000 ms could give ten ticks, but the third tick
// disables the timer, so only three print. Restart re-enables it, and 100 ms later n reaches 4.
TEST_F(ScriptEvents, TimerTicksOnTheSteppedClockUntilTheScriptStopsIt)
{
    ASSERT_EQ(host.run("var t: TTimer; n: Integer;"
                       "procedure Tick(Sender: TObject);"
                       "begin n := n + 1; Print(IntToStr(n)); if n = 3 then TTimer(Sender).Enabled := false; end;"
                       "procedure Restart; begin t.Enabled := true; end;"
                       "begin t := TTimer.Create(100, 'Tick', true); end."),
              "");
    // The stepped clock fires the timer's ticks inside advance, so the output can be checked right
    // after the call.
    host.clock.advance(1000);
    EXPECT_EQ(host.printed, (Lines{"1", "2", "3"}));
    EXPECT_EQ(host.callScript("Restart"), "");
    host.clock.advance(100);
    EXPECT_EQ(host.printed.size(), 4u);

    // The host frees the timer (the interface unloads it): the script's handle is a clean error.
    host.reg.take(host.created<TTimer>()).reset();
    // The error names the class and member that was used. After this, no further ticks arrive, so
    // the count stays at 4.
    EXPECT_EQ(host.callScript("Restart"), "Object was freed: TTimer.Enabled");
    host.clock.advance(1000);
    EXPECT_EQ(host.printed.size(), 4u);
}

// Assigning onContextMenu runs Fill at once. Only the first fill stores its item in kept.
// Triggering the item prints 'open ' plus its caption 'open'. When the popup rebuilds the menu,
// the kept item is one that was removed.
TEST_F(ScriptEvents, MenuItemsClickAndGoStaleWhenTheMenuIsRebuilt)
{
    ASSERT_EQ(host.run("var ok: TButton; kept: TMenuItem; fills: Integer;"
                       "procedure Open(Sender: TObject); begin Print('open ' + TMenuItem(Sender).Caption); end;"
                       "procedure Fill(Sender: TObject); var item: TMenuItem;"
                       "begin fills := fills + 1; item := TMenu(Sender).AddItem(nil, 'open', 'Ctrl+O', @Open);"
                       " if fills = 1 then kept := item; end;"
                       "procedure UseKept; begin Print(kept.Caption); end;"
                       "begin ok := TButton.Create(Form, 'ok'); ok.onContextMenu := @Fill; end."),
              "");
    // The same TMenu object is reused after the rebuild, so this pointer is still read after
    // ContextMenuPopup.
    TMenu *menu = host.created<TButton>()->contextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->count(), 1);  // filled at once by the first assignment
    menu->item(0)->action()->trigger();
    EXPECT_EQ(host.callScript("UseKept"), "");
    EXPECT_EQ(host.printed, (Lines{"open open", "open"}));

    // Fill runs a second time (fills = 2), so kept still points at the first item, which the
    // rebuild emptied out.
    host.created<TButton>()->ContextMenuPopup();  // the popup opens: emptied and filled again
    EXPECT_EQ(menu->count(), 1);
    EXPECT_EQ(host.callScript("UseKept"), "Object was freed: TMenuItem.Caption");
    menu->item(0)->action()->trigger();
    // The new item is bound to Open like the old one, so its click prints the same line.
    EXPECT_EQ(host.printed.back(), "open open");
}

// The surface is made from C++, not by the script. Its handle is passed to the script procedure
// Hook, which assigns onMouseDown. The animation's end calls Done with the animation as Sender.
TEST_F(ScriptEvents, SurfaceMouseAndAnimationEndCallTheirProcedures)
{
    ASSERT_EQ(host.run("procedure Done(Sender: TObject); begin Print('done ' + TSurfaceAnimation(Sender).Data); end;"
                       "procedure Down(Sender: TObject; x, y: Integer); begin Print(IntToStr(x) + ',' + IntToStr(y)); end;"
                       "procedure Hook(s: TSurface); begin s.onMouseDown := @Down; end;"
                       "begin end."),
              "");
    host.window.show();
    auto *surface = host.make<TSurface>(root, "", ControlLayout{}, &host);
    // The size keeps the press point (12, 34) inside the widget. The script receives the event's
    // local coordinates as x and y.
    surface->native()->resize(200, 100);
    // callProcedure takes an array of arguments; Hook has one, the surface's script value.
    engine::Variant hook[1] = {surface->scriptValue()};
    ASSERT_TRUE(host.script.callProcedure("Hook", hook));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(12, 34), QPointF(12, 34), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(surface->native(), &press);
    EXPECT_EQ(host.printed, (Lines{"12,34"}));
    host.printed.clear();

    auto image = TBitMapImage::CreateBlank(10, 10, 0);
    // "Done" is the procedure to call at the end, and the string "card" becomes the animation's
    // Data, which Done prints.
    surface->moveBitmap(*image, 0, 0, 100, 0, 100, 0, "Done", std::string("card"));
    surface->Refresh();
    // After 60 ms the animation has not ended. By 120 ms it has, and Done has run exactly once.
    host.clock.advance(60);
    EXPECT_TRUE(host.printed.empty());
    host.clock.advance(60);
    EXPECT_EQ(host.printed, (Lines{"done card"}));
}

// Free inside the click takes the button out of the registry at once, but the Qt object stays
// alive until deferred deletes run. That keeps the click from running on a destroyed widget.
TEST_F(ScriptEvents, ControlFreedInsideItsOwnClickGoesWhenTheClickHasReturned)
{
    ASSERT_EQ(host.run("var ok: TButton;"
                       "procedure Clicked(Sender: TObject); begin TButton(Sender).Free; Print(TButton(Sender).Caption); end;"
                       "procedure UseOk; begin Print(ok.Caption); end;"
                       "begin ok := TButton.Create(Form, 'ok', 'Clicked'); end."),
              "");
    TButton *button = host.created<TButton>();
    QPointer<TButton> watch = button;
    // The click runs Clicked: Free succeeds, and reading Caption on the freed handle raises. That
    // error goes to host.errors, so nothing is printed.
    button->button()->click();
    // The script's own use after Free is a clean error in the event, reported by the host;
    // it names the object's own class, not the class that registered Caption.
    EXPECT_EQ(host.errors, (Lines{"Object was freed: TButton.Caption"}));
    EXPECT_FALSE(host.reg.holds(button));
    EXPECT_FALSE(watch.isNull());
    flushDeletes();
    EXPECT_TRUE(watch.isNull());
    // Even after the widget is really deleted, the script's stored handle still reads as freed
    // rather than crashing.
    EXPECT_EQ(host.callScript("UseOk"), "Object was freed: TButton.Caption");
    EXPECT_TRUE(host.printed.empty());
}

// A procedure name that does not exist, or one whose parameter count differs from the event's,
// makes the run fail. The TTimer names '0' and '' do not.
TEST_F(ScriptEvents, EventNamesMustBeProceduresWithTheEventsParameters)
{
    const std::pair<const char *, const char *> cases[] = {
        {"begin TButton.Create(Form, 'ok', 'Nope'); end.", "Method event not found: Nope"},
        {"procedure Two(a, b: Integer); begin end; begin TButton.Create(Form, 'ok', 'Two'); end.",
         "Procedure 'Two' takes 2 parameters, the event passes 1"},
        {"var t: TTimer; begin t := TTimer.Create(10, '0', true); t := TTimer.Create(10, ''); end.", ""},
    };
    for (const auto &[source, error] : cases) {
        // run appends " at line:col" to errors, so only the start of the message is compared.
        const std::string result = host.run(source), expected = error;
        // rfind(expected, 0) == 0 is a prefix test. An empty expected result requires the run to
        // succeed outright.
        EXPECT_TRUE(expected.empty() ? result.empty() : result.rfind(expected, 0) == 0) << source << ": " << result;
    }
}

// The exception in the handler is caught and reported through the script's error callback. The
// button stays usable, so the second click reports the same message again.
TEST_F(ScriptEvents, ErrorsInsideEventsAreReportedAndTheEventLoopGoesOn)
{
    ASSERT_EQ(host.run("procedure Clicked(Sender: TObject); begin raise Exception.Create('bad click'); end;"
                       "begin TButton.Create(Form, 'ok', 'Clicked'); end."),
              "");
    host.created<TButton>()->button()->click();
    host.created<TButton>()->button()->click();
    EXPECT_EQ(host.errors, (Lines{"bad click", "bad click"}));
}

// With a 10 ms interval, advance(10) gives one tick. After clear the timer still exists and keeps
// ticking, but its bound procedure does nothing and reports no error.
TEST_F(ScriptEvents, ClearedProgramLeavesHandlersThatDoNothing)
{
    ASSERT_EQ(host.run("procedure Tick(Sender: TObject); begin Print('tick'); end;"
                       "begin TTimer.Create(10, 'Tick', true); end."),
              "");
    host.clock.advance(10);
    host.script.clear();
    host.clock.advance(100);
    EXPECT_EQ(host.printed, (Lines{"tick"}));
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(ScriptEvents, PurgedImageIsAFreedHandle)
{
    test::QtScratchDir dir;
    // Writes a 9×4 image into the scratch directory, so LoadImage('dot.png') finds it through the
    // path given to SetPath.
    QImage(9, 4, QImage::Format_RGB32).save(dir.filePath("dot.png"));
    host.images.SetPath(dir.path().toStdString());
    ASSERT_EQ(host.run("var img: TBitmapImage;"
                       "procedure UseImage; begin Print(IntToStr(img.Width)); end;"
                       "begin img := LoadImage('dot.png'); UseImage; end."),
              "");
    // After 61 s on the stepped clock, Purge frees the loaded image, and the script's img handle
    // goes stale.
    host.clock.advance(61 * 1000);
    host.images.Purge();
    EXPECT_EQ(host.callScript("UseImage"), "Object was freed: TBitmapImage.Width");
    EXPECT_EQ(host.printed, (Lines{"9"}));
}

// ToScriptValue maps each EventArg alternative to the matching script kind. An empty EventArg
// gives a nullish value. A null object pointer still gives an object-kind value, not a nullish
// one.
TEST(EventArguments, ConvertToScriptValuesAndBack)
{
    const EventArg none;
    EXPECT_TRUE(ToScriptValue(none).isNullish());
    EXPECT_EQ(ToScriptValue(EventArg{std::int32_t{-7}}).toInt(), -7);
    EXPECT_EQ(ToScriptValue(EventArg{std::string("x")}).toString(), "x");
    EXPECT_TRUE(ToScriptValue(EventArg{true}).toBool());
    EXPECT_DOUBLE_EQ(ToScriptValue(EventArg{2.5}).toDouble(), 2.5);
    EXPECT_TRUE(ToScriptValue(EventArg{static_cast<TScriptObject *>(nullptr)}).isObject());

    // A var argument keeps the kind of its slot.
    EXPECT_EQ(std::get<std::int32_t>(FromScriptValue(engine::Variant("12"), EventArg{std::int32_t{0}})), 12);
    EXPECT_EQ(std::get<std::string>(FromScriptValue(engine::Variant(3), EventArg{std::string()})), "3");
    EXPECT_TRUE(std::get<bool>(FromScriptValue(engine::Variant(true), EventArg{false})));
    EXPECT_EQ(std::get<std::int32_t>(FromScriptValue(engine::Variant(4), none)), 4);
    // 1 << 40 does not fit in int32, and "x1" is not a number; both are refused with TScriptError
    // rather than being cut down.
    EXPECT_THROW(FromScriptValue(engine::Variant::int64(1LL << 40), EventArg{std::int32_t{0}}), TScriptError);
    EXPECT_THROW(FromScriptValue(engine::Variant("x1"), EventArg{std::int32_t{0}}), TScriptError);

    // Objects come back unchanged or as nil, never as another object.
    FakeHost host;
    auto *timer = host.make<TTimer>(&host, 10, "");
    auto *other = host.make<TTimer>(&host, 10, "");
    // The slot holds timer, so only timer's own handle or nil may come back. The other timer is
    // refused even when the slot is empty.
    const EventArg slot{static_cast<TScriptObject *>(timer)};
    EXPECT_EQ(std::get<TScriptObject *>(FromScriptValue(timer->scriptValue(), slot)), timer);
    EXPECT_EQ(std::get<TScriptObject *>(FromScriptValue(engine::Variant::nil(), slot)), nullptr);
    EXPECT_THROW(FromScriptValue(other->scriptValue(), slot), TScriptError);
    EXPECT_THROW(FromScriptValue(other->scriptValue(), none), TScriptError);
}

// ScriptObjectOf turns a script value into the live host object behind it. It returns nullptr for
// nil. It throws for non-objects, for objects of the wrong class, for objects the host did not
// register, and for freed handles.
TEST(EventArguments, OnlyLiveHostObjectsPassForScriptObjects)
{
    ScriptHost host;
    auto *timer = host.make<TTimer>(&host, 10, "");
    EXPECT_EQ(ScriptObjectOf(host.script, timer->scriptValue()), timer);
    EXPECT_EQ(ScriptObjectOf<TTimer>(host.script, timer->scriptValue()), timer);
    // The typed form also checks the class: a TTimer handle asked for as TMenuItem throws.
    EXPECT_THROW(ScriptObjectOf<TMenuItem>(host.script, timer->scriptValue()), TScriptError);
    EXPECT_EQ(ScriptObjectOf(host.script, engine::Variant::nil()), nullptr);
    EXPECT_THROW(ScriptObjectOf(host.script, engine::Variant(3)), TScriptError);

    // An object of another host class, and one the engine made, are refused.
    int foreign = 0;
    // An anchor over a plain int, under class name TUser, gives an object value the host never
    // registered.
    engine::ObjectAnchor anchor(&foreign, "TUser");
    EXPECT_THROW(ScriptObjectOf(host.script, anchor.value()), TScriptError);
    engine::Variant list;
    // Check stores its argument, so the TStringList the engine itself created can be handed to
    // ScriptObjectOf from C++.
    host.script.addFunction("procedure Check(o: TObject);", [&](engine::HostCall &c) {
        list = c.args[0];
        return engine::Variant();
    });
    ASSERT_EQ(host.run("var sl: TStringList; begin sl := TStringList.Create; Check(sl); end."), "");
    EXPECT_THROW(ScriptObjectOf(host.script, list), TScriptError);

    // A handle the host disposed of reads as freed, and as nil when asked again.
    const engine::Variant handle = timer->scriptValue();
    // Freeing through the object leaves the earlier handle copy stale.
    timer->free();
    EXPECT_THROW(ScriptObjectOf(host.script, handle), TScriptError);
}

// Each pair is checked in both directions: Qt key to script code, and script code back to Qt key.
TEST(KeyCodes, ScriptCodesAndBack)
{
    const std::pair<int, int> table[] = {
        {Qt::Key_Return, 13}, {Qt::Key_Escape, 27}, {Qt::Key_PageUp, 33}, {Qt::Key_Down, 40},
        {Qt::Key_Delete, 46}, {Qt::Key_0, 48},      {Qt::Key_Z, 90},      {Qt::Key_F1, 112},
        {Qt::Key_F12, 123},   {Qt::Key_Space, 32},  {Qt::Key_Backspace, 8}};
    for (const auto &[qt, code] : table) {
        EXPECT_EQ(ScriptKeyCode(qt), code) << qt;
        EXPECT_EQ(QtKeyOfScriptCode(code), qt) << code;
    }
    // This mapping goes one way only. Code 13 maps back to Key_Return, as the table shows.
    EXPECT_EQ(ScriptKeyCode(Qt::Key_Enter), 13);  // the keypad's Enter is Enter too
    // Keys without a script code map to 0, and codes without a Qt key, such as 0 and 124, map to 0
    // as well.
    EXPECT_EQ(ScriptKeyCode(Qt::Key_MediaPlay), 0);
    EXPECT_EQ(QtKeyOfScriptCode(0), 0);
    EXPECT_EQ(QtKeyOfScriptCode(124), 0);
}

} // namespace
