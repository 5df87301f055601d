#pragma once
// The engine's language programs: a file's "expect:" comments list the lines
// it prints and an "error:" comment names the error that stops it. Each runs
// from source and from its compiled form, which must behave the same.

#include "test_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace qv::engine::test {

inline std::string readAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Expectation {
    std::vector<std::string> lines;
    std::string error;
};

// The expectations behind any of the comment markers ("// " in PascalScript,
// also "' " in BasicScript).
inline Expectation expectationsOf(const std::string& source, std::initializer_list<const char*> comments = {"// "})
{
    Expectation e;
    std::istringstream in(source);
    std::string line;
    auto tail = [&](const std::string& marker, std::string& out) {
        for (const char* comment : comments) {
            auto at = line.find(comment + marker);
            if (at == std::string::npos)
                continue;
            out = line.substr(at + std::string(comment).size() + marker.size());
            while (!out.empty() && (out.back() == '\r' || out.back() == ' '))
                out.pop_back();
            return true;
        }
        return false;
    };
    while (std::getline(in, line)) {
        std::string text;
        if (tail("expect: ", text))
            e.lines.push_back(text);
        else if (tail("error: ", text))
            e.error = text;
    }
    return e;
}

// Runs source in the dialect (the engine's default when empty), then its
// compiled form; both must print the expected lines and end as expected.
inline void expectProgramRuns(const std::string& source, const std::string& dialect, const Expectation& want)
{
    PrintHost host;
    TfsScript script;
    if (!dialect.empty())
        script.setSyntaxType(dialect);
    host.install(script);
    EXPECT_EQ(runSource(script, source), want.error);
    EXPECT_EQ(host.lines, want.lines);

    TfsScript compiler;
    if (!dialect.empty())
        compiler.setSyntaxType(dialect);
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

} // namespace qv::engine::test
