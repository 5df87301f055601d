// The declaration list as the program carries it, registered part by part
// with bindings: unbound members do nothing, bound ones reach their objects,
// and an error inside a handler is reported with its place while the script
// goes on; a result past the program's limits fails the call instead.
#include "engine/script.h"
#include "scripthost/api/api_registrar.h"
#include "scripthost/api/declaration_list.h"
#include "scripthost/api/functions_api.h"
#include "scripthost/api/notifications.h"
#include "scripthost/api/notifications_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace qv::test {
namespace {

using engine::HostCall;
using engine::Variant;

TEST(DeclarationList, ThePartsComeInRegistrationOrder)
{
    std::vector<std::string> names;
    for (const ApiPart& part : HostApiParts())
        names.emplace_back(part.name);
    const std::vector<std::string> expected = {
        "types",  "functions", "userinfo",    "config",         "audio",    "images", "lang",   "notifications",
        "speech", "controls",  "surface",     "board",          "cards",    "menus",  "roster", "tablegame.constants",
        "self",   "self.main", "self.dialog", "self.tablegame", "tablegame"};
    EXPECT_EQ(names, expected);
    // Declarations keep their exact text.
    const ApiPart& lang = HostApiPart("lang");
    const auto get = std::ranges::find_if(lang.items, [](const ApiItem& i) { return i.name == "get"; });
    ASSERT_NE(get, lang.items.end());
    EXPECT_EQ(get->owner, "TLang");
    EXPECT_EQ(get->text, "Function get(const ident : string; const gender: TGender = g_male; const numdecl : "
                         "longint = -2147483648) : String;");
}

TEST(DeclarationList, BadLinesNameTheirLine)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"class TA TObject\n", "line 1: an item before the first part"},
        {"part p\nmethod Procedure X;\n", "line 2: a member outside a class"},
        {"part p\n# c\nfrobnicate X\n", "line 3: unknown kind of item"},
    };
    for (const auto& [text, message] : cases) {
        try {
            ParseApiDeclarations(text);
            ADD_FAILURE() << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, message.size()), message);
        }
    }
}

struct Registered : ::testing::Test {
    engine::TfsScript script;
    std::vector<std::string> reports;
    TNotifications notifications;
    FunctionPorts ports;

    void registerParts()
    {
        ApiRegistrar registrar(script, [this](const std::string& place, const std::string& message) {
            reports.push_back(place + ": " + message);
        });
        ApiBindings bindings;
        FunctionsApi(ports).bind(bindings);
        NotificationsApi(&notifications).bind(bindings);
        for (const char* part : {"types", "functions", "notifications"})
            registrar.registerPart(part, bindings);
        script.addFunction("procedure Print(const s: string);", [this](HostCall& c) {
            printed.push_back(c.args[0].toString());
            return Variant();
        });
    }
    std::string run(const std::string& source)
    {
        script.setLines(source);
        if (!script.build() || !script.execute())
            return script.errorMessage() + " at " + script.errorPos();
        return {};
    }
    std::vector<std::string> printed;
};

TEST_F(Registered, NotificationsThroughTheScriptObject)
{
    registerParts();
    ASSERT_EQ(run(R"(
var n: TNotification;
procedure Clicked(Sender: TObject); begin Print('clicked ' + TNotification(Sender).Message); end;
begin
  n := Notifications['  News '];
  Print(n.groupID + ' ' + IntToStr(n.ID));
  n.Show('Clicked', '  hi ', ' T', 5, 2);
  Print(n.Title + '|' + n.Message + '|' + IntToStr(n.lifeTime) + '|' + IntToStr(n.Number));
  n.lifeTime := 9;
  if Notifications['NEWS'].lifeTime = 9 then Print('same');
  Notifications.Clear('news');
  if Notifications['news'].ID <> 2 then Print('new');
end.)"),
              "");
    EXPECT_EQ(printed, (std::vector<std::string>{"news 2", "T|hi|5|2", "same", "new"}));
    ASSERT_EQ(notifications.count(), 1u);
}

