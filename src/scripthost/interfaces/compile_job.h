// One compile as the compiler thread gets it: everything it reads is copied on
// the main thread when compiling starts, and what it finds out comes back in
// the result, so the thread never reads or writes the interface's fields.
#pragma once

#include <array>
#include <map>
#include <string>

namespace qv {

class IScriptProgram;

struct CompileJob {
    std::string interfaceName; // for the log
    // A compiled main script to load; empty to compile the program's source.
    std::string compiled;
    // The source main script and its dialect, compiled when the compiled one
    // cannot be loaded.
    std::string fallbackSource, fallbackDialect;
    // The program's dialect: units of another dialect say theirs.
    std::string dialect;
    std::string mainScriptName;
    // The package's texts by normal name: the units a program uses.
    std::map<std::string, std::string, std::less<>> texts;
    // Where developers' compiled copies go; empty for none.
    std::string compiledFolder;
};

struct CompileResult {
    bool succeeded = false;
    // The dialect the program was built from.
    std::string dialect;
};

// Compiles (or loads) and builds program from the job. Runs on the compiler
// thread: the main thread leaves program alone until the result is back.
CompileResult RunCompileJob(const CompileJob& job, IScriptProgram& program);

// The source main scripts, first match wins ("main.qvs" is looked for before).
struct MainScript {
    const char* file;
    const char* dialect;
};
inline constexpr std::array<MainScript, 4> SourceMainScripts{
    {{"main.pas", "PascalScript"}, {"main.cpp", "C++Script"}, {"main.vb", "BasicScript"}, {"main.js", "JScript"}}};

// The dialect of a unit by its extension, as the main scripts have them; empty for others.
std::string DialectOfExtension(const std::string& unitName);

// The path of the compiled copy of fileName in folder; empty when there is no
// folder or the name is not a plain file name.
std::string CompiledCopyPath(const std::string& folder, const std::string& fileName);

} // namespace qv
