// Host registration: every kind of item, the handler contract, events,
// weak handles, calls by name and the errors a host or script runs into.

#include "test_host.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qv::engine::test {
namespace {

// Host-side object that scripts see as TWidget. The caption defaults to "w", which is what the
// event and removal tests print. The map backs the default Lines property, and the two adapters
// are stored here by the event binder.
struct Widget {
    std::string caption = "w";
    std::map<std::string, std::string> lines;
    std::shared_ptr<TfsCustomEvent> onClick;
    std::shared_ptr<TfsCustomEvent> onFocus;
    // Registered with this object's address, so handlers can cast c.instance back to Widget. When
    // a Widget in created is destroyed, script references taken from anchor.value() report "Object
    // was freed" instead of reaching the dead object.
    ObjectAnchor anchor{this, "TWidget"};
};

// Each test gets a fresh script with the same enums, constants, TWidget class, global functions
// and a global Widget object. The handlers log what reaches the host into calls and lastArgs.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Print must exist before any program is built, because almost every test reports through
        // print.lines.
        print.install(script);
        // Members are numbered from zero in order: g_female is 1, which makes the default in
        // Describe('p') give "p51", and g_neuter prints as 2.
        script.addEnum("TGender", "g_male, g_female, g_neuter");
        // Set members are bit values, not ordinals. SetPos([raBelow, raAlignLeft]) hands the host
        // an array holding 2 and 4.
        script.addEnumSet("TPos", "raAbove, raBelow, raAlignLeft");
        script.addConstant("ROLE_ADMIN", "Byte", Variant(3));
        script.addConstant("_http", "string", Variant("https://"));
        // Shared logger for several members. Handlers receive the member name in upper case
        // (DESCRIBE, DELETE), and lastArgs keeps only the latest call's arguments.
        auto record = [this](HostCall& c) {
            calls.push_back(std::string(c.name));
            lastArgs.assign(c.args.begin(), c.args.end());
            return Variant();
        };
        auto& w = script.addClass("TWidget", "TObject");
        // Each widget made by a script is owned by created, so clearing that vector is how a test
        // frees host objects behind the script's back. The first argument becomes the caption.
        w.addConstructor("Constructor Create(aName : String; aTag : integer = 0);", [this](HostCall& c) {
            created.push_back(std::make_unique<Widget>());
            created.back()->caption = c.args[0].toString();
            return created.back()->anchor.value();
        });
        // Fires the script handler bound to onClick, if there is one, with the receiver as Sender.
        // An unbound or nil-assigned event makes Click a no-op.
        w.addMethod("Procedure Click;", [record](HostCall& c) {
            record(c);
            auto* self = static_cast<Widget*>(c.instance);
            if (self->onClick) {
                // c.self is the script-side value of the receiver, so the event procedure can cast
                // Sender back to TWidget and read its Caption.
                Variant sender[1] = {c.self};
                self->onClick->call(sender);
            }
            return Variant();
        });
        // Missing trailing arguments are filled from the declaration before the handler runs, so
        // c.args always has three entries. For example, Describe('p') yields "p" + "5" + "1".
        w.addMethod("Function Describe(const prefix : string; n : Integer = 5; g : TGender = g_female) : string;",
                    [record](HostCall& c) {
                        record(c);
                        return Variant(c.args[0].toString() + c.args[1].toString() + c.args[2].toString());
                    });
        // Swapping the entries of c.args is enough for var parameters. The engine copies them back
        // into the caller's variables, so a=1, b=2 becomes a=2, b=1.
        w.addMethod("Procedure Swap(var a, b : Integer);", [record](HostCall& c) {
            record(c);
            std::swap(c.args[0], c.args[1]);
            return Variant();
        });
        w.addMethod("Procedure Delete;", record);
        w.addMethod("Procedure SetPos(p : TPos);", record);
        // The thrown host exception becomes a script exception. try/except can catch it with
        // ExceptionMessage "host failure", and uncaught it ends the run with that message and a
        // position.
        w.addMethod("Function Fail : Boolean;", [](HostCall&) -> Variant { throw std::runtime_error("host failure"); });
        // Passes "default" as the var speak argument. The adapter writes the procedure's change
        // back into args[1], giving "default!"; with no handler bound the default comes back
        // unchanged.
        w.addMethod("Function Focus : string;", [](HostCall& c) {
            auto* self = static_cast<Widget*>(c.instance);
            Variant args[2] = {c.self, Variant("default")};
            if (self->onFocus)
                self->onFocus->call(args);
            return args[1];
        });
        // Only the setter logs, and its name arrives as plain "CAPTION". That is why reading
        // Caption leaves no entry in calls.
        w.addProperty(
            "Caption", "String", [](HostCall& c) { return Variant(static_cast<Widget*>(c.instance)->caption); },
            [this](HostCall& c) {
                calls.push_back(std::string(c.name));
                static_cast<Widget*>(c.instance)->caption = c.args[0].toString();
                return Variant();
            });
        // No setter is given, so Tag is read-only. Assigning it is rejected at build time with
        // "Property is readonly".
        w.addProperty("Tag", "integer", [](HostCall&) { return Variant(7); });
        // Indexed getters arrive as "ITEMS.GET" with the index in args[0], so Items[3] returns
        // "item3".
        w.addIndexProperty("Items", "integer", "String", [this](HostCall& c) {
            calls.push_back(std::string(c.name));
            lastArgs.assign(c.args.begin(), c.args.end());
            return Variant("item" + c.args[0].toString());
        });
        // One handler serves both directions and tells them apart by name. On "LINES.SET", args
        // holds the index and then the value. Reading an unknown key inserts and returns an empty
        // string, which is why v['x'] adds nothing to "late".
        w.addDefaultProperty("Lines", "string", "String", [this](HostCall& c) {
            calls.push_back(std::string(c.name));
            auto* self = static_cast<Widget*>(c.instance);
            if (c.name == "LINES.SET")
                self->lines[c.args[0].toString()] = c.args[1].toString();
            return Variant(self->lines[c.args[0].toString()]);
        });
        // Called when a script assigns an event. The adapter is null when the script assigns nil.
        // The upper-case name ONCLICK selects onClick, and any other name goes to onFocus.
        auto binder = [this](HostCall& c, std::shared_ptr<TfsCustomEvent> adapter) {
            calls.push_back(std::string(c.name));
            auto* self = static_cast<Widget*>(c.instance);
            (c.name == "ONCLICK" ? self->onClick : self->onFocus) = std::move(adapter);
        };
        // Without a signature the event passes one argument. Binding a parameterless procedure
        // fails with "takes 0 parameters, the event passes 1".
        w.addEvent("onClick", binder);
        // The var in this signature is what lets the adapter copy speak back into the host's
        // argument array.
        w.addEvent("onFocus", binder, "Sender: TObject; var speak: string");
        script.addFunction("function Twice(x : Integer) : Integer;",
                           [](HostCall& c) { return Variant(c.args[0].toInt() * 2); });
        // Writing c.args[0] updates the caller's variable. Because n is var, a literal argument
        // such as Bump(3) is refused at build time with "Left side cannot be assigned to".
        script.addFunction("Procedure Bump(var n : Integer; by : Integer = 1);", [](HostCall& c) {
            c.args[0] = Variant(c.args[0].toInt() + c.args[1].toInt());
            return Variant();
        });
        // Var Char arguments may be string elements. SwapChars(s[1], s[3]) on 'abc' writes each
        // character back to its own index, giving "cba".
        script.addFunction("Procedure SwapChars(var a, b : Char);", [](HostCall& c) {
            std::swap(c.args[0], c.args[1]);
            return Variant();
        });
        // Registers the fixture's widget under a global name. removeObject later finds it as
        // "widget", so lookup ignores case.
        script.addObject("Widget", widget.anchor.value());
    }

    // The tests treat an empty result as success, and otherwise compare the error text with its
    // line:column position.
    std::string run(const std::string& source) { return runSource(script, source); }

    TfsScript script;
    PrintHost print;
    Widget widget;
    // Owns the widgets the script constructs. Declared after script, it is destroyed before it.
    std::vector<std::unique_ptr<Widget>> created;
    std::vector<std::string> calls;
    std::vector<Variant> lastArgs;
};

