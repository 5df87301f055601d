/*
 * Runs one compile on the compiler thread, using only the job's copies. Without a compiled main
 * script, the program's source is compiled and built; with one, it is loaded, and when loading
 * fails and the job has fallback source, that source is compiled instead under the fallback
 * dialect. Units are served from job.texts through handlers installed on the program, and each
 * source unit is also compiled on its own so a developer copy can be written. The handlers point
 * into this call's frame and are cleared whenever RunCompileJob returns.
 */
#include "scripthost/interfaces/compile_job.h"

#include "core/log.h"
#include "core/outside_names.h"
#include "scripthost/interfaces/interface_cache.h"
#include "scripthost/interfaces/script_program.h"
#include "scripthost/interfaces/text_manager.h"

#include <filesystem>

namespace qv {

namespace {

void writeCompiled(const std::string& path, const std::string& compiled)
{
    // An empty path means no copy is wanted: CompiledCopyPath gives one when there is no folder or
    // the name is not plain.
    if (path.empty())
        return;
    // The developer copy is a convenience; failing to write it stops nothing.
    if (!writeFileAtomic(path, compiled))
        writeLog("Cannot write the compiled script " + path);
}

const std::string* findText(const CompileJob& job, const std::string& name)
{
    // Keys in job.texts are normal names, so the unit name is normalised the same way before the
    // lookup.
    const auto it = job.texts.find(TTextManager::normalName(name));
    return it == job.texts.end() ? nullptr : &it->second;
}

// The unit fetches of a program over the job's own copies of the texts.
class UnitSource {
public:
    UnitSource(const CompileJob& job, IScriptProgram& program, std::string dialect)
        : m_job(job)
        , m_program(program)
        , m_dialect(std::move(dialect))
    { }

    // A source unit; compiled on the side for the developer copy.
    void getUnit(const std::string& unitName, std::string& unitText) const
    {
        const std::string* text = findText(m_job, unitName);
        // An unknown unit leaves unitText as the program passed it.
        if (!text)
            return;
        const std::string dialect = DialectOfExtension(unitName);
        // A unit in another dialect is prefixed with its language line. Example: in a PascalScript
        // program, "util.js" becomes "#language JScript\r" followed by its text. Units of the same
        // dialect, or with an extension no main script has, stay unchanged.
        unitText = !dialect.empty() && dialect != m_dialect ? "#language " + dialect + "\r" + *text : *text;
        std::string compiled;
        const std::string name = TTextManager::normalName(unitName);
        // The compile here only feeds the developer copy; a failure writes no copy and does not
        // change unitText.
        if (m_program.compileUnit(unitText, compiled) && isPlainName(name))
            writeCompiled(CompiledCopyPath(m_job.compiledFolder, name), compiled);
    }

    // The compiled unit beside a compiled main script: same name, ".qvs".
    void getCompiledUnit(const std::string& unitName, std::string& unitText) const
    {
        std::string name = unitName;
        // The extension is replaced: "util.js" is looked up as "util.qvs".
        if (const auto dot = name.rfind('.'); dot != std::string::npos)
            name.erase(dot);
        if (const std::string* text = findText(m_job, name + ".qvs"))
            unitText = *text;
    }

private:
    const CompileJob& m_job;
    IScriptProgram& m_program;
    std::string m_dialect;
};

bool compileSource(const CompileJob& job, IScriptProgram& program, const UnitSource& units)
{
    // Only the source unit handler is set; the compiled one is left empty.
    program.setUnitHandlers([&units](const std::string& u, std::string& t) { units.getUnit(u, t); }, {});
    std::string compiled;
    if (!program.compileToCompiled(compiled))
        return false;
    // The copy is written before build(), so it exists even when building fails.
    writeCompiled(CompiledCopyPath(job.compiledFolder, job.mainScriptName), compiled);
    return program.build();
}

} // namespace

CompileResult RunCompileJob(const CompileJob& job, IScriptProgram& program)
{
    CompileResult result;
    result.dialect = job.dialect;
    // The handlers point into this frame; they go with it whatever happens.
    struct ClearHandlers {
        IScriptProgram& program;
        ~ClearHandlers() { program.setUnitHandlers({}, {}); }
    } clearHandlers{program};

    if (job.compiled.empty()) {
        result.succeeded = compileSource(job, program, UnitSource(job, program, job.dialect));
        return result;
    }
    const UnitSource compiledUnits(job, program, job.dialect);
    program.setUnitHandlers(
        {}, [&compiledUnits](const std::string& u, std::string& t) { compiledUnits.getCompiledUnit(u, t); });
    result.succeeded = program.loadCompiled(job.compiled);
    // On success, or with no fallback source, result.dialect stays the job's dialect.
    if (result.succeeded || job.fallbackSource.empty())
        return result;
    writeLog(job.interfaceName + ": the compiled main script cannot be loaded (" + program.errorMessage()
             + "); compiling its source instead");
    // The result reports the fallback dialect, since that is what the program is now built from.
    result.dialect = job.fallbackDialect;
    program.setSyntaxType(job.fallbackDialect);
    program.setSource(job.fallbackSource);
    result.succeeded = compileSource(job, program, UnitSource(job, program, job.fallbackDialect));
    return result;
}

std::string DialectOfExtension(const std::string& unitName)
{
    const auto dot = unitName.rfind('.');
    if (dot == std::string::npos)
        return {};
    const std::string ext = TTextManager::normalName(unitName.substr(dot));
    for (const auto& [file, dialect] : SourceMainScripts) {
        // Each main script's name starts with the four characters "main", so substr(4) leaves its
        // extension, e.g. ".js" from "main.js".
        if (std::string_view(file).substr(4) == ext)
            return dialect;
    }
    return {};
}

std::string CompiledCopyPath(const std::string& folder, const std::string& fileName)
{
    if (folder.empty() || !isPlainName(fileName))
        return {};
    auto path = std::filesystem::path(folder) / fileName;
    // The extension is replaced: "main.pas" in folder becomes folder/main.qvs.
    path.replace_extension(".qvs");
    return path.string();
}

} // namespace qv
