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
    EXPECT_EQ(text.rfind("qvs 2 PascalScript\n", 0), 0u);
    NodePtr back = readCompiledForm(text);
    std::ostringstream again;
    writeCompiledForm(again, *back, "PascalScript", kCompiledFormVersion);
    EXPECT_EQ(again.str(), text);

    // The form is two lines of plain text: stored with other line ends, it loads the same.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    for (const std::string& form : {text, crlf}) {
        TfsScript script;
        PrintHost print;
        print.install(script);
        std::istringstream in(form);
        ASSERT_TRUE(script.loadCompiled(in)) << script.errorMessage();
        ASSERT_TRUE(script.execute());
        EXPECT_EQ(print.lines, (std::vector<std::string>{std::string("a&b<c>\"d\0\1\r\nend", 15)}));
    }
}

// The first compiled form, XML, still loads.
TEST(CompiledForm, ReadsTheXmlForm)
{
    std::string xml =
        "<?xml version=\"1.0\"?><qvs version=\"1\" dialect=\"PascalScript\"><n k=\"Unit\" p=\"1:1\">"
        "<n k=\"Block\" p=\"1:1\"><n k=\"ExprStmt\" p=\"1:7\"><n k=\"Call\" p=\"1:7\">"
        "<n k=\"Name\" p=\"1:7\" t=\"Print\"/><n k=\"Str\" p=\"1:13\" h=\"610062\"/></n></n></n></n></qvs>";
    TfsScript script;
    PrintHost print;
    print.install(script);
    std::istringstream in(xml);
    ASSERT_TRUE(script.loadCompiled(in)) << script.errorMessage();
    ASSERT_TRUE(script.execute());
    EXPECT_EQ(print.lines, (std::vector<std::string>{std::string("a\0b", 3)}));
}

TEST(CompiledForm, RefusesForeignAndDamagedTexts)
{
    const std::string head = "qvs 2 PascalScript\n";
    const std::pair<std::string, std::string> cases[] = {
        {"", "Not a compiled script"},
        {"hello", "Not a compiled script"},
        {"qvs 9 PascalScript\nA1", "Unsupported compiled script version 9 (this engine reads 2)"},
        {head + "!1", "Damaged compiled script: bad node at byte 20"},
        {head + "A1(", "Damaged compiled script: the text ends inside a node at byte 22"},
        {head + "A1(a1#99999999999999999999)", "Damaged compiled script: number too large at byte 44"},
        {head + "A1(c1'50:ab)", "Damaged compiled script: text cut short at byte 31"},
        {head + "A1A1", "Damaged compiled script: text after the unit at byte 21"},
        {head + "A-5:1", "Damaged compiled script: bad position at byte 22"},
        // Well-formed trees of the wrong shape fail when built, not when run.
        {head + "a+1:1", "Damaged syntax tree: the root is not a unit at 1:1"},
        {head + "A+1:1(I1(L+1:1))", "Damaged syntax tree: node If has 0 children at 2:1"},
        {head + "A+1:1(I1(a+2:1))", "Damaged syntax tree: Int is not a statement at 3:1"},
        // The XML form keeps its own checks.
        {"<html><body/></html>", "Not a compiled script"},
        {"<qvs version=\"3\"><n k=\"Unit\" p=\"1:1\"/></qvs>",
         "Unsupported compiled script version 3 (this engine reads 2)"},
        {"<qvs version=\"1\"><n k=\"Bogus\" p=\"1:1\"/></qvs>", "Damaged compiled script: bad node at line 1"},
        {"<qvs version=\"1\"><n k=\"Unit\" p=\"1:1\">", "Damaged compiled script: no element found at line 1"},
        {"<!DOCTYPE qvs [<!ENTITY a \"b\">]><qvs version=\"1\"/>",
         "Damaged compiled script: document type declarations are not allowed"},
        {"<qvs version=\"1\"/>", "Damaged compiled script: no unit"},
        {"<qvs version=\"1\"><x/></qvs>", "Damaged compiled script: unknown element <x>"},
    };
    for (const auto& [text, message] : cases) {
        TfsScript script;
        std::istringstream in(text);
        EXPECT_FALSE(script.loadCompiled(in)) << text;
        std::string got = script.errorMessage() + (script.errorPos().empty() ? "" : " at " + script.errorPos());
        EXPECT_EQ(got, message) << text;
    }
}

TEST(CompiledForm, CapsDepthAndSize)
{
    std::string deep = "qvs 2 PascalScript\nA1(";
    for (int i = 0; i < 600; ++i)
        deep += "I1(";
    std::string deepXml = "<qvs version=\"1\">";
    for (int i = 0; i < 600; ++i)
        deepXml += "<n k=\"Block\" p=\"1:1\">";
    for (const std::string& text : {deep, deepXml}) {
        TfsScript script;
        std::istringstream in(text);
        EXPECT_FALSE(script.loadCompiled(in));
        EXPECT_EQ(script.errorMessage().rfind("Damaged compiled script: nested too deep", 0), 0u)
            << script.errorMessage();
    }
    CompiledLimits small;
    small.maxBytes = 30;
    EXPECT_THROW(readCompiledForm("qvs 2 PascalScript\nA1(c1'20:" + std::string(20, 'x') + ")", small), ScriptError);
    EXPECT_THROW(readCompiledForm(std::string(31, ' '), small), ScriptError);
}

// Units: used by name, supplied by the host, in either form; #language picks the dialect.
class Units : public ::testing::Test {
protected:
    void SetUp() override
    {
        print.install(script);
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
            text = compiledOf(it->second);
            return true;
        });
    }
    TfsScript script;
    PrintHost print;
    std::map<std::string, std::string> sources;
};

TEST_F(Units, UsedUnitsFromSourceAndFromCompiledForm)
{
    sources["util.pas"] = "#language PascalScript\r\nuses 'more.pas';\nvar Base: Integer;\nfunction Twice(n: Integer): "
                          "Integer; begin Result := n * 2 + Base + More; end;\nbegin Base := 1; end.";
    sources["more.pas"] = "function More: Integer; begin Result := 100; end; end.";
    const std::string main = "uses 'util.pas';\nbegin Print(IntToStr(Twice(5))); end.";
    EXPECT_EQ(runSource(script, main), "");
    std::ostringstream compiled;
    ASSERT_TRUE(script.compile(compiled));
    EXPECT_NE(compiled.str().find("'8:util.pas"), std::string::npos);
    EXPECT_EQ(compiled.str().find("Twice"), compiled.str().rfind("Twice")); // the unit's body is not inside

    std::istringstream in(compiled.str());
    ASSERT_TRUE(script.loadCompiled(in)) << script.errorMessage();
    ASSERT_TRUE(script.execute());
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
    EXPECT_EQ(script.errorUnit(), "");
    EXPECT_EQ(script.errorPos(), "1:6");
}

TEST(Threads, CompilesOnAWorkerWhileAnotherProgramRuns)
{
    std::string source = "var i, n: Integer; begin for i := 1 to 20000 do n := n + i; Print(IntToStr(n)); end.";
    std::string compiled;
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