TEST_F(HostTest, HandlersGetUpperCaseNamesAndDefaults)
{
    // Only the first argument is given, so the defaults 5 and g_female fill the rest.
    EXPECT_EQ(run("begin Print(Widget.Describe('p')); Widget.Delete; end."), "");
    EXPECT_EQ(print.lines, (std::vector<std::string>{"p51"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"DESCRIBE", "DELETE"}));
}

TEST_F(HostTest, VarArgumentsAreWrittenBack)
{
    // Swap gives a=2, b=1. Bump(a, 10) makes a 12, and Bump(b) uses the default by=1 to make b 2.
    // Hence "12,2".
    EXPECT_EQ(run("var a, b: Integer; begin a := 1; b := 2; Widget.Swap(a, b); Bump(a, 10); Bump(b);"
                  " Print(IntToStr(a) + ',' + IntToStr(b)); end."),
              "");
    EXPECT_EQ(print.lines, (std::vector<std::string>{"12,2"}));
    print.lines.clear();
    // Characters of a string go back to where they were found, each to its own.
    EXPECT_EQ(run("var s: string; begin s := 'abc'; SwapChars(s[1], s[3]); Print(s); end."), "");
    EXPECT_EQ(print.lines, (std::vector<std::string>{"cba"}));
}

TEST_F(HostTest, PropertiesIndexedAndDefault)
{
    EXPECT_EQ(run("begin Widget.Caption := 'new'; Print(Widget.Caption + IntToStr(Widget.Tag));"
                  " Print(Widget.Items[3]); Widget['k'] := 'v'; Print(Widget.Lines['k'] + Widget['k']); end."),
              "");
    EXPECT_EQ(print.lines, (std::vector<std::string>{"new7", "item3", "vv"}));
    // The Caption read and the Items read add nothing beyond ITEMS.GET. Widget['k'] goes to the
    // default Lines property: one SET and then two GETs for the two reads.
    EXPECT_EQ(calls, (std::vector<std::string>{"CAPTION", "ITEMS.GET", "LINES.SET", "LINES.GET", "LINES.GET"}));
    EXPECT_EQ(widget.caption, "new");
}