TEST_F(Registered, ErrorsInHandlersAreReportedWithTheirPlaceAndGiveNull)
{
    registerParts();
    ASSERT_EQ(run(R"(
var n: TNotification; v: Variant;
begin
  n := Notifications['g'];
  v := n.Show('NoSuchProc', 'x');
  if VarType(v) = varNull then Print('null');
  FreeAndNil(n);
  Print('after');
end.)"),
              "");
    EXPECT_EQ(printed, (std::vector<std::string>{"null", "after"}));
    EXPECT_EQ(reports, (std::vector<std::string>{"TNotification.SHOW: Method event not found: NoSuchProc"}));
    // Nothing was shown.
    EXPECT_EQ(notifications.GetItems("g").Message(), "");
}

TEST_F(Registered, UnboundMembersDoNothingAndGiveNull)
{
    // No port for the message box, the panels or the dump.
    registerParts();
    ASSERT_EQ(run(R"(
begin
  if findInterface('x') = nil then Print('nil');
  if ShowMessage('hi') = 0 then Print('0');
  Print(Replace('a', 'b', 'aAa'));
  Print(IntToStr(ClrToInt(IntToClr(256))));
  if ByteToBool(2) and (BoolToByte(True) = 1) then Print('bools');
  Print(implode('-', Explode(',', 'a,b,c')));
end.)"),
              "");
    EXPECT_EQ(printed, (std::vector<std::string>{"nil", "0", "bAb", "0", "bools", "a-b-c"}));
    EXPECT_TRUE(reports.empty());
    printed.clear();
    ASSERT_EQ(run(R"(
var l: TStrings; v: Variant;
begin
  l := TStringList.Create;
  l.Add('a=1');
  l.Add('b');
  Print(l.ValueFromIndex[0]);
  l.ValueFromIndex[1] := '2';
  Print(l[1]);
  v := l.ValueFromIndex[5];
  if VarType(v) = varNull then Print('null');
  l.Free;
end.)"),
              "");
    EXPECT_EQ(printed, (std::vector<std::string>{"1", "b=2", "null"}));
    EXPECT_EQ(reports, std::vector<std::string>{"TStrings.VALUEFROMINDEX.GET: List index out of bounds (5)"});
}

