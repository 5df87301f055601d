// An interface's program on the script engine. The host API registration of
// other parts of the script host reaches the engine program through script().
#pragma once

#include "engine/script.h"
#include "scripthost/interfaces/interface_seams.h"

namespace qv {

class EngineProgram final : public IScriptProgram {
public:
    // watch: ends runs that pass their processor-time deadline within a slow
    // step; not owned, it outlives the program's runs.
    explicit EngineProgram(engine::BudgetWatch* watch = nullptr) { m_script.limits().watch = watch; }

    engine::TfsScript& script() { return m_script; }

    void unload() override;
    void addStandardLibrary() override { } // the shared library is every program's parent
    void setSyntaxType(const std::string& dialect) override { m_script.setSyntaxType(dialect); }
    void setSource(const std::string& source) override { m_script.setLines(source); }
    void setUnitHandlers(UnitHandler getUnit, UnitHandler getILUnit) override;
    void addStringConstant(const std::string& name, const std::string& value) override;
    bool compileToCompiled(std::string& compiled) override;
    bool compileUnit(const std::string& unitText, std::string& compiled) override;
    bool loadCompiled(const std::string& compiled) override;
    bool build() override { return m_script.build(); }
    bool runMain() override { return m_script.execute(); }
    std::string errorMessage() const override;
    std::string errorUnit() const override { return m_script.errorUnit(); }
    std::string errorPosition() const override { return m_script.errorPos(); }
    std::string compiledText() const override;
    engine::TfsScript* engineScript() override { return &m_script; }

private:
    engine::TfsScript m_script;
    // The compiled form the program was last built from, for Test.
    std::string m_compiled;
};

} // namespace qv