TEST_F(HostTest, BuildErrorsName)
{
    // Positions are line:column of the offending token. In "begin Widget.Tag", column 14 is the T
    // of Tag, because "begin " takes six columns and "Widget." seven more.
    const std::pair<const char*, const char*> cases[] = {
        {"begin Widget.Tag := 1; end.", "Property is readonly: TWidget.Tag at 1:14"},
        {"begin Widget.Nope; end.", "Class TWidget has no member 'Nope' at 1:14"},
        {"begin Widget.Describe; end.", "Not enough actual parameters for 'Describe' at 1:14"},
        {"begin Twice(1, 2); end.", "Too many actual parameters for 'Twice' at 1:7"},
        {"begin Bump(3); end.", "Left side cannot be assigned to at 1:12"},
        {"begin Widget.Items := 'x'; end.", "Property 'Items' needs an index at 1:14"},
        {"var x: TNoSuchType; begin end.", "Unknown type 'TNoSuchType' at 1:8"},
    };
    for (const auto& [source, error] : cases)
        EXPECT_EQ(run(source), error) << source;
}

TEST_F(HostTest, UntypedReceiversBindAtRunTime)
{
    // Members on TObject and Variant receivers are looked up when the statement runs. So v.Nope
    // fails only after the earlier prints, at column 131.
    EXPECT_EQ(run("var o: TObject; v: Variant; begin o := Widget; v := o; Print(o.Describe('a', 1));"
                  " v.Caption := 'late'; Print(v.Caption + v['x']); v.Nope; end."),
              "Class TWidget has no member 'Nope' at 1:131");
    EXPECT_EQ(print.lines, (std::vector<std::string>{"a11", "late"}));
}

TEST_F(HostTest, EnumsSetsAndConstants)
{
    EXPECT_EQ(
        run("begin Widget.SetPos([raBelow, raAlignLeft]); Print(IntToStr(g_neuter) + _http + IntToStr(ROLE_ADMIN));"
            " if raBelow in [raAbove, raBelow] then Print('set'); end."),
        "");
    // The set argument reaches the host as a single array rather than as separate arguments.
    ASSERT_EQ(lastArgs.size(), 1u);
    ASSERT_TRUE(lastArgs[0].isArray());
    EXPECT_EQ(lastArgs[0].items()[0].toInt(), 2);
    EXPECT_EQ(lastArgs[0].items()[1].toInt(), 4);
    EXPECT_EQ(print.lines, (std::vector<std::string>{"2https://3", "set"}));
}

