/*
 * Turns parsed syntax units into a Program: the symbol records say what a name resolves to,
 * RoutineScope hands out frame slots for one routine, and Resolver's methods, spread over several
 * source files, do the binding. Resolver keeps shared state while it works: m_unit and m_scope
 * name the unit and the routine being resolved, while m_globals, m_types and m_declared collect
 * declarations that later lookups read. Scopes link outward through enclosing, so a name can bind
 * to a slot in an outer routine's frame, reached by hops. Expression methods return Typed, so each
 * caller gets both the built node and its static type to check or convert.
 */
#pragma once
// Internal to the resolver: not part of the engine's API.

#include "engine/resolve/resolver.h"

#include <unordered_map>

namespace qv::engine {

// A built expression paired with its static type. The type may be null, and checkVarArgument lets
// a null actual type through unchecked.
struct Typed {
    ExPtr ex;
    TypePtr type;
};

// How a call records a var argument: 1 + the kind its variable converts a new value to.
inline std::uint8_t writeBackCode(const TypePtr& t)
{
    // A null type is treated as Variant, so an argument of unknown type writes back as a Variant.
    return static_cast<std::uint8_t>(1 + static_cast<int>(t ? t->kind : TypeKind::Variant));
}

inline bool isDynamicArray(const TypePtr& t)
{
    // Records and sets also carry TypeKind::Array, so both flags must be tested; a static array
    // has staticCount of 0 or more, and only a negative count marks a dynamic one.
    return t && t->kind == TypeKind::Array && t->staticCount < 0 && !t->isRecord && !t->isSet;
}

// A name bound inside a routine; slot indexes that routine's frame, as handed out by
// RoutineScope::newSlot.
struct LocalSym {
    std::int32_t slot;
    TypePtr type;
    bool byRef = false; // a var or out parameter: the slot holds a reference to the caller's variable
};

// A unit-level name. Var uses slot and type, Const uses value and type, and Routine uses routine;
// the other fields stay at their defaults.
struct GlobalSym {
    enum class Kind {
        Var,
        Const,
        Routine
    } kind;
    std::int32_t slot = 0;
    TypePtr type;
    Variant value;
    Routine* routine = nullptr;
};

// What a plain name stands for.
struct NameSym {
    // The kind decides which of the fields below carry meaning for this name.
    enum class Kind {
        Local,
        Outer,
        Const,
        Routine,
        Global,
        WithMember,
        LateWith,
        LibItem
    } kind;
    std::int32_t slot = 0;
    TypePtr type;
    Variant value;
    Routine* routine = nullptr;
    const LibraryItem* item = nullptr;
    std::int16_t hops = 0; // Outer: levels up to the enclosing routine's frame
    bool byRef = false;    // Local, Outer: a var or out parameter
};

struct ConstSym {
    Variant value;
    TypePtr type;
};

// The names of one routine being resolved (or of the main block), together with the frame it is
// building.
struct RoutineScope {
    Routine* routine = nullptr;
    std::unordered_map<std::string, LocalSym> locals;
    std::unordered_map<std::string, ConstSym> consts;
    std::unordered_map<std::string, Routine*> nested;
    std::unordered_map<std::string, TypePtr> types;
    // Each entry is the frame slot holding a with receiver and that receiver's type.
    std::vector<std::pair<std::int32_t, TypePtr>> withs; // innermost last
    RoutineScope* enclosing = nullptr;
    int level = 0; // 0 for top-level routines and the main block
    int loopDepth = 0;
    // The next free frame slot. Because newSlot pushes the initial value and bumps next together,
    // slot n's initial value sits at routine->frameInit[n], as long as slots come only from
    // newSlot.
    std::int32_t next = 0;
    // routine must be set before the first call. For example, on a fresh scope the first call
    // returns slot 0 and leaves frameInit with one entry; the second returns 1.
    std::int32_t newSlot(Variant init)
    {
        routine->frameInit.push_back(std::move(init));
        return next++;
    }
};

// One instance builds one Program. It keeps references to the units, the lookup and the output
// program, so all three must outlive it.
class Resolver {
public:
    Resolver(const std::vector<SyntaxUnit>& units, const Lookup& lookup, Program& out)
        : m_units(units)
        , m_lookup(lookup)
        , m_prog(out)
    { }
    void run();

    // Declarations (resolver.cpp)
    void declareUnit(const Node& unit);
    Routine* declareRoutine(const Node& r, RoutineScope* enclosing);
    void resolveRoutine(const Node& r, Routine& routine, RoutineScope* enclosing);
    void declareLocals(const Node& owner, RoutineScope& scope);
    static std::size_t numericSlots(const RoutineScope& scope);

    // Types (resolve_types.cpp)
    TypePtr resolveType(const Node* typeNode, bool lenient);
    TypePtr findType(const std::string& key) const;
    TypePtr basicNamed(TypeKind kind, const std::string& name);
    TypePtr arrayType(const Node& n, bool lenient);
    TypePtr recordType(const Node& n);
    void declareType(const Node& decl, RoutineScope* scope);
    TypePtr enumType(const Node& decl, RoutineScope* scope);
    Typed recordField(Typed recv, const std::string& fieldName, const Node* args, const Node& at);
    Typed scriptTypeCast(const TypePtr& t, const Node& callNode);
    Variant constValue(const Node& expr);
    Variant typedConstValue(const Node& expr, const TypePtr& type);
    bool staticBounds(const Node& n, std::int64_t& low, std::int64_t& high, bool& chars);