// A host call whose result would pass the program's limits is refused before
// it is built, and the script's next line does not run: the caller's handler
// takes the refusal, a spent memory budget stops the run. Calls up to the
// limits still give their whole result. (Small limits keep the inputs small.)
TEST_F(Registered, HostCallsPastTheLimitsFailTheCall)
{
    registerParts();
    script.limits().maxArrayItems = 1000;
    script.limits().maxStringBytes = 100000;
    script.limits().maxObjectBytes = 128 << 10;
    struct Case {
        const char* call;
        const char* result; // what the script prints: the result's length, or the error it caught
        bool stopped;       // the run stops with this error instead
    };
    const Case cases[] = {
        {"Length(Explode(',', StringOfChar(',', 5000), 0))", "caught Array too large", false},
        {"Length(Explode('ab', StringOfChar('ab', 1001)))", "caught Array too large", false},
        {"Length(Explode(',', StringOfChar(',', 1000)))", "1000", false},
        {"Length(Explode(',', StringOfChar(',', 5000), 1000))", "1000", false},
        // A thousand pieces of 64 letters: within the item limit, past the memory budget.
        {"Length(Explode(',', Replace(',', StringOfChar('x', 64) + ',', StringOfChar(',', 1000))))",
         "would hold more than 131072 bytes", true},
        {"Length(Explode(',', StringOfChar('x,', 400)))", "400", false},
        {"Length(Replace('a', StringOfChar('b', 9), StringOfChar('a', 20000)))", "caught String too long", false},
        {"Length(Replace('a', 'bbbbb', StringOfChar('a', 20000)))", "100000", false},
        {"Length(Replace('aa', 'b', StringOfChar('a', 100000)))", "50000", false},
        {"Length(implode(StringOfChar('-', 10000), Explode(',', StringOfChar(',', 100))))", "caught String too long",
         false},
        {"Length(implode(StringOfChar('-', 1000), Explode(',', StringOfChar(',', 100))))", "99000", false},
        // A thousand times one text: held once by the script, a megabyte copied.
        {"Ord(arrayValueExists('x', shared))", "caught Array too large", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.call);
        printed.clear();
        const std::string error = run(std::string(R"(
var n, i: Integer; shared: array of string;
begin
  SetLength(shared, 1000);
  shared[0] := StringOfChar('y', 1000);
  for i := 1 to 999 do shared[i] := shared[0];
  try
    n := )") + k.call + R"(;
    Print(IntToStr(n));
  except
    Print('caught ' + ExceptionMessage);
  end;
  Print('after');
end.)");
        if (k.stopped) {
            EXPECT_NE(error.find(k.result), std::string::npos) << error;
            EXPECT_TRUE(printed.empty());
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(printed, (std::vector<std::string>{k.result, "after"}));
        }
    }
    EXPECT_TRUE(reports.empty());
}

// The pieces themselves, on the path that counts them first.
TEST_F(Registered, LargeHostCallsWithinTheLimitsGiveTheirWholeResult)
{
    registerParts();
    ASSERT_EQ(run(R"(
var a: array of string;
begin
  a := Explode(',', StringOfChar('ab,', 100000));
  Print(IntToStr(Length(a)) + ' ' + a[0] + ' ' + a[99999]);
  a := Explode(',', StringOfChar(',', 100000) + 'x', 3);
  Print(IntToStr(Length(a)) + ' ' + a[0] + '|' + a[1] + '|' + IntToStr(Length(a[2])));
end.)"),
              "");
    EXPECT_EQ(printed, (std::vector<std::string>{"100000 ab ab", "3 ||99999"}));
}

// What a host call makes counts against the run's budget as it goes, and a
// budget spent inside a host call, or memory exhausted there, stops the call
// instead of handing the script a null.
TEST_F(Registered, ABudgetSpentOrMemoryExhaustedInAHostCallFailsTheCall)
{
    ports.test = []() -> std::string { throw std::bad_alloc(); };
    registerParts();
    EXPECT_EQ(run(R"(
var s: string;
begin
  try
    s := Test;
    Print('after');
  except
    Print('caught ' + ExceptionMessage);
  end;
end.)"),
              "");
    EXPECT_EQ(printed, (std::vector<std::string>{"caught Out of memory"}));
    printed.clear();
    script.limits().maxSteps = 100000;
    const std::string error = run(R"(
var a: array of string;
begin
  a := Explode(',', StringOfChar(',', 200000));
  Print('after');
end.)");
    EXPECT_NE(error.find("more than 100000 steps"), std::string::npos) << error;
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(reports.empty());
}

// Members are registered when first looked up, with the bindings their part
// saw: binding an item again afterwards leaves them as they were.
TEST(RegisteredLater, BindingAnItemAgainLeavesTheRegisteredMemberAsItWas)
{
    engine::TfsScript script;
    TNotifications notifications;
    std::vector<std::string> reports;
    ApiRegistrar registrar(script, [&reports](const std::string& place, const std::string& message) {
        reports.push_back(place + ": " + message);
    });
    ApiBindings bindings;
    NotificationsApi(&notifications).bind(bindings);
    for (const char* part : {"types", "functions", "notifications"})
        registrar.registerPart(part, bindings);
    bindings.method("TNotification", "Show", [](HostCall&) -> Variant { throw std::runtime_error("bound again"); });
    script.setLines("procedure Clicked(Sender: TObject); begin end;"
                    "var n: TNotification; begin n := Notifications['g']; n.Show('Clicked', 'hi'); end.");
    ASSERT_TRUE(script.build() && script.execute()) << script.errorMessage();
    EXPECT_EQ(notifications.GetItems("g").Message(), "hi");
    EXPECT_TRUE(reports.empty());
}

} // namespace
} // namespace qv::test