TEST_F(HostTest, EventsCallScriptProceduresWithWriteBack)
{
    // Events can be bound with @Procedure or with a procedure name as a string. Assigning nil
    // hands the binder a null adapter, so the second Click prints nothing.
    EXPECT_EQ(run("procedure Clicked(Sender: TObject); begin Print('clicked ' + TWidget(Sender).Caption); end;"
                  "procedure Focused(Sender: TObject; var speak: string); begin speak := speak + '!'; end;"
                  "begin Widget.onClick := @Clicked; Widget.onFocus := 'Focused'; Widget.Click; Print(Widget.Focus);"
                  " Widget.onClick := nil; Widget.Click; end."),
              "");
    EXPECT_EQ(print.lines, (std::vector<std::string>{"clicked w", "default!"}));
    EXPECT_EQ(widget.onClick, nullptr);
    ASSERT_NE(widget.onFocus, nullptr);
    EXPECT_EQ(widget.onFocus->procedureName(), "Focused");
    // A cleared program leaves adapters that do nothing.
    script.clear();
    Variant args[2] = {widget.anchor.value(), Variant("x")};
    EXPECT_TRUE(widget.onFocus->call(args).isNullish());
    EXPECT_EQ(args[1].toString(), "x");
}

TEST_F(HostTest, NestedRoutinesServeAsEvents)
{
    // Fired while the enclosing routine runs, the inner routine works in its frame;
    // fired later, it runs as long as it does not touch the enclosing locals.
    EXPECT_EQ(run("procedure Setup; var hits: Integer;"
                  "  procedure Clicked(Sender: TObject); begin hits := hits + 1; Print('hit ' + IntToStr(hits)); end;"
                  "  procedure Plain(Sender: TObject); begin Print('plain'); end;"
                  "begin hits := 40; Widget.onClick := @Clicked; Widget.Click; Widget.Click;"
                  " Print(IntToStr(hits)); Widget.onClick := @Plain; end;"
                  "begin Setup; Widget.Click; Widget.onClick := 'Setup.Clicked'; end."),
              "");
    EXPECT_EQ(print.lines, (std::vector<std::string>{"hit 41", "hit 42", "42", "plain"}));
    ASSERT_NE(widget.onClick, nullptr);
    EXPECT_EQ(widget.onClick->procedureName(), "Setup.Clicked");
    // Nested routines are found by the dotted name of their enclosing routine, regardless of case.
    EXPECT_TRUE(script.isProcedure("setup.clicked"));
    Variant args[1] = {widget.anchor.value()};
    // Outside Setup there is no frame holding hits. The call fails at 1:80, the first use of hits
    // inside Clicked.
    EXPECT_FALSE(script.callProcedure("Setup.Clicked", args));
    EXPECT_EQ(script.errorMessage(), "'hits' belongs to a routine that is not running");
    EXPECT_EQ(script.errorPos(), "1:80");
}

TEST_F(HostTest, FailedEventsNameTheEventAndProcedure)
{
    std::vector<std::string> reports;
    // The callback runs while the error details are current. errorEvent names the class and event
    // that called the failing procedure.
    script.setOnError([&](TfsScript& s) {
        reports.push_back(s.errorEvent() + " " + s.errorProcedure() + ": " + s.errorMessage() + " at " + s.errorPos());
    });
    // The exception in the handler is reported but does not escape Click, so the main program goes
    // on. Column 43 is where RaiseException starts.
    EXPECT_EQ(run("procedure Clicked(Sender: TObject); begin RaiseException('broken'); end;"
                  "begin Widget.onClick := @Clicked; Widget.Click; Print('goes on'); end."),
              "");
    EXPECT_EQ(reports, (std::vector<std::string>{"TWidget.onClick Clicked: broken at 1:43"}));
    EXPECT_EQ(print.lines, (std::vector<std::string>{"goes on"}));
    // A failure outside an adapter names no event.
    EXPECT_FALSE(script.callProcedure("Clicked", {}));
    EXPECT_EQ(script.errorEvent(), "");
}

