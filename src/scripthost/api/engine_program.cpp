#include "scripthost/api/engine_program.h"

#include <sstream>

namespace qv {

namespace {

// The engine asks for a unit and learns whether one was supplied.
engine::TfsScript::UnitHandler adapt(IScriptProgram::UnitHandler handler)
{
    if (!handler)
        return {};
    return [handler = std::move(handler)](engine::TfsScript&, const std::string& name, std::string& text) {
        std::string supplied;
        handler(name, supplied);
        if (supplied.empty())
            return false;
        text = std::move(supplied);
        return true;
    };
}

} // namespace

void EngineProgram::unload()
{
    m_script.clear();
    m_script.setLines({});
    m_compiled.clear();
}

void EngineProgram::setUnitHandlers(UnitHandler getUnit, UnitHandler getILUnit)
{
    m_script.setOnGetUnit(adapt(std::move(getUnit)));
    m_script.setOnGetILUnit(adapt(std::move(getILUnit)));
}

void EngineProgram::addStringConstant(const std::string& name, const std::string& value)
{
    m_script.addConstant(name, "string", engine::Variant(value));
}

bool EngineProgram::compileToCompiled(std::string& compiled)
{
    std::ostringstream out;
    const bool ok = m_script.compile(out);
    compiled = ok ? out.str() : std::string();
    m_compiled = compiled;
    return ok;
}

bool EngineProgram::compileUnit(const std::string& unitText, std::string& compiled)
{
    // A unit that does not compile is reported by the main program's compile.
    std::ostringstream out;
    std::string ignored;
    // In the program's dialect: a JScript program's own units are JScript.
    const bool ok = engine::TfsScript::compileText(unitText, out, ignored, m_script.syntaxType());
    compiled = ok ? out.str() : std::string();
    return ok;
}

bool EngineProgram::loadCompiled(const std::string& compiled)
{
    const bool ok = m_script.loadCompiled(compiled);
    m_compiled = ok ? compiled : std::string();
    return ok;
}

std::string EngineProgram::compiledText() const
{
    if (!m_script.isBuilt() || m_compiled.empty())
        return "The program is not compiled";
    return m_compiled;
}

std::string EngineProgram::errorMessage() const
{
    return m_script.errorMessage();
}

} // namespace qv
