// qvscript: the script engine on the command line.
//
//   qvscript compile FILE -o OUT.qvs   writes the compiled form of FILE (a syntax
//                                      check: names are bound by the host that
//                                      loads it, so host API scripts compile too)
//   qvscript run FILE                  runs FILE (source or compiled form)
//
// A source's dialect follows its extension (.js JScript, .cpp C++Script, .vb
// BasicScript, else PascalScript) unless its first line names one ("#language JScript").
//
// The host is minimal: Print(s) writes one line to standard output, and the
// object Counter (class TCounter) gives benchmarks a host method to call.
// Used units are read from FILE's folder (plain names only).

#include "engine/exec/budget_watch.h"
#include "qvscript_host.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace qv::engine;

namespace {

// The program is left to the end of the process, not freed: freeing its tens
// of thousands of nodes one by one takes a fifth of a short run. Held here, it
// stays reachable, so the leak checker does not count it; volatile, because an
// optimiser drops a store to a file-local pointer that nothing reads again.
TfsScript* volatile g_program = nullptr;

bool readFile(const std::filesystem::path& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::streamoff size = in.seekg(0, std::ios::end) ? std::streamoff(in.tellg()) : -1;
    if (size < 0) { // a pipe: no size to read at once
        in.clear();
        std::ostringstream s;
        s << in.rdbuf();
        text = s.str();
        return true;
    }
    text.resize(static_cast<std::size_t>(size)); // one copy of a large compiled form, read in place
    in.seekg(0);
    return static_cast<bool>(in.read(text.data(), size));
}

int report(const TfsScript& script)
{
    std::cerr << (script.errorUnit().empty() ? "Main Unit" : script.errorUnit()) << ": " << script.errorMessage();
    if (!script.errorPos().empty())
        std::cerr << " at " << script.errorPos();
    std::cerr << '\n';
    return 1;
}

void registerHost(TfsScript& script, qv::tools::Counter& counter, const std::filesystem::path& folder)
{
    qv::tools::registerQvscriptHost(script, counter, &std::cout);
    auto unitLoader = [folder](TfsScript&, const std::string& name, std::string& text) {
        std::filesystem::path p(name);
        if (p.has_parent_path() || name.find("..") != std::string::npos)
            return false;
        return readFile(folder / p, text);
    };
    script.setOnGetUnit(unitLoader);
    script.setOnGetILUnit([unitLoader](TfsScript& s, const std::string& name, std::string& text) {
        return unitLoader(s, std::filesystem::path(name).replace_extension(".qvs").string(), text);
    });
}

std::string dialectOf(const std::filesystem::path& file)
{
    const std::string ext = file.extension().string();
    if (ext == ".js")
        return "JScript";
    if (ext == ".cpp")
        return "C++Script";
    if (ext == ".vb")
        return "BasicScript";
    return "PascalScript";
}

int usage()
{
    std::cerr << "usage: qvscript compile FILE -o OUT.qvs\n       qvscript run FILE [--steps N]   (N = 0: no step or "
                 "time limit)\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    std::string command = argv[1];
    std::filesystem::path file = argv[2];
    std::string text;
    if (!readFile(file, text)) {
        std::cerr << "cannot read " << file << '\n';
        return 1;
    }
    // Outlives the run: the program is never freed, but its run ends before main returns.
    BudgetWatch watch;
    g_program = new TfsScript;
    TfsScript& script = *g_program;
    script.limits().watch = &watch;
    static qv::tools::Counter counter; // the program's host object: it lives as long
    registerHost(script, counter, file.parent_path());
    if (command == "compile") {
        if (argc != 5 || std::string(argv[3]) != "-o")
            return usage();
        std::ostringstream out;
        std::string error;
        if (!TfsScript::compileText(text, out, error, dialectOf(file))) {
            std::cerr << file.filename().string() << ": " << error << '\n';
            return 1;
        }
        std::ofstream f(argv[4], std::ios::binary);
        f << out.str();
        if (!f) {
            std::cerr << "cannot write " << argv[4] << '\n';
            return 1;
        }
        return 0;
    }
    if (command == "run") {
        if (argc == 5 && std::string(argv[3]) == "--steps") {
            script.limits().maxSteps = std::strtoull(argv[4], nullptr, 10);
            if (script.limits().maxSteps == 0)
                script.limits().maxCpuMilliseconds = 0; // benchmarks run as long as they take
        } else if (argc != 3)
            return usage();
        bool ok;
        if (TfsScript::isCompiledForm(text)) {
            ok = script.loadCompiled(std::move(text));
        } else {
            script.setSyntaxType(dialectOf(file));
            script.setLines(text);
            ok = script.build();
        }
        if (!ok || !script.execute())
            return report(script);
        return 0;
    }
    return usage();
}