TEST_F(HostTest, EventNeedsAMatchingProcedure)
{
    // Both the name and the parameter count are checked when the assignment runs. The position is
    // the start of the assignment statement.
    EXPECT_EQ(run("procedure P; begin end; begin Widget.onClick := 'Missing'; end."),
              "Unknown procedure 'Missing' at 1:31");
    EXPECT_EQ(run("procedure P; begin end; begin Widget.onClick := 'P'; end."),
              "Procedure 'P' takes 0 parameters, the event passes 1 at 1:31");
}

TEST_F(HostTest, FreedHostObjectIsAScriptError)
{
    EXPECT_EQ(run("var w: TWidget; o: TObject; procedure Use; begin Print(w.Caption); end; procedure UseLate; begin "
                  "Print(o.Caption); end;"
                  " begin w := TWidget.Create('made'); o := w; Use; end."),
              "");
    // Both the TWidget-typed w and the TObject-typed o are checked at the member access, so each
    // reports the freed object instead of reaching it.
    created.clear(); // the host frees the object
    EXPECT_FALSE(script.callProcedure("Use", {}));
    EXPECT_EQ(script.errorMessage(), "Object was freed: TWidget.Caption");
    EXPECT_EQ(script.errorPos(), "1:50");
    EXPECT_FALSE(script.callProcedure("UseLate", {}));
    EXPECT_EQ(script.errorMessage(), "Object was freed: TWidget.Caption");
    EXPECT_EQ(print.lines, (std::vector<std::string>{"made"}));
}

TEST_F(HostTest, HostObjectsCannotBeFreedByScripts)
{
    // Objects added with addObject cannot be released from a script. Both Free and FreeAndNil are
    // refused at the call.
    EXPECT_EQ(run("begin Widget.Free; end."), "Cannot free TWidget: the object belongs to the application at 1:7");
    EXPECT_EQ(run("var o: TObject; begin o := Widget; FreeAndNil(o); end."),
              "Cannot free TWidget: the object belongs to the application at 1:36");
}

TEST_F(HostTest, CallsByNameAndNestedCalls)
{
    ASSERT_EQ(
        run("procedure Clicked(Sender: TObject); begin Print('inner'); end;"
            "function Add(a, b: Integer; var total: Integer): Integer; begin total := a + b; Result := total * 10; end;"
            "procedure Outer; begin Widget.onClick := @Clicked; Widget.Click; Print('outer'); end;"
            "begin end."),
        "");
    // Only script routines count. Host functions such as Twice are not procedures of the program,
    // and the name lookup ignores case.
    EXPECT_TRUE(script.isProcedure("ADD"));
    EXPECT_FALSE(script.isProcedure("Twice"));
    Variant args[3] = {Variant(2), Variant(3), Variant()};
    Variant result;
    // With a=2 and b=3, Add sets total to 5 and returns 50. The var argument is written back into
    // args[2].
    ASSERT_TRUE(script.callProcedure("add", args, &result));
    EXPECT_EQ(result.toInt(), 50);
    EXPECT_EQ(args[2].toInt(), 5);
    // Events fired from a procedure called by the host nest properly: the handler's "inner" prints
    // before Outer's "outer".
    ASSERT_TRUE(script.callProcedure("Outer", {}));
    EXPECT_EQ(print.lines, (std::vector<std::string>{"inner", "outer"}));
    // Running a new source replaces the program. Pad's declared defaults -2 and 'x' fill in when
    // the host passes only s, giving "a-2x".
    ASSERT_EQ(run("function Pad(s: string; n: Integer = -2; t: string = 'x'): string; begin Result := s + IntToStr(n) "
                  "+ t; end; begin end."),
              "");
    Variant one[1] = {Variant("a")};
    ASSERT_TRUE(script.callProcedure("Pad", one, &result));
    EXPECT_EQ(result.toString(), "a-2x");
    EXPECT_FALSE(script.callProcedure("Pad", {}));
    // Errors from calls by name carry no position.
    EXPECT_EQ(script.errorMessage(), "Not enough actual parameters for 'Pad'");
    EXPECT_FALSE(script.callProcedure("Nothing", {}));
    EXPECT_EQ(script.errorMessage(), "Unknown procedure 'Nothing'");
}

