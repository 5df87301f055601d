// Runs one PascalScript file with the host API's global functions (Explode,
// Replace, implode, ...) and Print(s), under the budgets qv gives a run: the
// engine's default limits and a budget watch. Prints the script's lines and,
// when the run fails, its error. Usage: bench_host_long_ops FILE.pas [--steps 0]
// (--steps 0: no step or time limit).
#include "engine/exec/budget_watch.h"
#include "engine/script.h"
#include "scripthost/api/api_registrar.h"
#include "scripthost/api/functions_api.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    using qv::engine::HostCall;
    using qv::engine::Variant;
    const bool unbounded = argc == 4 && std::string(argv[2]) == "--steps" && std::string(argv[3]) == "0";
    if (argc != 2 && !unbounded) {
        std::cerr << "usage: bench_host_long_ops FILE.pas [--steps 0]\n";
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    if (!file) {
        std::cerr << "cannot read " << argv[1] << '\n';
        return 1;
    }
    qv::engine::BudgetWatch watch;
    qv::engine::TfsScript script;
    script.limits().watch = &watch;
    if (unbounded) {
        script.limits().maxSteps = 0;
        script.limits().maxCpuMilliseconds = 0;
    }
    qv::ApiRegistrar registrar(script, [](const std::string& place, const std::string& message) {
        std::cout << "reported: " << place << ": " << message << '\n';
    });
    qv::ApiBindings bindings;
    qv::FunctionsApi(qv::FunctionPorts{}).bind(bindings);
    for (const char* part : {"types", "functions"})
        registrar.registerPart(part, bindings);
    script.addFunction("procedure Print(const s: string);", [](HostCall& c) {
        std::cout << c.args[0].toString() << '\n';
        return Variant();
    });
    script.setLines(text.str());
    if (!script.build() || !script.execute()) {
        std::cout << "error: " << script.errorMessage() << '\n';
        return 1;
    }
    return 0;
}
