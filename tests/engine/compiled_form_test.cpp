// The compiled form: round trip, units by name, #language, and what a
// foreign or damaged text gives.

#include "engine/compiled/compiled_form.h"
#include "test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <thread>

namespace qv::engine::test {
namespace {

std::string compiledOf(const std::string& source)
{
    std::ostringstream out;
    std::string error;
    EXPECT_TRUE(TfsScript::compileText(source, out, error)) << error;
    return out.str();
}

TEST(CompiledForm, KeepsAnyBytesOfText)
{
    std::string text = compiledOf("begin Print('a&b<c>\"d'#0#1#13#10'end'); end.");
    // rfind with a start of 0 can only match at the very start, so a result of 0 means the text
    // begins with the header line.
    EXPECT_EQ(text.rfind("qvs 3 PascalScript\n", 0), 0u);
    // The form is two lines of printable text: stored with other line ends, it loads the same.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    // No byte below 0x20 appears except the newline, so the #0, #1, #13 and #10 of the string must
    // be written in some printable form.
    EXPECT_TRUE(std::none_of(text.begin(), text.end(),
                             [](char c) { return c != '\n' && static_cast<unsigned char>(c) < 0x20; }));
    // Rebuilds the same form with each newline turned into CR LF, as the text would read if stored
    // with other line ends.
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The plain form and the CR LF copy must both load, run and print the same single line.
    for (const std::string& form : {text, crlf}) {
        TfsScript script;
        PrintHost print;
        print.install(script);
        std::istringstream in(form);
        ASSERT_TRUE(script.loadCompiled(in)) << script.errorMessage();
        ASSERT_TRUE(script.execute());
        // The length 15 keeps the embedded NUL, which the char* constructor alone would stop at:
        // "a&b<c>\"d" is 8 bytes, \0 \1 \r \n are 4 more and "end" 3 more.
        EXPECT_EQ(print.lines, (std::vector<std::string>{std::string("a&b<c>\"d\0\1\r\nend", 15)}));
    }
}

// Builds compiled forms by hand: numbers as the form writes them (five bits a
// character, '!'..'@' carry on, 'A'..'`' end), a shape as flags * 64 + kind.
std::string num(std::uint64_t v)
{
    std::string out;
    // Writes the low five bits first: each digit from '!' holds 32 values and says more follow,
    // and the last digit is 'A' plus what is left below 32. For example, 900 is 28 * 32 + 4, so it
    // gives '!' + 4 = '%' and then 'A' + 28 = ']'; 25 gives 'Z' alone.
    for (; v >= 32; v >>= 5)
        out += static_cast<char>('!' + (v & 31));
    return out + static_cast<char>('A' + v);
}
std::string shape(NodeKind kind, unsigned flags)
{
    // The kind takes the low six bits, so kinds below 64 never collide with the flags; flags
    // kLineFlag alone gives 64 + kind.
    return num(flags * 64 + static_cast<unsigned>(kind));
}
constexpr unsigned kLineFlag = 1;
constexpr unsigned kDeferredFlag = 128;
unsigned kidsFlag(unsigned n)
{
    // Puts the child count at bit 4 of the flags, so kidsFlag(1) is 16 and kidsFlag(7) is 112,
    // both below kDeferredFlag at 128.
    return n << 4;
}

TEST(CompiledForm, RefusesOlderFormsAskingToCompileAgain)
{
    // Versions 1 (in markup) and 2 ask for a new compile, while a version above the one read (here
    // 9) names both numbers.
    const std::pair<std::string, std::string> cases[] = {
        {"<?xml version=\"1.0\"?><qvs version=\"1\" dialect=\"PascalScript\"><n k=\"Unit\" p=\"1:1\"/></qvs>",
         "The compiled script is of an older version (1): compile it again from its source"},
        {"<qvs version=\"1\"><n k=\"Unit\" p=\"1:1\"/></qvs>",
         "The compiled script is of an older version (1): compile it again from its source"},
        {"qvs 2 PascalScript\nA+1:1(I1(L+1:1))",
         "The compiled script is of an older version (2): compile it again from its source"},
        {"qvs 9 PascalScript\nA", "Unsupported compiled script version 9 (this engine reads 3)"},
    };
    for (const auto& [text, message] : cases) {
        TfsScript script;
        std::istringstream in(text);
        EXPECT_FALSE(script.loadCompiled(in)) << text;
        EXPECT_EQ(script.errorMessage(), message) << text;
        // isCompiledForm still accepts these texts, so a host treats them as compiled and the user
        // sees the version message, not a syntax error from reading them as source.
        EXPECT_TRUE(TfsScript::isCompiledForm(text)) << "run as a compiled form, so the message reaches the user";
    }
}

TEST(CompiledForm, RefusesForeignAndDamagedTexts)
{
    const std::string head = "qvs 3 PascalScript\n"; // 19 bytes
    // num(0) is the count of the string table, which is empty here.
    const std::string noStrings = head + num(0);
    // One shape, a unit with a position and no children.
    const std::string unitOnly = noStrings + num(1) + shape(NodeKind::Unit, kLineFlag);
    const std::string unitAt11 = num(0) + num(2) + num(2); // shape 0, line +1, column +1
    // A unit whose main block is deferred: its length, then a Nop, must follow.
    const std::string withBody = noStrings + num(3) + shape(NodeKind::Unit, kLineFlag | kidsFlag(1))
                                 + shape(NodeKind::Block, kDeferredFlag | kidsFlag(1)) + shape(NodeKind::Nop, kLineFlag)
                                 + unitAt11 + num(1) + num(0);
    const std::string nop = num(2) + num(2) + num(0);
    // Each expected message ends with a byte offset counted from 0. The head fills bytes 0 to 18,
    // so byte 19 is the first after its newline. In the number case, 13 digits would need 65 bits,
    // so the error falls on the thirteenth digit at byte 19 + 12 = 31.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Not a compiled script"},
        {"hello", "Not a compiled script"},
        {"qvs x PascalScript\n", "Damaged compiled script: bad header at byte 4"},
        {"qvs 3 PascalScript", "Damaged compiled script: bad header at byte 18"},
        {head, "Damaged compiled script: the text is cut short at byte 19"},
        {head + " ", "Damaged compiled script: number expected at byte 19"},
        {head + std::string(13, '!') + "A", "Damaged compiled script: number too large at byte 31"},
        // Counts and lengths cannot ask for more than the text holds.
        {head + num(25) + "ab", "Damaged compiled script: too many strings at byte 20"},
        {head + num(1) + num(25) + "ab", "Damaged compiled script: the text is cut short at byte 21"},
        {head + num(1) + num(0) + "x", "Damaged compiled script: empty string at byte 21"},
        {head + num(1) + num(1) + "\\zz", "Damaged compiled script: bad escape at byte 22"},
        {noStrings + num(900), "Damaged compiled script: too many shapes at byte 22"},
        {noStrings + num(1) + num(50), "Damaged compiled script: bad node kind at byte 23"},
        {noStrings + num(1) + num(128 * 64), "Damaged compiled script: bad shape at byte 24"},
        // Indexes must name a shape or a string there is.
        {noStrings + num(0) + num(0), "Damaged compiled script: bad node at byte 21"},
        {unitOnly + num(1) + num(2) + num(2), "Damaged compiled script: bad node at byte 24"},
        {noStrings + num(1) + shape(NodeKind::Name, kLineFlag | 2) + unitAt11 + num(0),
         "Damaged compiled script: bad string at byte 26"},
        {unitOnly + num(0) + num(9), "Damaged compiled script: bad position at byte 25"}, // line -5,
        {noStrings + num(1) + shape(NodeKind::Unit, kLineFlag | kidsFlag(7)) + unitAt11 + num(25),
         "Damaged compiled script: the text ends inside a node at byte 28"},
        {noStrings + num(1) + shape(NodeKind::Unit, kLineFlag | kidsFlag(2)) + unitAt11,
         "Damaged compiled script: the text is cut short at byte 27"},
        {unitOnly + unitAt11 + "A", "Damaged compiled script: text after the unit at byte 26"},
        // Bodies are read when built: their lengths are checked then too.
        {noStrings + num(1) + shape(NodeKind::Nop, kDeferredFlag), "Damaged compiled script: bad shape at byte 24"},
        {noStrings + num(1) + shape(NodeKind::Block, 4), "Damaged compiled script: bad shape at byte 23"},
        {withBody + num(9) + nop, "Damaged compiled script: the text is cut short at byte 35"},
        {withBody + num(4) + nop, "Damaged compiled script: the text is cut short at byte 35"}, // counting itself
        {withBody + num(4) + nop + "A", "Damaged compiled script: a body longer than its children at byte 38"},
        {withBody + num(2) + nop.substr(0, 2), "Damaged compiled script: the text is cut short at byte 37"},
        // Well-formed trees of the wrong shape fail when built, not when run.
        {noStrings + num(1) + shape(NodeKind::Int, kLineFlag) + unitAt11,
         "Damaged syntax tree: the root is not a unit at 1:1"},
        {noStrings + num(3) + shape(NodeKind::Unit, kLineFlag | kidsFlag(1)) + shape(NodeKind::Block, kidsFlag(1))
             + shape(NodeKind::If, kLineFlag) + unitAt11 + num(1) + num(0) + num(2) + num(2) + num(0),
         "Damaged syntax tree: node If has 0 children at 2:1"},
    };
    for (const auto& [text, message] : cases) {
        TfsScript script;
        std::istringstream in(text);
        EXPECT_FALSE(script.loadCompiled(in)) << text;
        // " at " and the place are added only when errorPos is set, so messages with and without a
        // place are compared whole.
        std::string got = script.errorMessage() + (script.errorPos().empty() ? "" : " at " + script.errorPos());
        EXPECT_EQ(got, message) << text;
    }
}

TEST(CompiledForm, CapsDepthAndSize)
{
    // Shape 0 is a block with one child, and each appended triple is a node of shape 0 at line +1,
    // column +1, so each block holds the next and the nesting goes more than 600 deep.
    std::string deep = "qvs 3 PascalScript\n" + num(0) + num(1) + shape(NodeKind::Block, kLineFlag | kidsFlag(1));
    for (int i = 0; i < 600; ++i)
        deep += num(0) + num(2) + num(2);
    TfsScript script;
    std::istringstream in(deep);
    EXPECT_FALSE(script.loadCompiled(in));
    // Only the start of the message is fixed; whatever follows it may vary.
    EXPECT_EQ(script.errorMessage().rfind("Damaged compiled script: nested too deep", 0), 0u) << script.errorMessage();

    const std::string text = compiledOf("begin Print('" + std::string(40, 'x') + "'); end.");
    CompiledLimits small;
    // One byte under the real size must refuse both the string and the stream overloads.
    small.maxBytes = text.size() - 1;
    EXPECT_THROW(readCompiledForm(text, small), ScriptError);
    std::istringstream stream(text);
    EXPECT_THROW(readCompiledForm(stream, small), ScriptError);
    // The main block is read when built; its nodes count with the unit's.
    small.maxBytes = text.size();
    small.maxNodes = 4;
    NodePtr unit = readCompiledForm(text, small);
    // The unit's last child is its main block, still deferred until loaded->deferredBody builds
    // it.
    ASSERT_TRUE(unit->loaded && isDeferredBody(*unit->kids.back()));
    EXPECT_THROW(unit->loaded->deferredBody(*unit->kids.back()), ScriptError);
    small.maxNodes = 100;
    unit = readCompiledForm(text, small);
    // With room for 100 nodes the block builds, holding its one Print statement.
    EXPECT_EQ(unit->loaded->deferredBody(*unit->kids.back()).kids.size(), 1u);
}

// The form is smaller than its source: names and literals are written once.
TEST(CompiledForm, IsSmallerThanTheSource)
{
    // Fifty functions repeat the same names and literals, which the source spells out each time.
    std::string source = "var total: Integer;\n";
    for (int i = 0; i < 50; ++i) {
        std::string n = std::to_string(i);
        source +=
            "function F" + n + "(a, b: Integer): Integer;\nvar t: Integer;\nbegin\n  t := a * " + n
            + " + b;\n  if t > 100 then t := t div 2 else t := t + 1;\n  Result := t + Length(IntToStr(t));\nend;\n";
    }
    source += "begin\n  total := F1(1, 2) + F49(3, 4);\n  Print(IntToStr(total));\nend.";
    const std::string text = compiledOf(source);
    EXPECT_LT(text.size(), source.size());
    TfsScript script;
    PrintHost print;
    print.install(script);
    std::istringstream in(text);
    ASSERT_TRUE(script.loadCompiled(in)) << script.errorMessage();
    ASSERT_TRUE(script.execute());
    // F1(1, 2) gives t = 3, not over 100, so t = 4 and Result = 4 + Length('4') = 5. F49(3, 4)
    // gives t = 151, so t = 75 and Result = 75 + Length('75') = 77. The total is 5 + 77 = 82.
    EXPECT_EQ(print.lines, (std::vector<std::string>{"82"})); // 4 + 1 + 75 + 2
}

// Units: used by name, supplied by the host, in either form; #language picks the dialect.
class Units : public ::testing::Test {
protected:
    void SetUp() override
    {
        print.install(script);
        // Hands back the stored text as it is, and refuses a name that is not in sources by
        // returning false.
        script.setOnGetUnit([this](TfsScript&, const std::string& name, std::string& text) {
            auto it = sources.find(name);
            if (it == sources.end())
                return false;
            text = it->second;
            return true;
        });
        script.setOnGetILUnit([this](TfsScript&, const std::string& name, std::string& text) {
            auto it = sources.find(name);
            if (it == sources.end())
                return false;
            // Stored texts may be either form: source is compiled first, so this handler always
            // hands back a compiled form.
            text = TfsScript::isCompiledForm(it->second) ? it->second : compiledOf(it->second);
            return true;
        });
    }
    TfsScript script;
    PrintHost print;
    // Unit texts keyed by the exact name written in 'uses'; each test fills this before building.
    std::map<std::string, std::string> sources;
};

TEST_F(Units, UsedUnitsFromSourceAndFromCompiledForm)
{
    // util.pas starts with #language and a CR LF line end, and itself uses more.pas, so units nest
    // one level further.
    sources["util.pas"] = "#language PascalScript\r\nuses 'more.pas';\nvar Base: Integer;\nfunction Twice(n: Integer): "
                          "Integer; begin Result := n * 2 + Base + More; end;\nbegin Base := 1; end.";
    sources["more.pas"] = "function More: Integer; begin Result := 100; end; end.";
    const std::string main = "uses 'util.pas';\nbegin Print(IntToStr(Twice(5))); end.";
    // Base := 1 runs as util's main block before the main program, so Twice(5) is 5 * 2 + 1 + 100
    // = 111.
    EXPECT_EQ(runSource(script, main), "");
    std::ostringstream compiled;
    ASSERT_TRUE(script.compile(compiled));
    EXPECT_NE(compiled.str().find("util.pas"), std::string::npos);
    // find equal to rfind means "Twice" appears at most once, so the unit's routine is not written
    // into the main's form.
    EXPECT_EQ(compiled.str().find("Twice"), compiled.str().rfind("Twice")); // the unit's body is not inside

    std::istringstream in(compiled.str());
    ASSERT_TRUE(script.loadCompiled(in)) << script.errorMessage();
    ASSERT_TRUE(script.execute());
    // print gathers across both runs: one line from the source run and one from the loaded
    // compiled form.
    EXPECT_EQ(print.lines, (std::vector<std::string>{"111", "111"}));
}

TEST_F(Units, ErrorsNameTheUnit)
{
    sources["bad.pas"] = "#language PascalScript\nfunction F: Integer; begin Result := ; end; end.";
    sources["other.js"] = "#language JScript\rfunction f() { var = 1; }";
    script.setLines("uses 'bad.pas'; begin end.");
    EXPECT_FALSE(script.build());
    EXPECT_EQ(script.errorUnit(), "bad.pas");
    EXPECT_EQ(script.errorMessage(), "Expected an expression but found ';'");
    EXPECT_EQ(script.errorPos(), "2:38");
    script.setLines("uses 'other.js'; begin end.");
    EXPECT_FALSE(script.build());
    EXPECT_EQ(script.errorUnit(), "other.js");
    EXPECT_EQ(script.errorMessage(), "Expected a variable name but found '='");
    EXPECT_EQ(script.errorPos(), "2:20");
    script.setLines("uses 'gone.pas'; begin end.");
    EXPECT_FALSE(script.build());
    EXPECT_EQ(script.errorMessage(), "Unit 'gone.pas' not found");
    // A missing unit is a fault of the main text, so errorUnit stays empty and the place points at
    // the quoted name after 'uses' (column 6).
    EXPECT_EQ(script.errorUnit(), "");
    EXPECT_EQ(script.errorPos(), "1:6");
}

// A unit's bodies are read when built: damage found then still names the unit.
TEST_F(Units, DamageInABodyNamesTheUnit)
{
    // The unit is compiled here so it can be damaged before it is stored as an already compiled
    // form.
    std::string util =
        compiledOf("function Twice(n: Integer): Integer; begin Result := n * 2; end;\nbegin Twice(1); end.");
    // The form ends in a newline, so size() - 2 is the last data byte.
    ASSERT_EQ(util.back(), '\n');
    util[util.size() - 2] = '!'; // the last number of the main block now runs on past its end
    sources["util.pas"] = util;
    std::istringstream in(compiledOf("uses 'util.pas';\nbegin Print(IntToStr(Twice(5))); end."));
    // The unit's main block is deferred, so the damage shows only when it is built during this
    // load, and the error is still tied to util.pas.
    EXPECT_FALSE(script.loadCompiled(in));
    EXPECT_EQ(script.errorUnit(), "util.pas");
    EXPECT_EQ(script.errorMessage().rfind("Damaged compiled script: the text is cut short at byte", 0), 0u)
        << script.errorMessage();
}

TEST(Threads, CompilesOnAWorkerWhileAnotherProgramRuns)
{
    // The sum 1 + ... + 20000 is 20000 * 20001 / 2 = 200010000.
    std::string source = "var i, n: Integer; begin for i := 1 to 20000 do n := n + i; Print(IntToStr(n)); end.";
    std::string compiled;
    // The worker compiles 20 times in its own scripts while this thread runs 20 programs, so both
    // use the engine at once; compiled keeps the last form written.
    std::thread worker([&] {
        for (int k = 0; k < 20; ++k) {
            TfsScript w;
            PrintHost p;
            p.install(w);
            w.setLines(source);
            std::ostringstream out;
            ASSERT_TRUE(w.compile(out));
            compiled = out.str();
        }
    });
    for (int k = 0; k < 20; ++k) {
        TfsScript mainProgram;
        PrintHost p;
        p.install(mainProgram);
        EXPECT_EQ(runSource(mainProgram, source), "");
        EXPECT_EQ(p.lines, (std::vector<std::string>{"200010000"}));
    }
    worker.join();
    // After join, the form written on the worker thread loads and runs on this thread with the
    // same result.
    TfsScript loaded;
    PrintHost p;
    p.install(loaded);
    std::istringstream in(compiled);
    ASSERT_TRUE(loaded.loadCompiled(in));
    ASSERT_TRUE(loaded.execute());
    EXPECT_EQ(p.lines, (std::vector<std::string>{"200010000"}));
}

} // namespace
} // namespace qv::engine::test
