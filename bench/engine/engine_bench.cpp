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

// Ten lines per routine: many small routines and a main block calling them.
std::string largeScript(int routines)
{
    std::ostringstream s;
    s << "var total: Integer;\n";
    for (int i = 0; i < routines; ++i) {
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
    for (int i = 0; i < routines; ++i)
        s << "  total := total + F" << i << "(1, 2);\n";
    s << "end.\n";
    return s.str();
}

// Compiling: parse, build (to check) and write the compiled form. Freeing
// the program afterwards is not timed here (see BM_Teardown).
void BM_Compile(benchmark::State& state)
{
    std::string source = largeScript(static_cast<int>(state.range(0)) / 10);
    for (auto _ : state) {
        auto script = std::make_unique<TfsScript>();
        addPrint(*script);
        script->setLines(source);
        std::ostringstream out;
        if (!script->compile(out))
            state.SkipWithError(script->errorMessage().c_str());
        benchmark::DoNotOptimize(out.str().size());
        state.PauseTiming();
        script.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Compile)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Loading: read the compiled form and build; must take at most half of compiling.
void BM_LoadCompiled(benchmark::State& state)
{
    std::string compiled;
    {
        TfsScript script;
        addPrint(script);
        script.setLines(largeScript(static_cast<int>(state.range(0)) / 10));
        std::ostringstream out;
        if (!script.compile(out))
            state.SkipWithError(script.errorMessage().c_str());
        compiled = out.str();
    }
    for (auto _ : state) {
        auto script = std::make_unique<TfsScript>();
        addPrint(*script);
        std::istringstream in(compiled);
        if (!script->loadCompiled(in))
            state.SkipWithError(script->errorMessage().c_str());
        state.PauseTiming();
        script.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(compiled.size());
}
BENCHMARK(BM_LoadCompiled)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Building from source and freeing the program, as a host does for an
// interface it opens and closes.
void BM_BuildAndFree(benchmark::State& state)
{
    std::string source = largeScript(static_cast<int>(state.range(0)) / 10);
    for (auto _ : state) {
        TfsScript script;
        addPrint(script);
        script.setLines(source);
        if (!script.build())
            state.SkipWithError(script.errorMessage().c_str());
    }
}
BENCHMARK(BM_BuildAndFree)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Freeing a built program alone.
void BM_Teardown(benchmark::State& state)
{
    std::string source = largeScript(static_cast<int>(state.range(0)) / 10);
    for (auto _ : state) {
        state.PauseTiming();
        auto script = std::make_unique<TfsScript>();
        addPrint(*script);
        script->setLines(source);
        if (!script->build())
            state.SkipWithError(script->errorMessage().c_str());
        state.ResumeTiming();
        script.reset();
    }
}
BENCHMARK(BM_Teardown)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_Program(benchmark::State& state, const char* name)
{
    std::ifstream in(std::string(QV_BENCH_PROGRAMS) + "/" + name + ".pas");
    std::stringstream text;
    text << in.rdbuf();
    qv::tools::Counter counter;
    for (auto _ : state) {
        TfsScript script;
        script.limits().maxSteps = 0; // the programs run for about a second
        script.limits().maxCpuMilliseconds = 0;
        qv::tools::registerQvscriptHost(script, counter, nullptr);
        script.setLines(text.str());
        if (!script.build() || !script.execute())
            state.SkipWithError(script.errorMessage().c_str());
    }
}
BENCHMARK_CAPTURE(BM_Program, fib, "fib")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Program, loops, "loops")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Program, strings, "strings")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Program, stringlist, "stringlist")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Program, hostcall, "hostcall")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Program, records, "records")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Program, floats, "floats")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Program, arrays, "arrays")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Program, split, "split")->Unit(benchmark::kMillisecond);

} // namespace
