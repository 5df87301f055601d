/*
 * Implements TfsScript's public API on top of a private state object: it builds a program from
 * source or from compiled form, runs it, calls its routines by name, and owns the script's own
 * library, its adopted native objects and the last error. Every build goes through
 * Private::rebuild. That parses the main unit, loads the units it uses breadth first through the
 * host's unit handlers, resolves them with buildProgram and creates an Interpreter; on any failure
 * both are dropped and the error is recorded. The running counter, raised by Running around
 * execute and call, refuses rebuild and clear while a run is in progress, including nested runs
 * started by events. Failures are recorded in the err fields and read back through the error
 * accessors.
 */
#include "engine/script.h"

#include "engine/compiled/compiled_form.h"
#include "engine/exec/interpreter.h"
#include "engine/front/front_end.h"
#include "engine/host/lookup.h"
#include "engine/resolve/resolver.h"
#include "engine/value/text.h"

#include <istream>
#include <iterator>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace qv::engine {

namespace {
// The cap counts the main unit. It is checked before each push, so at most 64 units are loaded.
constexpr std::size_t kMaxUnits = 64;
}

// Members are built in declaration order, and lookup is constructed from own and parent, so it
// must stay declared after both.
struct TfsScript::Private {
    explicit Private(std::shared_ptr<const Library> p)
        : parent(std::move(p))
        , lookup(own, parent.get())
    { }

    std::shared_ptr<const Library> parent;
    Library own;
    Lookup lookup;
    std::string lines;
    std::string dialect = "PascalScript";
    UnitHandler onGetUnit;
    UnitHandler onGetILUnit;
    ErrorHandler onError;
    std::vector<SyntaxUnit> units;
    std::unique_ptr<Program> program;
    std::unique_ptr<Interpreter> interp;
    Limits limits;
    std::string programName;
    ObjectMemory memory{limits, programName}; // before natives: they credit it when freed
    std::string errMessage;
    std::string errUnit;
    SourcePos errPos;
    std::string errEvent;
    std::string errProcedure;
    // Native objects the script owns, keyed by their cell. Erasing an entry destroys the object.
    std::unordered_map<ObjCell*, std::unique_ptr<NativeObject>> natives;
    // clear swaps in a fresh token, so a copy taken earlier from aliveToken is no longer the
    // current one.
    std::shared_ptr<ScriptAlive> alive = std::make_shared<ScriptAlive>();
    // Seeded from std::random_device, so each script instance starts a different sequence.
    std::mt19937_64 rng{std::random_device{}()};
    int running = 0; // nested runs of this program (events inside host calls)

    // Throws instead of returning false, unlike rebuild, which records its refusal as an error.
    void mustBeIdle(const char* what) const
    {
        if (running > 0)
            throw ScriptError(std::string("The program is running and cannot be ") + what);
    }
    // Scoped guard: the destructor lowers the count even when the run throws.
    struct Running {
        explicit Running(int& r)
            : r(r)
        {
            ++r;
        }
        ~Running() { --r; }
        int& r;
    };

    // Always returns false, so callers can write return failed(e). The event and procedure fields
    // are cleared because only noteEventError sets them.
    bool failed(const ScriptError& e)
    {
        errMessage = e.what();
        errUnit = e.unit;
        errPos = e.pos;
        errEvent.clear();
        errProcedure.clear();
        return false;
    }
    void clearError()
    {
        errMessage.clear();
        errUnit.clear();
        errPos = {};
        errEvent.clear();
        errProcedure.clear();
    }
    void dropProgram()
    {
        // The interpreter is reset first because it was constructed over *program.
        interp.reset();
        program.reset();
    }
    void loadUsedUnits(bool compiled, TfsScript& self);
    void finishBuild(TfsScript& self);
    bool rebuild(bool compiled, TfsScript& self, const std::function<NodePtr()>& readMainUnit);
};

