#pragma once
/// \file
/// The script engine's program: `TfsScript`.
///
/// A host creates one program per interface, registers its API (types,
/// enumerations, sets, constants, global objects, global functions and
/// classes), gives it a source or a compiled form, builds it and runs its
/// main block; later it calls script procedures by name (events).
///
/// Typical use:
/// \code
///   TfsScript script;                       // the standard library is its parent
///   script.addFunction("procedure Print(s: string);", handler);
///   script.setLines(source);
///   if (!script.build() || !script.execute())
///       report(script.errorUnit(), script.errorMessage(), script.errorPos());
/// \endcode
///
/// Threads: compile(), build() and loadCompiled() may run on a worker thread
/// while other programs run elsewhere; registration and running happen on the
/// thread that owns the program. The engine keeps no global mutable state.
/// A host class whose members wait to be registered until first looked up
/// adds them under its own lock, whichever thread looks.

#include "engine/host/events.h"
#include "engine/host/library.h"
#include "engine/limits.h"
#include "engine/value/object.h"
#include "engine/value/object_memory.h"
#include "engine/value/script_error.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <random>
#include <span>
#include <string>

namespace qv::engine {

struct ScriptAlive { };

/// The standard library, built once and shared read-only by every program.
std::shared_ptr<const Library> standardLibrary();

/// The version of the compiled form this engine writes and reads.
constexpr int kCompiledFormVersion = 3;

class TfsScript {
public:
    /// Supplies a used unit: the unit's name as the script wrote it, the text to fill.
    using UnitHandler = std::function<bool(TfsScript& script, const std::string& unitName, std::string& text)>;
    /// Told about script errors that no caller receives (errors inside event adapters).
    using ErrorHandler = std::function<void(TfsScript& script)>;

    explicit TfsScript(std::shared_ptr<const Library> parent = standardLibrary());
    ~TfsScript();
    TfsScript(const TfsScript&) = delete;
    TfsScript& operator=(const TfsScript&) = delete;

    // --- Source and units -------------------------------------------------
    void setLines(std::string source);
    const std::string& lines() const;
    /// "PascalScript" (the default); a first line "#language <dialect>" overrides it per source.
    void setSyntaxType(std::string dialect);
    const std::string& syntaxType() const;
    void setOnGetUnit(UnitHandler handler);   ///< used units as source text
    void setOnGetILUnit(UnitHandler handler); ///< used units as compiled forms

    // --- Compile, load, build, run ---------------------------------------
    /// Parses the source (and the units it uses), checks that it builds and
    /// writes the main unit's compiled form; used units go in by name.
    bool compile(std::ostream& out);
    /// Reads a compiled form (used units through OnGetILUnit) and builds it.
    bool loadCompiled(std::istream& in);
    /// The same from the form's text, which the program keeps while it builds.
    bool loadCompiled(std::string text);
    /// Parses the source and builds the program.
    bool build();
    /// Runs the main block of a built program.
    bool execute();
    bool isBuilt() const;

    /// True when text starts as a compiled form (of any version) rather than a source.
    static bool isCompiledForm(std::string_view text);
    /// Syntax check and compiled form of one source text (a unit), without a
    /// program, in the dialect (a "#language" first line overrides it).
    static bool compileText(std::string_view source, std::ostream& out, std::string& error,
                            std::string_view dialect = "PascalScript");

    // --- Errors of the last failed step -----------------------------------
    const std::string& errorMessage() const;
    const std::string& errorUnit() const; ///< "" for the main unit
    std::string errorPos() const;         ///< "line:col", "" when unknown
    /// When an event adapter's procedure failed: the event ("TButton.OnClick",
    /// or the procedure's name when the host gave none) and the procedure; else "".
    const std::string& errorEvent() const;
    const std::string& errorProcedure() const;
    /// Event adapters name themselves in the current error.
    void noteEventError(std::string event, std::string procedure);
    void setOnError(ErrorHandler handler);
    void reportError(); ///< calls the error handler with the current error

    // --- Registration -----------------------------------------------------
    Library& library();
    void addType(std::string_view name, TypeKind kind);
    void addEnum(std::string_view typeName, std::string_view names);
    void addEnumSet(std::string_view typeName, std::string_view names);
    void addConstant(std::string_view name, std::string_view typeName, Variant value);
    void addObject(std::string_view name, Variant object);
    bool removeObject(std::string_view name);
    void addFunction(std::string_view declaration, HostHandler handler);
    TfsClassVariable& addClass(std::string_view name, std::string_view ancestor);
    /// A registered class, own or the parent's; a parent's class comes back as
    /// this program's extension of it, so members added to it stay local.
    TfsClassVariable* findClass(std::string_view name);
    /// Own items first, then the parent's.
    const LibraryItem* find(std::string_view name) const;

    // --- Script procedures ------------------------------------------------
    bool isProcedure(std::string_view name) const;
    /// Calls a procedure or function of the built program; var arguments are
    /// written back into args. False on a script error (see errorMessage()).
    bool callProcedure(std::string_view name, std::span<Variant> args, Variant* result = nullptr);
    /// The same, throwing ScriptError; for hosts calling back from inside a handler.
    Variant call(std::string_view name, std::span<Variant> args);

    // --- Objects and events -----------------------------------------------
    /// Hands an engine-implemented object to the program, which frees it when
    /// the script frees it or when the program is cleared.
    Variant adopt(std::unique_ptr<NativeObject> object);
    /// Frees an object the program owns; refuses objects owned by the host.
    void freeObject(const Variant& object);
    /// event: what fires it ("TButton.OnClick"), for error reports.
    std::shared_ptr<TfsCustomEvent> createEvent(const Variant& owner, const std::string& procedure,
                                                const std::vector<ParamDecl>& params, std::string event = {});
    std::shared_ptr<ScriptAlive> aliveToken() const;

    /// Stops using the program: drops the built program, the registered items,
    /// the script's own objects and the error state. The parent stays.
    /// Throws ScriptError while the program runs (from inside a host call):
    /// a host that unloads from a handler must defer it.
    void clear();

    Limits& limits();
    /// Called by native operations that can work long (a sort, a bulk insert
    /// into a sorted list) every so much of their work: throws the run's
    /// budget error once its deadline or steps have passed, so that one call
    /// stops at the deadline as a step would. Outside a run it does nothing.
    void checkBudget();
    /// Charges n steps to the run, as n turns of a loop would cost (a native
    /// operation making n items); throws the run's budget error once the steps
    /// are spent. Outside a run it does nothing.
    void spendSteps(std::uint64_t n);
    /// What the script's own objects hold, against limits().maxObjectBytes.
    ObjectMemory& objectMemory();
    /// The name of the interface the program belongs to; errors of spent
    /// budgets name it. Empty unless the host sets it.
    void setProgramName(std::string name);
    const std::string& programName() const;
    /// The program's own random numbers (Random, Randomize).
    std::mt19937_64& randomEngine();
    /// The message of the exception a try/except block is handling.
    std::string currentException() const;

private:
    struct Private;
    const std::unique_ptr<Private> d;
};

} // namespace qv::engine
