// Preparing, compiling and running an interface's program.
#include "core/glob.h"
#include "core/log.h"
#include "scripthost/interfaces/custom_interf.h"
#include "scripthost/interfaces/interface_cache.h"
#include "scripthost/interfaces/script_error.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace qv {

void TCustomInterf::Prepare(const std::string& name)
{
    Unload();
    Closing = false;
    Online = name.empty() || name == "activate";
    Script->addStandardLibrary();
    registerHostApi();
    RegisterSelf();
    if (Online)
        MainScriptName = "main";

    CompiledCode.clear();
    m_fallbackSource.clear();
    m_fallbackLanguage.clear();
    std::string source, language;
    for (const auto& [file, dialect] : SourceMainScripts) {
        if (Texts.Exists(file)) {
            source = Texts.text(file);
            language = dialect;
            break;
        }
    }
    if (Texts.Exists("main.qvs")) {
        CompiledCode = Texts.text("main.qvs");
        m_fallbackSource = source;
        m_fallbackLanguage = language;
        return;
    }
    if (!source.empty()) {
        ScriptLanguage = language;
        // The program's dialect follows its main script, so a "main.js" runs as JScript.
        Script->setSyntaxType(ScriptLanguage);
        Script->setSource(source);
    }
}

void TCustomInterf::registerLngConstants()
{
    Strings.clear();
    if (!Texts.Exists("lng"))
        return;
    Strings = ReadLngStrings(Texts.Get("lng"));
    for (const auto& s : Strings)
        Script->addStringConstant(s.name, s.value);
}

void TCustomInterf::startCompiler()
{
    if (!move(InterfEvent::CompilerStarted))
        return;
    CompileJob job;
    job.interfaceName = Name;
    job.compiled = std::move(CompiledCode);
    CompiledCode.clear();
    job.fallbackSource = m_fallbackSource;
    job.fallbackDialect = m_fallbackLanguage;
    job.dialect = ScriptLanguage;
    job.mainScriptName = MainScriptName;
    job.texts = Texts.copyTexts();
    // Taken now: GoOnline/GoOffline may change Online while the compile runs.
    job.compiledFolder = compiledFolder();
    Compiler = std::make_unique<TCompiler>(
        [job = std::move(job), &program = *Script] { return RunCompileJob(job, program); }, m_handBack.get(),
        [this](const CompileResult& result, const std::string& error) { compilerDone(result, error); });
    Compiler->start();
}

void TCustomInterf::compilerDone(const CompileResult& result, const std::string& error)
{
    if (!error.empty())
        writeLog(Name + ": compiler: " + error);
    Compiler.reset();
    m_compileError = error;
    ScriptLanguage = result.dialect;
    if (Closing || State == InterfaceState::Closing)
        return;
    if (Updating) {
        move(InterfEvent::CompiledWhileUpdating);
        return;
    }
    try {
        AfterCompile(result.succeeded && error.empty());
    } catch (const std::exception& e) {
        writeLog(Name + ": after compiling: " + e.what());
    } catch (...) {
        writeLog(Name + ": after compiling: unknown error");
    }
    // Whatever failed, the interface must not stay in the state the pump passes over.
    if (State == InterfaceState::Compiling)
        move(InterfEvent::Compiled);
}

void TCustomInterf::AfterCompile(bool success)
{
    if (success) {
        windows().setEnabledControls(true, Online, false, true);
        if (!runMainBlock()) {
            DeleteCacheFiles();
            Texts.Clear();
            if (isMainInterface()) {
                // The main interface is never freed: it waits, unqueued, for
                // the message to close, which marks it failed.
                move(InterfEvent::Compiled);
                if (TRequest* r = requests())
                    r->RemoveInterface(this);
                return;
            }
            CloseInterface();
            if (TRequest* r = requests())
                r->AddInterface(this);
            return;
        }
        if (hasRootPanel())
            doMainMenu();
    } else {
        const std::string message = Script->errorMessage();
        ShowScriptError("InterfaceRun", message.empty() ? m_compileError : message);
    }
    Texts.Clear();
    move(InterfEvent::Compiled);
}

bool TCustomInterf::runMainBlock()
{
    // A fault of the engine itself is an error of the run like any other.
    std::string fault;
    try {
        if (Script->runMain())
            return true;
    } catch (const std::exception& e) {
        fault = e.what();
    }
    ShowScriptError("InterfaceRun", fault.empty() ? Script->errorMessage() : fault);
    return false;
}

void TCustomInterf::ShowScriptError(const std::string& place, const std::string& message)
{
    showReport(ScriptErrorReport(place, Script->errorUnit(), message, Script->errorPosition()));
}

void TCustomInterf::ScriptErrorClosed(int)
{
    if (!isMainInterface()) {
        CloseInterface();
        return;
    }
    move(InterfEvent::MainErrorClosed);
    if (TRequest* r = requests())
        r->AddInterface(this);
}

std::string TCustomInterf::compiledFolder() const
{
    if (Dirs.Developer.empty())
        return {};
    std::filesystem::path folder = Dirs.Developer;
    if (Online) {
        std::string sub = Name;
        std::replace(sub.begin(), sub.end(), '_', '/');
        folder = folder / sub / "interface";
    }
    return folder.string();
}

std::string TCustomInterf::CompiledScriptFile(const std::string& fileName) const
{
    return CompiledCopyPath(compiledFolder(), fileName);
}

} // namespace qv