// Replaces the program by one built from the main unit readMainUnit gives
// (source or compiled form) and the units it uses; any failure leaves no
// program and sets the error.
bool TfsScript::Private::rebuild(bool compiled, TfsScript& self, const std::function<NodePtr()>& readMainUnit)
{
    // The check comes before dropProgram, so a refused rebuild keeps the current program and only
    // sets the error.
    if (running > 0)
        return failed(ScriptError("The program is running and cannot be rebuilt"));
    clearError();
    dropProgram();
    units.clear();
    try {
        // The main unit has an empty name; loadUsedUnits marks the empty name as already seen.
        units.push_back(SyntaxUnit{"", readMainUnit()});
        loadUsedUnits(compiled, self);
        finishBuild(self);
    } catch (const ScriptError& e) {
        // finishBuild may have set program before the Interpreter failed, so the partial program
        // is dropped here too.
        dropProgram();
        return failed(e);
    } catch (const RegistrationError& e) {
        dropProgram();
        // A registration error is recorded with no unit and no position.
        return failed(ScriptError(e.what()));
    } catch (const std::bad_alloc&) {
        dropProgram();
        return failed(ScriptError("Out of memory"));
    }
    return true;
}

// Loads every unit named by a Uses node, breadth first, each once.
void TfsScript::Private::loadUsedUnits(bool compiled, TfsScript& self)
{
    std::unordered_set<std::string> seen{""};
    // Indexes instead of iterators because push_back grows units during the loop, and the size is
    // re-read each time, so appended units are scanned too. If main uses A and B and A uses C, the
    // load order is main, A, B, C.
    for (std::size_t u = 0; u < units.size(); ++u) {
        for (const auto& k : units[u].root->kids) {
            if (k->kind != NodeKind::Uses)
                continue;
            // Names are deduplicated case-insensitively, so SysUtils and sysutils load once, under
            // the spelling met first.
            std::string key = toLower(k->text);
            if (!seen.insert(key).second)
                continue;
            // Counted after deduplication, so repeated uses of one unit do not count toward the
            // cap.
            if (units.size() >= kMaxUnits)
                throw ScriptError("Too many units", units[u].name, k->pos);
            std::string text;
            const UnitHandler& handler = compiled ? onGetILUnit : onGetUnit;
            // A missing handler is treated the same as a handler that returns false.
            if (!handler || !handler(self, k->text, text))
                throw ScriptError("Unit '" + k->text + "' not found", units[u].name, k->pos);
            NodePtr root;
            try {
                root = compiled ? readCompiledForm(std::move(text)) : parseSource(text, dialect);
            } catch (ScriptError& e) {
                e.unit = k->text;
                throw;
            }
            units.push_back(SyntaxUnit{k->text, std::move(root)});
        }
    }
}

void TfsScript::Private::finishBuild(TfsScript& self)
{
    program = buildProgram(units, lookup);
    interp = std::make_unique<Interpreter>(self, *program, lookup, limits);
}

TfsScript::TfsScript(std::shared_ptr<const Library> parent)
    : d(std::make_unique<Private>(std::move(parent)))
{ }

// The program goes before the natives are cleared; the remaining members are then destroyed in
// reverse declaration order.
TfsScript::~TfsScript()
{
    d->dropProgram();
    d->natives.clear();
}

void TfsScript::setLines(std::string source)
{
    d->lines = std::move(source);
}
const std::string& TfsScript::lines() const
{
    return d->lines;
}
void TfsScript::setSyntaxType(std::string dialect)
{
    d->dialect = std::move(dialect);
}
const std::string& TfsScript::syntaxType() const
{
    return d->dialect;
}
void TfsScript::setOnGetUnit(UnitHandler handler)
{
    d->onGetUnit = std::move(handler);
}
void TfsScript::setOnGetILUnit(UnitHandler handler)
{
    d->onGetILUnit = std::move(handler);
}
const std::string& TfsScript::errorEvent() const
{
    return d->errEvent;
}
const std::string& TfsScript::errorProcedure() const
{
    return d->errProcedure;
}

void TfsScript::noteEventError(std::string event, std::string procedure)
{
    d->errEvent = std::move(event);
    d->errProcedure = std::move(procedure);
}

void TfsScript::setOnError(ErrorHandler handler)
{
    d->onError = std::move(handler);
}

bool TfsScript::build()
{
    // Parsing runs inside the lambda, so rebuild catches parse errors.
    return d->rebuild(false, *this, [this] { return parseSource(d->lines, d->dialect); });
}

