// Preparing, compiling and running an interface's program.
#include "core/glob.h"
#include "core/log.h"
#include "scripthost/interfaces/custom_interf.h"
#include "scripthost/interfaces/interface_cache.h"
#include "scripthost/interfaces/interface_list.h"
#include "scripthost/interfaces/script_error.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace qv {

void TCustomInterf::Prepare(const std::string& name)
{
    Unload();
    m_closing = false;
    m_online = name.empty() || name == "activate";
    m_script->addStandardLibrary();
    registerHostApi();
    RegisterSelf();
    if (m_online)
        m_mainScriptName = "main";

    m_compiledCode.clear();
    m_fallbackSource.clear();
    m_fallbackLanguage.clear();
    std::string source, language;
    for (const auto& [file, dialect] : SourceMainScripts) {
        if (m_texts.Exists(file)) {
            source = m_texts.text(file);
            language = dialect;
            break;
        }
    }
    if (m_texts.Exists("main.qvs")) {
        m_compiledCode = m_texts.text("main.qvs");
        m_fallbackSource = source;
        m_fallbackLanguage = language;
        return;
    }
    if (!source.empty()) {
        m_scriptLanguage = language;
        // The program's dialect follows its main script, so a "main.js" runs as JScript.
        m_script->setSyntaxType(m_scriptLanguage);
        m_script->setSource(source);
    }
}

void TCustomInterf::registerLngConstants()
{
    m_strings.clear();
    if (!m_texts.Exists("lng"))
        return;
    m_strings = ReadLngStrings(m_texts.Get("lng"));
    for (const auto& s : m_strings)
        m_script->addStringConstant(s.name, s.value);
}

void TCustomInterf::startCompiler()
{
    if (!move(InterfEvent::CompilerStarted))
        return;
    CompileJob job;
    job.interfaceName = m_name;
    job.compiled = std::move(m_compiledCode);
    m_compiledCode.clear();
    job.fallbackSource = m_fallbackSource;
    job.fallbackDialect = m_fallbackLanguage;
    job.dialect = m_scriptLanguage;
    job.mainScriptName = m_mainScriptName;
    job.texts = m_texts.copyTexts();
    // Taken now: GoOnline/GoOffline may change Online while the compile runs.
    job.compiledFolder = compiledFolder();
    m_compiler = std::make_unique<TCompiler>(
        [job = std::move(job), &program = *m_script] { return RunCompileJob(job, program); }, m_handBack.get(),
        [this](const CompileResult& result, const std::string& error) { compilerDone(result, error); });
    m_compiler->start();
}

void TCustomInterf::compilerDone(const CompileResult& result, const std::string& error)
{
    if (!error.empty())
        writeLog(m_name + ": compiler: " + error);
    m_compiler.reset();
    // The pump passes over a compiling interface and does not look again on
    // its own: whatever the outcome, it has work now (run the program, or
    // free an interface that closed meanwhile).
    if (TRequest* r = requests())
        r->wake();
    m_compileError = error;
    m_scriptLanguage = result.dialect;
    if (m_closing || m_state == InterfaceState::Closing)
        return;
    if (m_updating) {
        move(InterfEvent::CompiledWhileUpdating);
        return;
    }
    try {
        AfterCompile(result.succeeded && error.empty());
    } catch (const std::exception& e) {
        writeLog(m_name + ": after compiling: " + e.what());
    } catch (...) {
        writeLog(m_name + ": after compiling: unknown error");
    }
    // Whatever failed, the interface must not stay in the state the pump passes over.
    if (m_state == InterfaceState::Compiling)
        move(InterfEvent::Compiled);
}

void TCustomInterf::AfterCompile(bool success)
{
    if (success) {
        windows().setEnabledControls(true, m_online, false, true);
        if (!runMainBlock(true)) {
            DeleteCacheFiles();
            m_texts.Clear();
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
        const std::string message = m_script->errorMessage();
        ShowScriptError("InterfaceRun", message.empty() ? m_compileError : message);
    }
    m_texts.Clear();
    move(InterfEvent::Compiled);
}

bool TCustomInterf::runMainBlock(bool closesOnError)
{
    // A fault of the engine itself is an error of the run like any other.
    std::string fault;
    try {
        if (m_script->runMain())
            return true;
    } catch (const std::exception& e) {
        fault = e.what();
    }
    const ScriptErrorParts report{"InterfaceRun", m_script->errorUnit(),
                                  fault.empty() ? m_script->errorMessage() : fault, m_script->errorPosition()};
    // An interface that closes at once would take its own message with it
    // unseen: the main interface keeps it.
    if (closesOnError && !isMainInterface() && interfaceList().size() > 0 && interfaceList().at(0) != this)
        showReport(report, interfaceList().at(0));
    else
        showReport(report);
    return false;
}

void TCustomInterf::ShowScriptError(const std::string& place, const std::string& message)
{
    showReport({place, m_script->errorUnit(), message, m_script->errorPosition()});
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
    if (m_online) {
        std::string sub = m_name;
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
