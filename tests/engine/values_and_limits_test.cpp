// Values, conversions to declared types, chained default properties and the
// safety limits a hostile script runs into.

#include "test_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace qv::engine::test {
namespace {

TEST(Variant, TextAndNumbers)
{
    // A nil variant reads as "0" in text, and large doubles use the E form with no plus sign or
    // padding.
    EXPECT_EQ(Variant::nil().toString(), "0");
    EXPECT_EQ(Variant(2.5).toString(), "2.5");
    EXPECT_EQ(Variant(1e20).toString(), "1E20");
    // Conversions from text ignore surrounding spaces.
    EXPECT_EQ(Variant("  12 ").toInt(), 12);
    EXPECT_DOUBLE_EQ(Variant("3.25").toDouble(), 3.25);
    EXPECT_EQ(Variant(true).toString(), "True");
    EXPECT_EQ(Variant(std::uint32_t{4000000000u}).toString(), "4000000000");
    // A value over 32 bits stays Int64 rather than being narrowed.
    EXPECT_EQ(Variant(std::int64_t{1} << 40).type(), VType::Int64);
    // A comma is not a decimal separator, so "3,5" throws a ScriptError carrying this message;
    // ADD_FAILURE marks the case where nothing was thrown.
    try {
        Variant("3,5").toDouble();
        ADD_FAILURE();
    } catch (const ScriptError& e) {
        EXPECT_STREQ(e.what(), "Could not convert '3,5' to Double");
    }
    Variant a(std::vector<Variant>{Variant(1)});
    Variant b = a;
    b.mutableItems().push_back(Variant(2));
    EXPECT_EQ(a.arraySize(), 1u); // arrays copy on write
}

// gtest builds a fresh fixture for each test, so limits set in one test do not carry into another,
// and Print is installed before any source runs.
class Limited : public ::testing::Test {
protected:
    void SetUp() override { print.install(script); }
    TfsScript script;
    PrintHost print;
};

TEST_F(Limited, StringsArraysAndRecursionHaveCaps)
{
    // All cases run on this one script, so these caps hold for each of them. Errors compare
    // exactly, position included.
    script.limits().maxStringBytes = 1000;
    script.limits().maxArrayItems = 100;
    script.limits().maxCallDepth = 50;
    script.limits().maxSteps = 100000;
    // QuotedStr of 600 quotes doubles each one, giving at least 1200 bytes, and StringReplace
    // turns 900 bytes into 1800. Both results exceed the 1000-byte cap though their inputs are
    // under it.
    const std::pair<const char*, const char*> cases[] = {
        {"var s: string; begin while True do s := s + 'abcdefgh'; end.", "String too long at 1:36"},
        {"var s: string; begin s := 'x'; while True do s := s + s + '!'; end.", "String too long at 1:46"},
        {"var a: array of Integer; begin SetLength(a, 1000); end.", "Array too large at 1:32"},
        {"var v: Variant; begin v := [1..100000]; end.", "Set range too large at 1:23"},
        {"begin Print(StringOfChar('x', 100000)); end.", "String too long at 1:7"},
        // Results that grow past the cap from an input under it: refused before they are built.
        {"begin Print(StringReplace(StringOfChar('a', 900), 'a', 'bb', [rfReplaceAll])); end.",
         "String too long at 1:7"},
        {"begin Print(QuotedStr(StringOfChar('''', 600))); end.", "String too long at 1:7"},
        {"var l: TStringList; begin l := TStringList.Create; l.Add(StringOfChar('x', 900)); "
         "l.Add(StringOfChar('x', 900)); Print(l.Text); end.",
         "String too long at 1:114"},
        {"var l: TStringList; begin l := TStringList.Create; l.Add(StringOfChar('\"', 600)); Print(l.CommaText); end.",
         "String too long at 1:83"},
        {"procedure P(n: Integer); begin P(n + 1); end; begin P(0); end.",
         "Stack overflow: calls nested too deep at 1:32"},
        {"var sl: TStringList; i: Integer; begin sl := TStringList.Create; for i := 1 to 1000 do sl.Add('x'); end.",
         "List too large at 1:88"},
        {"var i: Integer; begin repeat i := i + 1; until False; end.",
         "The script ran too long (more than 100000 steps) and was stopped at 1:23"},
    };
    // Each case's source replaces the previous one before runSource builds it.
    for (const auto& [source, error] : cases)
        EXPECT_EQ(runSource(script, source), error) << source;
}

// With the default budgets: every kind of endless body ends with the budget's
// error (by steps or by processor time), no handler goes on after it, finally
// blocks still run, and the program's later events run with budgets of their own.
TEST_F(Limited, RunawayScriptsStopAndTheProgramKeepsWorking)
{
    // With a program name set, the budget's error is prefixed with the interface name, as the
    // stopped prefix shows.
    script.setProgramName("chess");
    const std::string stopped = "Interface \"chess\": the script ran too long (more than ";
    // Deep recurses again from its finally block and Again from its handler. Unwinding from the
    // budget error would therefore keep recursing if a finally block or handler could restart the
    // run.
    const std::string routines = "procedure Deep(n: Integer); begin try Deep(n + 1); finally Deep(n + 1); end; end; "
                                 "procedure Again; begin try Again; except Again; end; end; "
                                 "procedure Later; begin Print('later'); end; ";
    // Only the case with a finally expects a line. "cleanup" shows the finally ran after the inner
    // loop was stopped, while "caught" never appears because no except handler takes the budget
    // error.
    const std::pair<const char*, std::vector<std::string>> runaways[] = {
        {"while True do ;", {}},
        {"while True do try raise Exception.Create('again'); except end;", {}},
        {"while True do try StrToInt('x'); except on E: EConvertError do ; end;", {}},
        {"repeat try while True do ; except Print('caught'); end; until False;", {}},
        {"while True do try try while True do ; finally Print('cleanup'); end; except end;", {"cleanup"}},
        {"Deep(0);", {}},
        {"Again;", {}},
        {"try while True do ; finally while True do ; end;", {}},
    };
    for (const auto& [body, printed] : runaways) {
        print.lines.clear();
        const auto started = std::chrono::steady_clock::now();
        const std::string error = runSource(script, routines + "begin " + body + " end.");
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_TRUE(error.starts_with(stopped)) << body << ": " << error;
        EXPECT_EQ(print.lines, printed) << body;
        // Minutes before the budget held for every body; its CPU deadline is seconds.
        EXPECT_LT(took, std::chrono::seconds(60)) << body;
        // After the stop, the same script still answers a later call: Later runs with a budget of
        // its own and prints exactly once.
        print.lines.clear();
        EXPECT_TRUE(script.callProcedure("Later", {})) << body;
        EXPECT_EQ(print.lines, std::vector<std::string>{"later"}) << body;
    }
}

TEST_F(Limited, RaisedErrorsCountAgainstMemory)
{
    // With a 1 MB budget, the loop raises 2000 messages of 1000 bytes, about 2 MB in all. It
    // passes only if each message is freed as its handler ends.
    script.limits().maxObjectBytes = 1 << 20;
    // Handled exception objects are freed when their handler ends, as in Delphi.
    EXPECT_EQ(runSource(script, "var i: Integer; begin for i := 1 to 2000 do try "
                                "raise Exception.Create(StringOfChar('x', 1000)); except end; end."),
              "");
    // Keeping the caught exception in e does not keep it alive, so setting its Message after the
    // handler fails at that property.
    EXPECT_EQ(runSource(script, "var i: Integer; e: Exception; begin try raise Exception.Create('kept'); "
                                "except on x: Exception do e := x; end; e.Message := 'x'; end."),
              "Object was freed: Exception.Message at 1:112");
    // Errors handled one inside another each hold their message until their handler ends.
    const std::string error =
        runSource(script, "procedure Nest(n: Integer); begin try raise Exception.Create(StringOfChar('x', 100000)); "
                          "except Nest(n + 1); end; end; begin try Nest(0); except Print('caught'); end; end.");
    // Each nested level holds 100000 bytes while Nest recurses from its handler, so about eleven
    // levels pass 1 MB. The outer except does not catch this error, so 'caught' is never printed.
    EXPECT_TRUE(error.starts_with("The script's objects would hold more than 1 MB")) << error;
    EXPECT_TRUE(print.lines.empty());
}

TEST(ObjectMemory, ObjectsTogetherHaveABudget)
{
    const auto run = [](const std::string& source) {
        // A new script per case means memory freed or held in one case cannot change another's
        // result.
        TfsScript fresh; // each case from an empty budget
        fresh.limits().maxObjectBytes = 200000;
        return runSource(fresh, source);
    };
    // Results are matched with find, since only this part of the message is checked.
    const std::string full = "objects would hold more than 200000 bytes";
    // Many lists, each far under the item cap.
    EXPECT_NE(run("var l: TStringList; i: Integer; begin for i := 1 to 100000 do begin l := TStringList.Create; "
                  "l.Add(StringOfChar('x', 500)); end; end.")
                  .find(full),
              std::string::npos);
    // Objects freed and lines dropped give their memory back.
    EXPECT_EQ(run("var l: TStringList; i: Integer; begin for i := 1 to 5000 do begin l := TStringList.Create; "
                  "l.Text := StringOfChar('x', 500); l.Free; end; end."),
              "");
    // Adding and then deleting the first line each time keeps at most one 500-byte line, though
    // 2.5 MB pass through.
    EXPECT_EQ(run("var l: TStringList; i: Integer; begin l := TStringList.Create; for i := 1 to 5000 do begin "
                  "l.Add(StringOfChar('x', 500)); l.Delete(0); end; end."),
              "");
    // One TList given 100000 integers passes the 200000-byte budget with no item cap set here, so
    // list items themselves are counted.
    EXPECT_NE(run("var l: TList; i: Integer; begin l := TList.Create; for i := 1 to 100000 do l.Insert(0, i); end.")
                  .find(full),
              std::string::npos);
}

TEST_F(Limited, StringsAndArraysInVariablesShareTheBudget)
{
    script.limits().maxObjectBytes = 1 << 20;
    script.setProgramName("chess");
    // The prefix names the interface "chess" and the 1 MB budget set above.
    const std::string spent = "Interface \"chess\": the script's strings and arrays would hold more than 1 MB";
    // Later is placed before each greedy source so the same build holds it. It needs 1000 bytes,
    // which it gets only if the failed run's memory was given back.
    const std::string later =
        "procedure Later; var t: string; begin t := StringOfChar('y', 1000); Print(IntToStr(Length(t))); end; ";
    // Each grows without end while every single string and array stays far under its own cap.
    const char* greedy[] = {
        "var a: array of string; i: Integer; begin SetLength(a, 100); for i := 0 to 99 do a[i] := StringOfChar('x', "
        "100000); end.",
        "var a: array of Integer; n: Integer; begin n := 0; while True do begin n := n + 1000; SetLength(a, n); end; "
        "end.",
        // In a routine's variable, dropped when the run ends: a global would keep the whole budget
        // (its text counts as it is, not by the room kept for appends) and leave Later none.
        "procedure Grow; var s: string; begin while True do s := s + StringOfChar('x', 1000); end; begin Grow; end.",
        "var g: array of array of Integer; begin SetLength(g, 1000, 1000); end.",
        "type TR = record S: string; end; var r: array of TR; i: Integer; begin SetLength(r, 100); "
        "for i := 0 to 99 do r[i].S := StringOfChar('x', 100000); end.",
        "procedure Deep(s: string; n: Integer); begin if n > 0 then Deep(s + 'x', n - 1); end; "
        "begin Deep(StringOfChar('x', 100000), 50); end.",
    };
    // The first source, for example, wants 100 strings of 100000 bytes, about 10 MB, against the 1
    // MB budget.
    for (const char* source : greedy) {
        const std::string error = runSource(script, later + source);
        EXPECT_TRUE(error.starts_with(spent)) << source << ": " << error;
        // The program still runs its events.
        print.lines.clear();
        EXPECT_TRUE(script.callProcedure("Later", {})) << source << ": " << script.errorMessage();
        EXPECT_EQ(print.lines, std::vector<std::string>{"1000"}) << source;
    }
    // What is dropped gives its bytes back: these never hold more than a few hundred kilobytes at once.
    const char* modest[] = {
        "var s: string; i: Integer; begin for i := 1 to 50 do s := StringOfChar('x', 100000); end.",
        "var a: array of Integer; i: Integer; begin for i := 1 to 50 do begin SetLength(a, 20000); a := nil; end; end.",
        ("function F(n: Integer): Integer; var t: string; begin t := StringOfChar('x', 100000); "
         "if n > 0 then Result := F(n - 1) else Result := 0; end; var i: Integer; begin for i := 1 to 10 do F(4); "
         "end."),
    };
    // The third source holds at most five 100000-byte strings at once, one per level from F(4)
    // down to F(0), about 500 KB under the 1 MB budget.
    for (const char* source : modest)
        EXPECT_EQ(runSource(script, source), "") << source;
}

TEST_F(Limited, TextSettersKeepTheItemCap)
{
    // With a 100-item cap, each setter's 500 separators would make about 500 items, so each must
    // stop with List too large.
    script.limits().maxArrayItems = 100;
    for (const char* setter : {"l.Text := StringOfChar(#10, 500);", "l.CommaText := StringOfChar(',', 500);",
                               "l.DelimitedText := StringOfChar(',', 500);"}) {
        const std::string error =
            runSource(script, std::string("var l: TStringList; begin l := TStringList.Create; ") + setter + " end.");
        EXPECT_TRUE(error.starts_with("List too large")) << setter << ": " << error;
    }
}

TEST_F(Limited, SixtyFourBitEdgesAreDefined)
{
    // Integers wrap as the operators do; texts are exact; impossible sizes are errors.
    const std::string declare = "var big, low: Int64; begin big := 9223372036854775807; low := -big - 1; ";
    // big is 2^63 - 1 and low is -2^63. Sqr(big) is 2^126 - 2^64 + 1, which wraps to 1 modulo
    // 2^64, and Sqr(low) is 2^126, which wraps to 0. Abs(low) has no positive form and wraps back
    // to itself.
    const std::pair<const char*, const char*> cases[] = {
        {"Print(IntToStr(Sqr(big)));", "1"},
        {"Print(IntToStr(Sqr(low)));", "0"},
        {"Print(IntToStr(Abs(low)));", "-9223372036854775808"},
        {"Print(IntToStr(Abs(low + 1)));", "9223372036854775807"},
        {"Print(Format('%d', [low]));", "-9223372036854775808"},
        {"Print(Format('%.22d', [low]));", "-0009223372036854775808"},
        {"Print(Format('%d', [big]));", "9223372036854775807"},
    };
    // For '%.22d', the 19 digits of low are padded with three zeros to reach 22, and the sign goes
    // in front of them.
    for (const auto& [body, expected] : cases) {
        print.lines.clear();
        ASSERT_EQ(runSource(script, declare + body + " end."), "") << body;
        // Exactly one printed line is required per case, so a script that printed nothing fails
        // here instead of indexing past the end.
        ASSERT_EQ(print.lines.size(), 1u) << body;
        EXPECT_EQ(print.lines[0], expected) << body;
    }
    // Each pair either needs more elements than 64 bits can count, as low to big does, or has a
    // high bound below low - 1, as 1 to -1 does. All of them fail with the same error at the
    // VarArrayCreate call.
    for (const char* bounds : {"[low, big]", "[big, low]", "[0, big]", "[low, 0]", "[1, -1]"}) {
        EXPECT_EQ(runSource(script, declare + "VarArrayCreate(" + bounds + ", 12); end."), "Array too large at 1:73")
            << bounds;
    }
    // The pair 1, 0 makes an empty array and is accepted, so the error above is not raised for
    // every pair whose high bound is below its low one.
    EXPECT_EQ(runSource(script, declare + "Print(IntToStr(VarArrayHighBound(VarArrayCreate([1, 0], 12), 1))); end."),
              "");
}

TEST_F(Limited, FileMethodsAreRefused)
{
    // SaveToFile is refused at the call, and the error names the method in capitals.
    EXPECT_EQ(runSource(script, "var sl: TStringList; begin sl := TStringList.Create; sl.SaveToFile('/tmp/x'); end."),
              "SAVETOFILE: scripts have no file access at 1:54");
}

TEST_F(Limited, ArgumentsConvertToTheDeclaredTypes)
{
    std::vector<Variant> seen;
    // The host routine copies its arguments out, so the test can inspect them after conversion to
    // the declared types.
    script.addFunction("function Take(n : Integer; s : string; b : Boolean; e : Variant) : Integer;", [&](HostCall& c) {
        seen.assign(c.args.begin(), c.args.end());
        return Variant(0);
    });
    // '42' becomes an Integer, 7 the string "7" and 1 a Boolean, while the Variant parameter keeps
    // the string.
    EXPECT_EQ(runSource(script, "begin Take('42', 7, 1, 'x'); end."), "");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].type(), VType::Int32);
    EXPECT_EQ(seen[1].toString(), "7");
    EXPECT_EQ(seen[2].type(), VType::Bool);
    EXPECT_TRUE(seen[3].isString());
    // A variable that will not convert reports column 34, where Take begins. The literal 'abc'
    // below reports column 12, the literal itself.
    EXPECT_EQ(runSource(script, "var s: string; begin s := 'abc'; Take(s, '', True, 0); end."),
              "Could not convert 'abc' to Integer at 1:34");
    EXPECT_EQ(runSource(script, "begin Take('abc', '', True, 0); end."), "Could not convert 'abc' to Integer at 1:12");
}

