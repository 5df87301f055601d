// Runs every program in scripts/: the lines it prints must match its
// "// expect:" comments, and an "// error:" comment names the error that
// stops it. Each program runs twice: from source, and from its compiled form.

#include "program_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace qv::engine::test {
namespace {

std::vector<std::string> programNames()
{
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(QV_ENGINE_SCRIPTS))
        if (f.path().extension() == ".pas")
            names.push_back(f.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ScriptProgram : public ::testing::TestWithParam<std::string> { };

TEST_P(ScriptProgram, PrintsWhatItExpects)
{
    std::string source = readAll(std::filesystem::path(QV_ENGINE_SCRIPTS) / (GetParam() + ".pas"));
    Expectation want = expectationsOf(source);

    expectProgramRuns(source, {}, want);
}

INSTANTIATE_TEST_SUITE_P(Programs, ScriptProgram, ::testing::ValuesIn(programNames()),
                         [](const auto& info) { return info.param; });

} // namespace
} // namespace qv::engine::test