TEST_F(HostTest, HostFailuresAreCatchable)
{
    EXPECT_EQ(run("begin try Widget.Fail; except Print('caught: ' + ExceptionMessage); end; Widget.Fail; end."),
              "host failure at 1:74");
    EXPECT_EQ(print.lines, (std::vector<std::string>{"caught: host failure"}));
}

TEST_F(HostTest, HostItemsShadowStandardOnes)
{
    // Registered after SetUp, this host function takes precedence over the standard IntToStr for
    // programs built afterwards.
    script.addFunction("function IntToStr(i : Integer) : string;", [](HostCall&) { return Variant("host"); });
    EXPECT_EQ(run("begin Print(IntToStr(1)); end."), "");
    EXPECT_EQ(print.lines, (std::vector<std::string>{"host"}));
}

TEST_F(HostTest, StandardClassesTakeProgramLocalMembers)
{
    TfsClassVariable* strings = script.findClass("TStrings");
    ASSERT_NE(strings, nullptr);
    // A member added to TStrings is inherited by TStringList, but only in this script. The
    // separate TScript other still reports it missing.
    strings->addIndexProperty("ValueFromIndex", "integer", "String",
                              [](HostCall& c) { return Variant(std::string(c.name) + c.args[0].toString()); });
    EXPECT_EQ(run("var sl: TStringList; begin sl := TStringList.Create; Print(sl.ValueFromIndex[0]); sl.Free; end."),
              "");
    EXPECT_EQ(print.lines, (std::vector<std::string>{"VALUEFROMINDEX.GET0"}));
    TfsScript other;
    EXPECT_EQ(runSource(other, "var sl: TStringList; begin sl := TStringList.Create; sl.ValueFromIndex[0]; end."),
              "Class TStringList has no member 'ValueFromIndex' at 1:57");
}

TEST_F(HostTest, TypecastsAreChecked)
{
    // The cast is checked against the object's real class when it runs. `is` tests the class
    // without failing.
    EXPECT_EQ(run("var o: TObject; begin o := TStringList.Create; Print(TWidget(o).Caption); end."),
              "Invalid class typecast: TStringList is not TWidget at 1:48");
    EXPECT_EQ(
        run("begin if Widget is TWidget then Print('is'); if not (Widget is TStringList) then Print('not'); end."), "");
}

TEST_F(HostTest, RemovedObjectsReadNil)
{
    ASSERT_EQ(run("procedure Show; begin if Widget = nil then Print('nil') else Print(Widget.Caption); end; begin "
                  "Show; end."),
              "");
    // Removing the object does not break the built program. Its reference reads nil, whereas a new
    // build no longer knows the name.
    EXPECT_TRUE(script.removeObject("widget"));
    ASSERT_TRUE(script.callProcedure("Show", {}));
    EXPECT_EQ(print.lines, (std::vector<std::string>{"w", "nil"}));
    EXPECT_EQ(run("begin Widget.Click; end."), "Unknown identifier 'Widget' at 1:7");
}

TEST_F(HostTest, ARunningProgramIsNotClearedUnderItsFeet)
{
    // Clearing from inside a running program is refused with an exception the script can catch.
    script.addFunction("procedure Unload;", [this](HostCall&) {
        script.clear();
        return Variant();
    });
    EXPECT_EQ(run("begin try Unload; except Print(ExceptionMessage); end; end."), "");
    EXPECT_EQ(print.lines, (std::vector<std::string>{"The program is running and cannot be cleared"}));
    // Registering again over a built program keeps what it points at alive.
    ASSERT_EQ(run("procedure Show; begin Print(Widget.Caption); end; begin end."), "");
    // Re-registering TWidget and Print with an empty handler does not disturb the built Show. It
    // still reaches the old Caption getter and Print and prints "w".
    script.addClass("TWidget", "TObject");
    script.addFunction("procedure Print(const s: string);", {});
    EXPECT_TRUE(script.callProcedure("Show", {}));
    EXPECT_EQ(print.lines.back(), "w");
}