bool TfsScript::compile(std::ostream& out)
{
    if (!build())
        return false;
    // Only the main unit's tree is written; when it is loaded back, the units it uses are fetched
    // again through onGetILUnit.
    writeCompiledForm(out, *d->units[0].root, d->dialect, kCompiledFormVersion);
    return true;
}

// Touches no script state. It catches only ScriptError, and it appends the position to the message
// when there is one.
bool TfsScript::compileText(std::string_view source, std::ostream& out, std::string& error, std::string_view dialect)
{
    try {
        NodePtr root = parseSource(source, dialect);
        writeCompiledForm(out, *root, std::string(dialect), kCompiledFormVersion);
        return true;
    } catch (const ScriptError& e) {
        error = std::string(e.what()) + (e.pos.valid() ? " at " + e.pos.text() : "");
        return false;
    }
}

bool TfsScript::isCompiledForm(std::string_view text)
{
    // Looks only at the first bytes, so any text with one of these prefixes counts as compiled
    // form.
    return text.starts_with("qvs ") || text.starts_with("<?xml") || text.starts_with("<qvs");
}

bool TfsScript::loadCompiled(std::istream& in)
{
    return d->rebuild(true, *this, [&in] { return readCompiledForm(in); });
}

bool TfsScript::loadCompiled(std::string text)
{
    // text is captured by reference and moved into the reader when rebuild invokes the lambda.
    return d->rebuild(true, *this, [&text] { return readCompiledForm(std::move(text)); });
}

bool TfsScript::isBuilt() const
{
    return d->program != nullptr;
}

bool TfsScript::execute()
{
    // Clears the previous error first, so a successful run leaves none.
    d->clearError();
    if (!d->program)
        return d->failed(ScriptError("The program is not built"));
    Private::Running running(d->running);
    try {
        d->interp->runMain();
    } catch (ScriptError& e) {
        // Lets the interpreter fill in where the error happened before it is recorded.
        d->interp->locate(e);
        return d->failed(e);
    } catch (const std::bad_alloc&) {
        return d->failed(ScriptError("Out of memory"));
    }
    return true;
}

const std::string& TfsScript::errorMessage() const
{
    return d->errMessage;
}
const std::string& TfsScript::errorUnit() const
{
    return d->errUnit;
}
std::string TfsScript::errorPos() const
{
    return d->errPos.valid() ? d->errPos.text() : std::string();
}

void TfsScript::reportError()
{
    if (d->onError)
        d->onError(*this);
}

Library& TfsScript::library()
{
    return d->own;
}
void TfsScript::addType(std::string_view name, TypeKind kind)
{
    d->own.addType(name, kind);
}
void TfsScript::addEnum(std::string_view typeName, std::string_view names)
{
    d->own.addEnum(typeName, names);
}
void TfsScript::addEnumSet(std::string_view typeName, std::string_view names)
{
    d->own.addEnumSet(typeName, names);
}
void TfsScript::addConstant(std::string_view name, std::string_view typeName, Variant value)
{
    d->own.addConstant(name, typeName, std::move(value));
}
void TfsScript::addObject(std::string_view name, Variant object)
{
    d->own.addObject(name, std::move(object));
}
bool TfsScript::removeObject(std::string_view name)
{
    return d->own.removeObject(name);
}
void TfsScript::addFunction(std::string_view declaration, HostHandler handler)
{
    d->own.addFunction(declaration, std::move(handler));
}
TfsClassVariable& TfsScript::addClass(std::string_view name, std::string_view ancestor)
{
    return d->own.addClass(name, ancestor);
}

TfsClassVariable* TfsScript::findClass(std::string_view name)
{
    if (auto* own = d->own.findClass(name))
        return own;
    // A class of the const parent is not returned directly: the script's own extension of it is
    // returned, so changes go into this script's library.
    const TfsClassVariable* inherited = d->parent ? d->parent->findClass(name) : nullptr;
    return inherited ? &d->own.extensionOf(*inherited) : nullptr;
}

const LibraryItem* TfsScript::find(std::string_view name) const
{
    return d->lookup.find(toLower(name));
}