    // Statements (resolver.cpp)
    ExPtr statement(const Node& n);
    ExPtr block(const Node& n);
    const Node& bodyOf(const Node& block);
    ExPtr assign(const Node& n);
    ExPtr forLoop(const Node& n);
    ExPtr caseStatement(const Node& n);
    ExPtr withStatement(const Node& n);
    ExPtr exitStatement(const Node& n);
    ExPtr exceptHandler(const Node& handler);
    ExPtr exceptOn(const Node& n, ExPtr otherwise);

    // Expressions (resolve_expr.cpp)
    Typed expr(const Node& n);
    Typed name(const Node& n);
    NameSym findName(const Node& n);
    Typed symbolValue(const NameSym& s, const Node& n, const Node* args);
    Typed member(const Node& n, const Node* args);
    Typed call(const Node& n);
    Typed index(const Node& n);
    Typed binary(const Node& n);
    Typed unary(const Node& n);
    Typed setLiteral(const Node& n);
    Typed memberAccess(Typed receiver, const std::string& memberName, const Node* args, const Node& at);
    Typed hostFunctionCall(const FunctionRec& f, const Node* args, std::size_t firstArg, const Node& at);
    Typed scriptCall(Routine& r, const Node* args, std::size_t firstArg, const Node& at);
    Typed intrinsic(const Node& callNode, const std::string& key);
    Typed typeBound(const Node& callNode, const std::string& key);
    Typed setLength(const Node& callNode);
    TypePtr typeNamed(const Node& n);
    TypePtr addIndexes(Ex& e, TypePtr t, const Node& n);
    static void markPureItem(Ex& e);
    ExPtr arrayIndex(Typed index, const TypePtr& arrayType, const Node& at);
    ExPtr ordinalOf(ExPtr value, const Node& at);
    void markIntTree(Ex& e) const;
    Typed concatenation(const Node& n);
    ExPtr appendPieces(Ex& assign, Ex& value);
    static void chooseIntKernel(Ex& e);
    static void chooseItemCompare(Ex& e);
    static void chooseItemKernels(Ex& e);
    static void markNumTree(Ex& e);
    static ExPtr single(ExPtr block);
    static bool addsToItself(Ex& assign);
    Typed itemIntrinsic(const Node& callNode, const std::string& key);
    void growWithZeros(Ex& call, const Node& arrayArg);
    void hostArguments(Ex& call, const Signature& sig, const Node* args, std::size_t firstArg, const Node& at);
    ExPtr lvalueCheck(Typed t, const Node& at);
    // Var arguments (var_arguments.cpp)
    void checkVarArgument(const TypePtr& actual, const TypePtr& formal, bool host, std::size_t index,
                          const std::string& routineName, const Node& at) const;
    // A value going into a dynamic array variable or parameter: an array arrives as a shared one.
    ExPtr shareArray(ExPtr value)
    {
        // Leaves the value as it is when it is already a ShareArray node, so a value is never
        // wrapped twice, or when it is a constant that holds no array. Everything else, including
        // a constant array, is wrapped in a ShareArray node.
        if (value->op == Op::ShareArray || (value->op == Op::Const && !value->k.isArray()))
            return value;
        auto e = m_prog.makeEx(Op::ShareArray, value->pos, value->unit);
        e->add(std::move(value));
        return e;
    }
    Typed constant(Variant v, TypePtr type, const Node& at);

    // Helpers
    [[noreturn]] void fail(const std::string& message, const Node& at) const;
    void checkShape(const Node& n, std::size_t minKids, std::size_t maxKids) const;
    ExPtr make(Op op, const Node& at) const
    {
        // The node is stamped with m_unit, so m_unit must name the unit whose nodes are being
        // resolved at that moment.
        auto e = m_prog.makeEx(op, at.pos, m_unit);
        e->kids.reserve(at.kids.size()); // most nodes keep their children: one allocation, not a growing one
        return e;
    }
    const TfsClassVariable* classOf(const TypePtr& t) const;
    bool lateBound(const TypePtr& t) const;
    TypePtr typeOfMember(const MemberRec& m);
    TypePtr classType(const TfsClassVariable& cls);
    std::string nameOf(const Node& n) const;

    const std::vector<SyntaxUnit>& m_units;
    const Lookup& m_lookup;
    Program& m_prog;
    // Index into m_units of the unit being resolved; nodes carry it as their unit.
    std::uint16_t m_unit = 0;
    std::unordered_map<std::string, GlobalSym> m_globals;
    // The scope of the routine being resolved; name lookups start here and go outward through
    // enclosing.
    RoutineScope* m_scope = nullptr;
    // Maps a routine's syntax node to its Routine, so a routine declared in one pass is found
    // again by its node when it is resolved.
    std::unordered_map<const Node*, Routine*> m_declared;
    std::unordered_map<std::string, TypePtr> m_classTypes;
    std::unordered_map<std::string, TypePtr> m_types; // the units' own type sections
    // Cached basic types. checkVarArgument compares the actual type's pointer against m_variant,
    // so identity matters, not just kind.
    TypePtr m_variant;
    TypePtr m_integer;
    TypePtr m_char;
    TypePtr m_bool;
    TypePtr m_double;
    TypePtr m_string;
    const FunctionRec* m_standardSqrt = nullptr;           // the standard library's own, run inline (not
    const FunctionRec* m_standardLength = nullptr;         // ones a host registered in their place)
    std::unordered_map<std::string, TypePtr> m_basicTypes; // by the name as written
};

} // namespace qv::engine
