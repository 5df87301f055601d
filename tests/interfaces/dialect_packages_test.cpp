// Packages whose main script is JScript, C++Script or BasicScript, each using
// a unit written in another dialect: the interface builds its controls, binds
// events by procedure name and runs them, as a PascalScript package does.
#include "fakes/interface_world.h"

#include "scripthost/controls/crosscontrols_basic.h"

#include <gtest/gtest.h>

#include <QPushButton>

namespace qv {
namespace {

using S = InterfaceState;

// One test parameter: a display name and the package's files as name and text pairs.
struct DialectPackage {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // name, text
};

// Each main script loads a unit of another dialect: JScript imports Basic, C++Script includes
// JScript, and BasicScript imports C++Script. Each creates a label and a button whose click is
// bound by the procedure name "Clicked", then sets OnInitialized and OnReply. Label joins its two
// arguments with a space.
const DialectPackage kPackages[] = {
    {"JScript",
     {{"main.js", R"(import "util.vb";
var clicks = 0;
function Clicked(Sender) { clicks++; self.Title = Label("clicked", clicks); }
function Inited(Sender) { self.Title = self.Title + " initialized"; }
function Replied(Sender) { self.Title = "reply " + self.Reply; }
new TLabel(self, "hello");
new TButton(self, "ok", lpMatchParent, lp24px, [rpBottom], null, null, true, true, "Clicked");
self.OnInitialized = Inited;
self.OnReply = Replied;)"},
      {"util.vb", "Function Label(what, n)\n  Label = what & \" \" & n\nEnd Function"}}},
    {"C++Script",
     {{"main.cpp", R"(#include "util.js"
int clicks = 0;
void Clicked(TObject Sender) { clicks++; self.Title = Label("clicked", clicks); }
void Inited(TObject Sender) { self.Title = self.Title + " initialized"; }
void Replied(TObject Sender) { self.Title = "reply " + self.Reply; }
TButton ok;
new TLabel(self, "hello");
ok = new TButton(self, "ok", lpMatchParent, lp24px, [rpBottom], null, null, true, true, "Clicked");
self.OnInitialized = &Inited;
self.OnReply = Replied;)"},
      {"util.js", "function Label(what, n) { return what + \" \" + IntToStr(n); }"}}},
    {"BasicScript",
     {{"main.vb", R"(Imports "util.cpp"
Dim clicks As Integer
Sub Clicked(Sender As TObject)
  clicks += 1
  self.Title = Label("clicked", clicks)
End Sub
Sub Inited(Sender As TObject) : self.Title = self.Title & " initialized" : End Sub
Sub Replied(Sender As TObject) : self.Title = "reply " & self.Reply : End Sub
TLabel.Create(self, "hello")
TButton.Create(self, "ok", lpMatchParent, lp24px, [rpBottom], Nothing, Nothing, True, True, "Clicked")
self.OnInitialized = AddressOf Inited
self.OnReply = AddressOf Replied)"},
      {"util.cpp", "string Label(string what, int n) { return what + \" \" + IntToStr(n); }"}}},
};

// gtest calls PrintTo to show a parameter in failure output, so it shows the dialect's name rather
// than the struct's bytes.
void PrintTo(const DialectPackage& p, std::ostream* os)
{
    *os << p.name;
}

// Builds the package text: a first line "hi", then each file as name=line count followed by its
// lines, all ending in CRLF.
std::string package(const DialectPackage& p)
{
    std::string text = "hi\r\n[INTERF_BEGIN]\r\n";
    for (const auto& [name, script] : p.files) {
        const auto lines = splitLines(script);
        text += name + "=" + std::to_string(lines.size()) + "\r\n";
        for (const auto& line : lines)
            text += line + "\r\n";
    }
    return text + "[INTERF_END]";
}

struct DialectPackages : test::PumpedWorld, ::testing::WithParamInterface<DialectPackage> {
    void SetUp() override
    {
        // The real script engine must be chosen before the base SetUp builds the world.
        host.factory.realEngine = true;
        PumpedWorld::SetUp();
    }
};

TEST_P(DialectPackages, MainScriptWithAUnitOfAnotherDialectRuns)
{
    std::string text = package(GetParam());
    main->ParsePackage(text);
    // On failure, the first message box text tells why the interface never reached Running.
    ASSERT_TRUE(pumpUntil(*main, S::Running)) << (host.windows.messages.empty() ? "" : host.windows.messages[0].text);
    request->ProcessQueues();
    EXPECT_TRUE(host.windows.messages.empty()) << host.windows.messages[0].text;
    // The title shows that Replied ran first with the reply "hi", and that Inited then appended "
    // initialized".
    EXPECT_EQ(main->title(), "reply hi initialized");

    auto* ok = qobject_cast<TButton*>(main->FindControlByName("ok"));
    ASSERT_NE(ok, nullptr);
    ok->button()->click();
    ok->button()->click();
    // Two clicks give "clicked 2", so the script's counter keeps its value between handler calls,
    // and the call into the other dialect's unit works.
    EXPECT_EQ(main->title(), "clicked 2");
}

// gtest accepts only letters, digits and underscores in test names, so '+' is removed: "C++Script"
// becomes "CScript".
INSTANTIATE_TEST_SUITE_P(Dialects, DialectPackages, ::testing::ValuesIn(kPackages), [](const auto& info) {
    std::string name = info.param.name;
    std::erase(name, '+');
    return name;
});

} // namespace
} // namespace qv