TEST_F(HostTest, RegistrationErrors)
{
    // Malformed declarations throw at registration: a function without a name, a property typed
    // "array of", or an object with an empty name.
    EXPECT_THROW(script.addFunction("function (x: Integer);", {}), RegistrationError);
    EXPECT_THROW(script.addClass("TWidget", "TObject").addProperty("P", "array of", {}), RegistrationError);
    EXPECT_THROW(script.addObject("", Variant()), RegistrationError);
}

// Members filled when first looked up: each once, when a script first asks
// for it (here late-bound, deep in nested routines, and again in a program
// loaded from the compiled form), and a member added directly after the fill
// was given still replaces the filled one.
TEST(LaterMembers, AreFilledOnFirstLookUpAndKeepTheirOrder)
{
    // Any address can serve as the host instance. Nothing is ever read through it.
    int instance = 0;
    ObjectAnchor anchor{&instance, "TLate"};
    auto registerInto = [&anchor](TfsScript& s, int& fills) {
        auto& c = s.addClass("TLate", "TObject");
        // The filler receives the position of the requested name within the list, and is called
        // only when a script first looks that name up.
        c.addLater({"Twice", "Name", "Unused"}, [&fills](TfsClassVariable& cls, std::size_t index) {
            ++fills;
            if (index == 0)
                cls.addMethod("Function Twice(x : Integer) : Integer;",
                              [](HostCall& h) { return Variant(h.args[0].toInt() * 2); });
            else if (index == 1)
                cls.addProperty("Name", "String", [](HostCall&) { return Variant("filled"); });
            else
                cls.addProperty("Unused", "String", [](HostCall&) { return Variant(); });
        });
        // A later part's member of the same name replaces the first.
        c.addLater({"name"}, [&fills](TfsClassVariable& cls, std::size_t) {
            // Both "Name" fillers run on the first lookup, and the one registered second wins, so
            // v.Name prints "second".
            ++fills;
            cls.addProperty("Name", "String", [](HostCall&) { return Variant("second"); });
        });
        s.addObject("Late", anchor.value());
    };
    // Twice is first looked up late-bound through a Variant inside Inner, two routines deep, where
    // n is 21, giving 42.
    const std::string source = "function Deep(v: Variant; n: Integer): Integer;"
                               " function Inner(w: Variant): Integer; begin Result := w.Twice(n); end;"
                               " begin Result := Inner(v); end;"
                               "var o: TObject; v: Variant; begin o := Late; v := o; Print(IntToStr(Deep(v, 21)));"
                               " Print(v.Name); end.";
    TfsScript script;
    PrintHost print;
    print.install(script);
    int fills = 0;
    registerInto(script, fills);
    // Registration alone fills nothing.
    EXPECT_EQ(fills, 0);
    EXPECT_EQ(runSource(script, source), "");
    EXPECT_EQ(print.lines, (std::vector<std::string>{"42", "second"}));
    // Two fills for Name and one for Twice. Unused is never looked up, so it is never filled.
    EXPECT_EQ(fills, 3); // not the unused one

    std::stringstream compiled;
    ASSERT_TRUE(script.compile(compiled)) << script.errorMessage();
    // The compiled program is loaded into fresh scripts that have registered the same class, once
    // as is and once with a Name added directly.
    for (const bool direct : {false, true}) {
        TfsScript loaded;
        PrintHost loadedPrint;
        loadedPrint.install(loaded);
        int loadedFills = 0;
        registerInto(loaded, loadedFills);
        // Added directly after the fill: replaces the filled member.
        if (direct)
            loaded.findClass("TLate")->addProperty("Name", "String", [](HostCall&) { return Variant("direct"); });
        EXPECT_EQ(loadedFills, direct ? 2 : 0);
        ASSERT_TRUE(loaded.loadCompiled(compiled.str())) << loaded.errorMessage();
        ASSERT_TRUE(loaded.execute()) << loaded.errorMessage();
        EXPECT_EQ(loadedPrint.lines, (std::vector<std::string>{"42", direct ? "direct" : "second"}));
        // Either way only Twice is filled while running, which makes three fills in all.
        EXPECT_EQ(loadedFills, 3);
    }
}

} // namespace
} // namespace qv::engine::test