// Config['init']['username']: a default property whose value has a default property.
TEST_F(Limited, DefaultPropertiesChain)
{
    // Each carries an ObjectAnchor built from its own address and a class name, and the anchor's
    // value is what the script sees.
    struct Section {
        std::map<std::string, Variant> params;
        ObjectAnchor anchor{this, "TConfigSection"};
    };
    struct Manager {
        std::map<std::string, std::unique_ptr<Section>> sections;
        ObjectAnchor anchor{this, "TConfigManager"};
    } config;
    // One callback serves both reading and writing. On "PARAMS.SET" it stores args[1] under
    // args[0], and both cases then return the stored value; reading an unknown key adds an empty
    // entry.
    script.addClass("TConfigSection", "TObject").addDefaultProperty("Params", "string", "Variant", [](HostCall& c) {
        auto* s = static_cast<Section*>(c.instance);
        if (c.name == "PARAMS.SET")
            s->params[c.args[0].toString()] = c.args[1];
        return s->params[c.args[0].toString()];
    });
    script.addClass("TConfigManager", "TObject")
        .addDefaultProperty("Sections", "string", "TConfigSection", [](HostCall& c) {
            // A section is created the first time any name is used, so reading Config['x'] never
            // fails. It is held by pointer, so the address its anchor was built with stays fixed.
            auto& slot = static_cast<Manager*>(c.instance)->sections[c.args[0].toString()];
            if (!slot)
                slot = std::make_unique<Section>();
            return slot->anchor.value();
        });
    script.addObject("Config", config.anchor.value());
    // The chain works through Config's own name, through a TObject variable, and with the property
    // names written out, giving "ann" and then "annann".
    EXPECT_EQ(
        runSource(script,
                  "var o: TObject; begin Config['init']['username'] := 'ann'; Print(Config['init']['username']);"
                  " o := Config; Print(o['init']['username'] + Config.Sections['init'].Params['username']); end."),
        "");
    EXPECT_EQ(print.lines, (std::vector<std::string>{"ann", "annann"}));
    // A default property on a freed object, and one on a class that has none, each fail with their
    // own message.
    EXPECT_EQ(runSource(script, "var o: TObject; begin o := TList.Create; o.Free; Print(o[0]); end."),
              "Object was freed: TList at 1:50");
    EXPECT_EQ(runSource(script, "var o: TObject; begin o := TObject.Create; Print(o[0]); end."),
              "Class TObject has no default property at 1:44");
}

} // namespace
} // namespace qv::engine::test
