// Interfaces on the real script engine: packages compiled from source with a
// used unit and interface strings, built-ins run from their compiled form, and
// the error report of a failing main block.
#include "core/resources.h"
#include "fakes/interface_world.h"
#include "scripthost/api/engine_program.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace fs = std::filesystem;
using S = InterfaceState;

// Fixture on the pumped world with the host switched to the real script engine, so packages are
// compiled and run by EngineProgram instead of the fake program.
struct EngineInterf : test::PumpedWorld {
    void SetUp() override
    {
        // Set before the base SetUp builds the world, so that every program the host creates from
        // then on comes from the real engine.
        host.factory.realEngine = true;
        PumpedWorld::SetUp();
    }
    // Pumps the main interface for at most 50 cycles, as pumpUntil allows, and reports whether it
    // reached Executed.
    bool runToExecuted() { return pumpUntil(*main, S::Executed); }
};

TEST_F(EngineInterf, PackageWithUnitAndStringsRuns)
{
    // The number after each section name is how many lines follow it: main.pas takes 3 lines,
    // util.pas 1 and lng 1. The main block raises if Twice or the Greeting string from lng is
    // wrong, and that would show up as a message.
    std::string text =
        "[INTERF_BEGIN]\r\n"
        "main.pas=3\r\nuses 'util.pas';\r\n"
        "begin if (Twice(2) <> 4) or (greeting <> 'Hello') then raise Exception.Create('wrong'); end.\r\n"
        "\r\n"
        "util.pas=1\r\nfunction Twice(n: Integer): Integer; begin Result := n * 2; end; end.\r\n"
        "lng=1\r\nGreeting = Hello // shown at the top\r\n[INTERF_END]";
    main->ParsePackage(text);
    ASSERT_TRUE(runToExecuted());
    // Streams the first message's text so a failure shows what the script reported.
    EXPECT_TRUE(host.windows.messages.empty()) << (host.windows.messages.empty() ? "" : host.windows.messages[0].text);
    // Each unit is expected as a .qvs file under the developer folder's mwnd/qv/interface, named
    // after the unit.
    const fs::path compiled = fs::path(Dirs.Developer) / "mwnd" / "qv" / "interface";
    EXPECT_TRUE(fs::exists(compiled / "main.qvs"));
    EXPECT_TRUE(fs::exists(compiled / "util.qvs"));
}

// A program in another dialect: its own units are read, and their compiled
// copies written, in that dialect.
TEST_F(EngineInterf, DialectPackagesWriteCompiledUnits)
{
    // Each pair is a main script and its unit, with line counts as in the Pascal package. For
    // example, main.vb=3 covers the Imports line, the If line and one blank line.
    const std::pair<const char*, const char*> packages[] = {
        {"main.js=2\r\nimport \"util.js\";\r\nif (Twice(2) != 4) throw \"wrong\";\r\n",
         "util.js=1\r\nfunction Twice(n) { return n * 2; }\r\n"},
        {"main.vb=3\r\nImports \"util.vb\"\r\nIf Twice(2) <> 4 Then Throw \"wrong\"\r\n"
         "\r\n",
         "util.vb=3\r\nFunction Twice(n)\r\n  Twice = n * 2\r\nEnd Function\r\n"},
    };
    for (const auto& [mainScript, unit] : packages) {
        std::string text = std::string("[INTERF_BEGIN]\r\n") + mainScript + unit + "[INTERF_END]";
        main->ParsePackage(text);
        ASSERT_TRUE(runToExecuted()) << mainScript;
        EXPECT_TRUE(host.windows.messages.empty())
            << mainScript << (host.windows.messages.empty() ? "" : host.windows.messages[0].text);
        const fs::path compiled = fs::path(Dirs.Developer) / "mwnd" / "qv" / "interface";
        EXPECT_TRUE(fs::exists(compiled / "main.qvs")) << mainScript;
        EXPECT_TRUE(fs::exists(compiled / "util.qvs")) << mainScript;
        // The compiled folder is emptied so that the next dialect's files are checked on their
        // own, not found left over from the one before.
        fs::remove_all(compiled);
    }
}

TEST_F(EngineInterf, BuiltInRunsFromItsCompiledForm)
{
    // Compiles a built-in's source outside any interface to get the compiled text that is stored
    // as a resource.
    EngineProgram compiler;
    compiler.setSource("var n: Integer; begin n := 1; end.");
    std::string compiled;
    ASSERT_TRUE(compiler.compileToCompiled(compiled)) << compiler.errorMessage();
    // Stored as a resource of type QVS under the name "reminding", the same name that Start is
    // then given.
    AddResource("QVS", "reminding", compiled);
    main->Start("reminding", {});
    ASSERT_TRUE(runToExecuted());
    EXPECT_TRUE(host.windows.messages.empty()) << (host.windows.messages.empty() ? "" : host.windows.messages[0].text);
    // Running from a resource must not create the developer folder at all.
    EXPECT_FALSE(fs::exists(Dirs.Developer));
}

TEST_F(EngineInterf, RunTimeErrorIsReportedInOneForm)
{
    // main.pas has 2 lines, and its main block divides by zero at run time.
    std::string text = "[INTERF_BEGIN]\r\nmain.pas=2\r\nvar a: Integer;\r\nbegin a := 0; a := 5 div a; end.\r\n"
                       "[INTERF_END]";
    main->ParsePackage(text);
    ASSERT_TRUE(runToExecuted());
    ASSERT_EQ(host.windows.messages.size(), 1u);
    EXPECT_TRUE(host.windows.messages[0].text.starts_with("InterfaceRun: Main Unit\rDivision by zero\r2:"))
        << host.windows.messages[0].text;
}

} // namespace
} // namespace qv