bool TfsScript::isProcedure(std::string_view name) const
{
    return d->program && d->program->routineByName.count(toLower(name)) > 0;
}

// Throws rather than recording the error; callProcedure wraps this for callers that want a bool.
Variant TfsScript::call(std::string_view name, std::span<Variant> args)
{
    if (!d->program)
        throw ScriptError("The program is not built");
    auto it = d->program->routineByName.find(toLower(name));
    if (it == d->program->routineByName.end())
        throw ScriptError("Unknown procedure '" + std::string(name) + "'");
    Private::Running running(d->running);
    return d->interp->call(*it->second, args);
}

bool TfsScript::callProcedure(std::string_view name, std::span<Variant> args, Variant* result)
{
    try {
        Variant r = call(name, args);
        if (result)
            *result = std::move(r);
        return true;
    } catch (ScriptError& e) {
        // interp is null when call threw because no program was built.
        if (d->interp)
            d->interp->locate(e);
        return d->failed(e);
    } catch (const std::bad_alloc&) {
        return d->failed(ScriptError("Out of memory"));
    }
}

// The object is attached to the memory accounting before the map takes ownership; it lives until
// freeObject or clear.
Variant TfsScript::adopt(std::unique_ptr<NativeObject> object)
{
    object->attachMemory(d->memory);
    Variant v = object->value();
    ObjCell* cell = object->cell();
    d->natives[cell] = std::move(object);
    return v;
}

void TfsScript::freeObject(const Variant& object)
{
    if (!object.isObject() || !object.rawCell())
        return; // freeing nil does nothing
    ObjCell* cell = object.rawCell();
    if (!cell->instance)
        throw ScriptError("Object was freed: " + cell->className);
    auto it = d->natives.find(cell);
    // Objects owned by the host, and any object not adopted through adopt, are refused.
    if (cell->owner == Ownership::Host || it == d->natives.end())
        throw ScriptError("Cannot free " + cell->className + ": the object belongs to the application");
    d->natives.erase(it);
}

std::shared_ptr<TfsCustomEvent> TfsScript::createEvent(const Variant& owner, const std::string& procedure,
                                                       const std::vector<ParamDecl>& params, std::string event)
{
    if (!d->program)
        throw ScriptError("The program is not built");
    auto it = d->program->routineByName.find(toLower(procedure));
    if (it == d->program->routineByName.end())
        throw ScriptError("Unknown procedure '" + procedure + "'");
    // For example, a procedure with two parameters bound to an event that passes three is refused
    // here.
    if (it->second->paramCount != params.size())
        throw ScriptError("Procedure '" + it->second->name + "' takes " + std::to_string(it->second->paramCount)
                          + " parameters, the event passes " + std::to_string(params.size()));
    return std::make_shared<TfsCustomEvent>(*this, owner, it->second->path, params, std::move(event));
}

std::shared_ptr<ScriptAlive> TfsScript::aliveToken() const
{
    return d->alive;
}

void TfsScript::clear()
{
    d->mustBeIdle("cleared");
    d->dropProgram();
    d->units.clear();
    d->natives.clear();
    d->own.clear();
    d->lines.clear();
    d->clearError();
    // Holders of the old token can tell the script was cleared.
    d->alive = std::make_shared<ScriptAlive>();
}

void TfsScript::checkBudget()
{
    // Budget checks apply only while a run is in progress; between runs host calls do nothing
    // here.
    if (d->interp && d->running > 0)
        d->interp->pollBudget();
}

void TfsScript::spendSteps(std::uint64_t n)
{
    if (d->interp && d->running > 0)
        d->interp->spendSteps(n);
}

Limits& TfsScript::limits()
{
    return d->limits;
}
ObjectMemory& TfsScript::objectMemory()
{
    return d->memory;
}
void TfsScript::setProgramName(std::string name)
{
    d->programName = std::move(name);
}
const std::string& TfsScript::programName() const
{
    return d->programName;
}
std::mt19937_64& TfsScript::randomEngine()
{
    return d->rng;
}

std::string TfsScript::currentException() const
{
    return d->interp ? d->interp->currentException() : std::string();
}

} // namespace qv::engine
