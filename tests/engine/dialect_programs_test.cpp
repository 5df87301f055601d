// Runs the programs of scripts/jscript, scripts/cppscript and
// scripts/basicscript in their dialects: the lines each prints must match its
// "expect:" comments (after "//" or "'"), an "error:" comment names the error
// that stops it, and a program named like a PascalScript one in scripts/ must
// expect the same lines. Each runs from source and from its compiled form.

#include "program_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qv::engine::test {
namespace {

namespace fs = std::filesystem;

// A folder under QV_ENGINE_SCRIPTS and the dialect name its programs are run in.
struct Dialect {
    const char* folder;
    const char* name;
};
constexpr Dialect kDialects[] = {{"jscript", "JScript"}, {"cppscript", "C++Script"}, {"basicscript", "BasicScript"}};

// One program file and the dialect it is run in.
struct Program {
    fs::path path;
    std::string dialect;
};

// Google Test calls PrintTo for parameter values in its messages; this shows only the file name,
// not the full path.
void PrintTo(const Program& p, std::ostream* os)
{
    *os << p.path.filename().string();
}

std::vector<Program> programs()
{
    // Every entry of the three dialect folders becomes a program, with no check of its extension.
    std::vector<Program> all;
    for (const auto& d : kDialects)
        for (const auto& f : fs::directory_iterator(fs::path(QV_ENGINE_SCRIPTS) / d.folder))
            all.push_back({f.path(), d.name});
    // directory_iterator gives no set order, so sorting by path keeps the test order fixed.
    std::sort(all.begin(), all.end(), [](const Program& a, const Program& b) { return a.path < b.path; });
    return all;
}

std::string testName(const Program& p)
{
    // Folder and stem joined by '_', with any other non-alphanumeric byte also made '_', because
    // test names take only letters, digits and underscores. For example, cppscript/hello-world.cpp
    // becomes cppscript_hello_world.
    std::string name = p.path.parent_path().filename().string() + "_" + p.path.stem().string();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class DialectProgram : public ::testing::TestWithParam<Program> { };

TEST_P(DialectProgram, PrintsWhatItExpects)
{
    const Program& p = GetParam();
    std::string source = readAll(p.path);
    // "// " covers the C-like dialects and "' " covers BasicScript.
    Expectation want = expectationsOf(source, {"// ", "' "});
    // The twin is the .pas file with the same stem directly in QV_ENGINE_SCRIPTS; the lines are
    // compared only when that file exists.
    fs::path twin = fs::path(QV_ENGINE_SCRIPTS) / (p.path.stem().string() + ".pas");
    if (fs::exists(twin)) {
        EXPECT_EQ(want.lines, expectationsOf(readAll(twin), {"// ", "' "}).lines) << "differs from " << twin;
    }

    // The compiled form is the dialect-neutral tree: it runs the same.
    expectProgramRuns(source, p.dialect, want);
}

// Each file becomes its own test, named by testName.
INSTANTIATE_TEST_SUITE_P(Dialects, DialectProgram, ::testing::ValuesIn(programs()),
                         [](const auto& info) { return testName(info.param); });

// Faults each front-end reports, at the place of the fault.
TEST(DialectErrors, NameTheFaultAndItsPlace)
{
    // Each case gives a dialect, a source and the full text runSource returns, its place included.
    struct Case {
        const char* dialect;
        const char* source;
        const char* error;
    } cases[] = {
        {"JScript", "var s = \"open;", "Unterminated string at 1:9"},
        {"JScript", "if (1 == 1) { Print('a');", "Expected '}' but found end of text at 1:26"},
        {"JScript", "var a = 1, x;\nx = a++;",
         "'++' inside an expression is not supported: make it a statement of its own ('i++;') before or after the "
         "one that uses the value at 2:6"},
        {"C++Script", "int a; Print(IntToStr(--a));",
         "'--' inside an expression is not supported: make it a statement of its own ('i--;') before or after the "
         "one that uses the value at 1:23"},
        {"C++Script", "int i; for (i = 0; i < 3; i++) switch (i) { case 1: if (i) break; Print('x'); continue; }",
         "A switch with 'break' inside an arm cannot also 'continue' at 1:32"},
        {"C++Script", "/* never closed", "Unterminated comment at 1:1"},
        {"BasicScript", "If 1 = 1 Then\n  Print(\"a\")\n", "Expected 'end' but found end of text at 3:1"},
        {"BasicScript", "Print(\"a\") Print(\"b\")", "This expression cannot be called at 1:1"},
        {"Klingon", "x", "Unknown script dialect 'Klingon' at 1:1"},
    };
    for (const auto& c : cases) {
        TfsScript script;
        script.setSyntaxType(c.dialect);
        PrintHost host;
        host.install(script);
        // The dialect is set before the source is run, and runSource returns the error text, or an
        // empty string when the program runs.
        EXPECT_EQ(runSource(script, c.source), c.error) << c.dialect << ": " << c.source;
    }
}

// What a dialect does not take is refused by name, with what to write instead,
// not as a token the parser did not expect.
TEST(DialectErrors, RefusedConstructsSayWhatToWriteInstead)
{
    // Shared message bodies; each case adds the place of the refused word, such as 1:10 for
    // "class" in "type T = class end;".
    const std::string classes = "Class declarations are not supported; use records and routines";
    const std::string conditional = "The conditional operator 'a ? b : c' is not supported; use 'if' and 'else'";
    const std::string subrange =
        "Subrange types are not supported; use their base type (Integer, Char) and check the range where it matters";
    struct Case {
        const char* dialect;
        const char* source;
        std::string error;
    } cases[] = {
        {"PascalScript", "type T = class end; begin end.", classes + " at 1:10"},
        {"JScript", "class Point { }", classes + " at 1:1"},
        {"C++Script", "class Point { int x; };", classes + " at 1:1"},
        {"BasicScript", "Class Point\nEnd Class", classes + " at 1:1"},
        {"BasicScript", "Public Class Point\nEnd Class", classes + " at 1:8"},
        {"JScript", "var x = 1 ? 2 : 3;", conditional + " at 1:11"},
        {"JScript", "var a = 1; Print((a > 0) ? 'y' : 'n');", conditional + " at 1:26"},
        {"C++Script", "int a = 1; int b = a > 0 ? 2 : 3;", conditional + " at 1:26"},
        {"PascalScript", "type T = 0..9; begin end.", subrange + " at 1:10"},
        {"PascalScript", "var c: 'a'..'f'; begin end.", subrange + " at 1:8"},
        {"PascalScript", "var i: -5..5; begin end.", subrange + " at 1:8"},
        {"PascalScript", "const Lo = 1; Hi = 5; var i: Lo..Hi; begin end.", subrange + " at 1:30"},
        {"PascalScript", "var r: record d: 1..3; end; begin end.", subrange + " at 1:18"},
        {"PascalScript", "var s: string; c: Char; begin for c in s do Print(c); end.",
         "'for ... in' loops are not supported; count with 'for i := 1 to Length(s) do' or "
         "'for i := 0 to List.Count - 1 do' at 1:31"},
        {"PascalScript", "type TE = (eLow = 1, eHigh = 5); begin end.",
         "Enumeration values are not supported; declare constants instead ('const eLow = 1;') at 1:17"},
        {"BasicScript", "Dim a\nFor Each a In b\nNext", "'For Each' is not supported; count with 'For ... To' at 2:5"},
    };
    for (const auto& c : cases) {
        TfsScript script;
        script.setSyntaxType(c.dialect);
        PrintHost host;
        host.install(script);
        EXPECT_EQ(runSource(script, c.source), c.error) << c.dialect << ": " << c.source;
    }
}

} // namespace
} // namespace qv::engine::test
