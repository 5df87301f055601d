/*
 * Adapts the engine's TfsScript to the IScriptProgram seam, so an interface's program is loaded,
 * compiled or restored from compiled text, built and run through one object. Errors come from two
 * sources. compileUnit writes into m_unitError, and the other steps report through the script.
 * errorMessage prefers the unit error when one is set, so compileToCompiled, loadCompiled, build
 * and unload clear it first to keep a stale unit error from hiding the script's own.
 */
#include "app/engine_program.h"

#include "engine/script.h"

#include <sstream>

namespace qv {

namespace {

class EngineProgram final : public IScriptProgram {
public:
    void unload() override
    {
        // Both the script state and its source lines are reset, leaving nothing from the previous
        // program.
        m_script.clear();
        m_script.setLines({});
        m_unitError.clear();
    }
    // The standard library is every program's parent already.
    void addStandardLibrary() override {}
    void setSyntaxType(const std::string& dialect) override { m_script.setSyntaxType(dialect); }
    void setSource(const std::string& source) override { m_script.setLines(source); }
    void setUnitHandlers(UnitHandler getUnit, UnitHandler getILUnit) override
    {
        // adapt turns an unset handler into an unset engine handler rather than a wrapper around
        // an empty function.
        m_script.setOnGetUnit(adapt(std::move(getUnit)));
        m_script.setOnGetILUnit(adapt(std::move(getILUnit)));
    }
    void addStringConstant(const std::string& name, const std::string& value) override
    {
        m_script.addConstant(name, "String", engine::Variant(value));
    }
    bool compileToCompiled(std::string& compiled) override
    {
        std::ostringstream out;
        m_unitError.clear();
        const bool ok = m_script.compile(out);
        // The output is handed back even when compilation fails, so the caller must check the
        // result.
        compiled = out.str();
        return ok;
    }
    bool compileUnit(const std::string& unitText, std::string& compiled) override
    {
        std::ostringstream out;
        // This is a static compile that does not touch m_script. Its error lands in m_unitError,
        // where errorMessage picks it up.
        const bool ok = engine::TfsScript::compileText(unitText, out, m_unitError);
        compiled = out.str();
        return ok;
    }
    bool loadCompiled(const std::string& compiled) override
    {
        std::istringstream in(compiled);
        m_unitError.clear();
        return m_script.loadCompiled(in);
    }
    bool build() override
    {
        m_unitError.clear();
        return m_script.build();
    }
    bool runMain() override { return m_script.execute(); }
    std::string errorMessage() const override { return m_unitError.empty() ? m_script.errorMessage() : m_unitError; }
    std::string errorUnit() const override { return m_script.errorUnit(); }
    std::string errorPosition() const override { return m_script.errorPos(); }

private:
    static engine::TfsScript::UnitHandler adapt(UnitHandler handler)
    {
        if (!handler)
            return {};
        // The engine reference is ignored. The wrapper reports success only when the handler
        // filled text, so leaving text empty means the unit was not found.
        return [handler = std::move(handler)](engine::TfsScript&, const std::string& unit, std::string& text) {
            handler(unit, text);
            return !text.empty();
        };
    }

    engine::TfsScript m_script;
    std::string m_unitError;
};

} // namespace

std::unique_ptr<IScriptProgram> MakeEngineProgram()
{
    return std::make_unique<EngineProgram>();
}

} // namespace qv
