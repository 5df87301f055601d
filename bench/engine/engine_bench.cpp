// In-process costs of the engine: compile and build of a large script, and
// the benchmark programs without process start-up.

#include "engine/script.h"
#include "qvscript_host.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

using namespace qv::engine;

namespace {

void addPrint(TfsScript& s)
{
    s.addFunction("procedure Print(const s: string);", [](HostCall&) { return Variant(); });
}

// 10,000 lines: many small routines and a main block calling them.
std::string largeScript()
{
    std::ostringstream s;
    s << "var total: Integer;\n";
    for (int i = 0; i < 1000; ++i) {
        s << "function F" << i << "(a, b: Integer): Integer;\n"
          << "var t: Integer; s: string;\n"
          << "begin\n"
          << "  t := a * " << i << " + b;\n"
          << "  if t > 100 then t := t div 2 else t := t + 1;\n"
          << "  s := IntToStr(t) + ' items';\n"
          << "  Result := t + Length(s);\n"
          << "end;\n\n";
    }
    s << "begin\n  total := 0;\n";
    for (int i = 0; i < 1000; ++i) s << "  total := total + F" << i << "(1, 2);\n";
    s << "end.\n";
    return s.str();
}

void BM_CompileAndBuild10000Lines(benchmark::State& state)
{
    std::string source = largeScript();
    for (auto _ : state) {
        TfsScript script;
        addPrint(script);
        script.setLines(source);
        std::ostringstream out;
        if (!script.compile(out)) state.SkipWithError(script.errorMessage().c_str());
        benchmark::DoNotOptimize(out.str().size());
    }
}
BENCHMARK(BM_CompileAndBuild10000Lines)->Unit(benchmark::kMillisecond);

void BM_Program(benchmark::State& state, const char* name)
{
    std::ifstream in(std::string(QV_BENCH_PROGRAMS) + "/" + name + ".pas");
    std::stringstream text;
    text << in.rdbuf();
    qv::tools::Counter counter;
    for (auto _ : state) {
        TfsScript script;
        qv::tools::registerQvscriptHost(script, counter, nullptr);
        script.setLines(text.str());
        if (!script.build() || !script.execute()) state.SkipWithError(script.errorMessage().c_str());
    }
}
BENCHMARK_CAPTURE(BM_Program, fib, "fib")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Program, loops, "loops")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Program, strings, "strings")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Program, stringlist, "stringlist")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Program, hostcall, "hostcall")->Unit(benchmark::kMillisecond);

}  // namespace
