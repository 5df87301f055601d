// Runs every program in scripts/: the lines it prints must match its
// "// expect:" comments, and an "// error:" comment names the error that
// stops it. Each program runs twice: from source, and from its compiled form.

#include "test_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv::engine::test {
namespace {

struct Expectation {
    std::vector<std::string> lines;
    std::string error;
};

std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Expectation expectationsOf(const std::string& source)
{
    Expectation e;
    std::istringstream in(source);
    std::string line;
    auto tail = [&](const std::string& marker, std::string& out) {
        auto at = line.find(marker);
        if (at == std::string::npos) return false;
        out = line.substr(at + marker.size());
        while (!out.empty() && (out.back() == '\r' || out.back() == ' ')) out.pop_back();
        return true;
    };
    while (std::getline(in, line)) {
        std::string text;
        if (tail("// expect: ", text)) e.lines.push_back(text);
        else if (tail("// error: ", text)) e.error = text;
    }
    return e;
}

std::vector<std::string> programNames()
{
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(QV_ENGINE_SCRIPTS))
        if (f.path().extension() == ".pas") names.push_back(f.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ScriptProgram : public ::testing::TestWithParam<std::string> {};

TEST_P(ScriptProgram, PrintsWhatItExpects)
{
    std::string source = readAll(std::filesystem::path(QV_ENGINE_SCRIPTS) / (GetParam() + ".pas"));
    Expectation want = expectationsOf(source);

    PrintHost host;
    TfsScript script;
    host.install(script);
    EXPECT_EQ(runSource(script, source), want.error);
    EXPECT_EQ(host.lines, want.lines);

    // The compiled form must behave the same.
    TfsScript compiler;
    PrintHost unused;
    unused.install(compiler);
    compiler.setLines(source);
    std::ostringstream compiled;
    if (!compiler.compile(compiled)) {
        EXPECT_FALSE(want.error.empty()) << compiler.errorMessage();
        return;
    }
    PrintHost again;
    TfsScript loaded;
    again.install(loaded);
    std::istringstream in(compiled.str());
    ASSERT_TRUE(loaded.loadCompiled(in)) << loaded.errorMessage();
    bool ran = loaded.execute();
    EXPECT_EQ(ran ? std::string() : loaded.errorMessage() + " at " + loaded.errorPos(), want.error);
    EXPECT_EQ(again.lines, want.lines);
}

INSTANTIATE_TEST_SUITE_P(Programs, ScriptProgram, ::testing::ValuesIn(programNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace qv::engine::test
