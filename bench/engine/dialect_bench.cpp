// The engine's benchmark programs in every dialect: the front-ends share one
// syntax tree, so each dialect should run a program as fast as PascalScript.
// Names read "<program>/<dialect>"; compare the rows of one program.

#include "engine/script.h"
#include "qvscript_host.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

using namespace qv::engine;

namespace {

struct Dialect {
    const char* name;
    const char* path; // below the programs folder; "%" is the program's name
};
// PascalScript's twins of the other dialects' sizes are in pascalscript/; the
// programs beside it are the larger ones compared with Lua.
constexpr Dialect kDialects[] = {{"PascalScript", "pascalscript/%.pas"},
                                 {"JScript", "jscript/%.js"},
                                 {"C++Script", "cppscript/%.cpp"},
                                 {"BasicScript", "basicscript/%.vb"}};
constexpr const char* kPrograms[] = {"fib", "loops", "strings", "stringlist", "hostcall", "builder"};

// Empty when the program has no twin in that dialect.
std::string readProgram(const std::string& program, const Dialect& dialect)
{
    std::string path = dialect.path;
    path.replace(path.find('%'), 1, program);
    std::ifstream in(std::string(QV_BENCH_PROGRAMS) + "/" + path);
    if (!in && std::string(dialect.name) == "PascalScript")
        return readProgram(program, Dialect{dialect.name, "%.pas"});
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void runProgram(benchmark::State& state, const std::string& source, const char* dialect)
{
    qv::tools::Counter counter;
    for (auto _ : state) {
        TfsScript script;
        qv::tools::registerQvscriptHost(script, counter, nullptr);
        script.setSyntaxType(dialect);
        script.setLines(source);
        if (!script.build() || !script.execute())
            state.SkipWithError(script.errorMessage().c_str());
    }
}

const bool kRegistered = [] {
    for (const char* program : kPrograms) {
        for (const auto& dialect : kDialects) {
            std::string source = readProgram(program, dialect);
            if (source.empty())
                continue;
            benchmark::RegisterBenchmark((std::string(program) + "/" + dialect.name).c_str(), [source, dialect](
                                                                                                  benchmark::State& s) {
                runProgram(s, source, dialect.name);
            })->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

} // namespace
