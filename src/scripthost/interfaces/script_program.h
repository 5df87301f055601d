// One engine program as an interface drives it. The application makes them
// (IProgramFactory); tests use a fake, so interfaces run without the engine.
#pragma once

#include <functional>
#include <string>

namespace qv {

namespace engine {
class TfsScript;
}

// Compile, load and build run on the compiler thread; the rest on the main thread.
class IScriptProgram {
public:
    using UnitHandler = std::function<void(const std::string& unitName, std::string& unitText)>;

    virtual ~IScriptProgram() = default;
    // Stops the program and drops its registered items, standard library,
    // source and error state.
    virtual void unload() = 0;
    virtual void addStandardLibrary() = 0;
    virtual void setSyntaxType(const std::string& dialect) = 0;
    virtual void setSource(const std::string& source) = 0;
    virtual void setUnitHandlers(UnitHandler getUnit, UnitHandler getILUnit) = 0;
    virtual void addStringConstant(const std::string& name, const std::string& value) = 0;
    // Source (the program's, or a unit text) to its compiled form.
    virtual bool compileToCompiled(std::string& compiled) = 0;
    virtual bool compileUnit(const std::string& unitText, std::string& compiled) = 0;
    virtual bool loadCompiled(const std::string& compiled) = 0;
    virtual bool build() = 0;
    // Runs the main block; false when it raised (the message in errorMessage).
    virtual bool runMain() = 0;
    virtual std::string errorMessage() const = 0;
    virtual std::string errorUnit() const = 0;
    virtual std::string errorPosition() const = 0;
    // The compiled form of the built main program (the script function Test),
    // or the reason there is none.
    virtual std::string compiledText() const = 0;
    // The engine program behind it, for the host API and script events; none
    // for programs that are not on the script engine (test fakes).
    virtual engine::TfsScript* engineScript() { return nullptr; }
};

} // namespace qv
