// Preparing, compiling and running an interface's program.
#include "core/glob.h"
#include "core/log.h"
#include "scripthost/interfaces/custom_interf.h"
#include "scripthost/interfaces/interface_cache.h"
#include "scripthost/interfaces/script_error.h"
#include "core/outside_names.h"

#include <algorithm>
#include <array>
#include <filesystem>

namespace qv {

namespace {

struct MainScript {
    const char* file;
    const char* dialect;
};

// Source main scripts, first match wins ("main.qvs" is looked for before).
constexpr std::array<MainScript, 4> SourceMainScripts{{{"main.pas", "PascalScript"},
                                                      {"main.cpp", "C++Script"},
                                                      {"main.vb", "BasicScript"},
                                                      {"main.js", "JScript"}}};

std::string dialectOfExtension(const std::string& unitName)
{
    const auto dot = unitName.rfind('.');
    if (dot == std::string::npos)
        return {};
    const std::string ext = TTextManager::normalName(unitName.substr(dot));
    for (const auto& [file, dialect] : SourceMainScripts) {
        if (std::string_view(file).substr(4) == ext)
            return dialect;
    }
    return {};
}

void writeCompiled(const std::string& path, const std::string& compiled)
{
    if (path.empty())
        return;
    // The developer copy is a convenience; failing to write it stops nothing.
    if (!writeFileAtomic(path, compiled))
        writeLog("Cannot write the compiled script " + path);
}

std::string compiledPath(const std::string& folder, const std::string& fileName)
{
    if (folder.empty() || !isPlainName(fileName))
        return {};
    auto path = std::filesystem::path(folder) / fileName;
    path.replace_extension(".qvs");
    return path.string();
}

} // namespace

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
    auto getUnit = [this](const std::string& unit, std::string& text) { scriptGetUnit(unit, text); };
    auto getILUnit = [this](const std::string& unit, std::string& text) { scriptGetILUnit(unit, text); };
    if (Texts.Exists("main.qvs")) {
        Script->setUnitHandlers({}, getILUnit);
        CompiledCode = Texts.text("main.qvs");
        m_fallbackSource = source;
        m_fallbackLanguage = language;
        return;
    }
    Script->setUnitHandlers(getUnit, {});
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
    m_compiledFolder = compiledFolder();
    Compiler = std::make_unique<TCompiler>(
        [this] { return compileStep(); }, m_handBack.get(),
        [this](bool succeeded, const std::string& error) { compilerDone(succeeded, error); });
    Compiler->start();
}

// Runs on the compiler thread; the main thread leaves this interface alone
// while it is in state Compiling.
bool TCustomInterf::compileStep()
{
    bool ok = false;
    auto compileSource = [this] {
        std::string compiled;
        if (!Script->compileToCompiled(compiled))
            return false;
        writeCompiled(compiledPath(m_compiledFolder, MainScriptName), compiled);
        return Script->build();
    };
    if (!CompiledCode.empty()) {
        ok = Script->loadCompiled(CompiledCode);
        if (!ok && !m_fallbackSource.empty()) {
            writeLog(Name + ": the compiled main script cannot be loaded (" + Script->errorMessage()
                     + "); compiling its source instead");
            ScriptLanguage = m_fallbackLanguage;
            Script->setSyntaxType(ScriptLanguage);
            Script->setSource(m_fallbackSource);
            Script->setUnitHandlers(
                [this](const std::string& unit, std::string& text) { scriptGetUnit(unit, text); }, {});
            ok = compileSource();
        }
    } else {
        ok = compileSource();
    }
    CompiledCode.clear();
    return ok;
}

void TCustomInterf::compilerDone(bool succeeded, const std::string& error)
{
    if (!error.empty())
        writeLog(Name + ": compiler: " + error);
    Compiler.reset();
    m_compileError = error;
    if (Closing || State == InterfaceState::Closing)
        return;
    if (Updating) {
        move(InterfEvent::CompiledWhileUpdating);
        return;
    }
    try {
        AfterCompile(succeeded && error.empty());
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

void TCustomInterf::scriptGetUnit(const std::string& unitName, std::string& unitText)
{
    if (!Texts.Exists(unitName))
        return;
    std::string text = Texts.text(unitName);
    const std::string dialect = dialectOfExtension(unitName);
    if (!dialect.empty() && dialect != ScriptLanguage)
        text = "#language " + dialect + "\r" + text;
    unitText = text;
    std::string compiled;
    if (Script->compileUnit(unitText, compiled) && isPlainName(TTextManager::normalName(unitName)))
        writeCompiled(compiledPath(m_compiledFolder, TTextManager::normalName(unitName)), compiled);
}

void TCustomInterf::scriptGetILUnit(const std::string& unitName, std::string& unitText)
{
    std::string name = unitName;
    const auto dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    name += ".qvs";
    if (Texts.Exists(name))
        unitText = Texts.text(name);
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
    return compiledPath(compiledFolder(), fileName);
}

} // namespace qv
