#pragma once
// The resolved program: what the interpreter runs.
//
// Every name has been bound once, when the program was built: locals and
// parameters to frame slots, globals to global slots, routines and host
// members to their records. Only members of untyped (Variant or TObject)
// receivers are looked up while running.

#include "engine/exec/case_table.h"
#include "engine/host/library.h"
#include "engine/host/types.h"
#include "engine/syntax/bump_resource.h"
#include "engine/value/script_error.h"

#include <memory>
#include <memory_resource>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace qv::engine {

enum class Op : std::uint8_t {
    // expressions
    Const,
    Local,
    Outer,
    Global,
    LibObject, // Outer: slot of an enclosing routine's frame, hops levels up
    RefLocal,  // a var parameter: its frame slot names the caller's variable (see Interpreter::VarRef)
    RefOuter,  // the same in an enclosing routine's frame, hops levels up
    Add,
    Sub,
    Mul,
    FDiv,
    IDiv,
    Mod,
    Shl,
    Shr,
    And,
    Or,
    Xor,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    In,
    Is,
    Neg,
    Not,
    AddLocalConst, // local + constant, the hot path of counters
    AppendTo,      // kids: target (Local/Global), value: "s := s + value" in place
    AppendPieces,  // kids: target (Local/Global), pieces: "s := s + a + b ..." (or &, see concat) in place
    AddToItem,     // an Assign "a[i].x := a[i].x + k" (pure item, k a small integer in Ex::k): added in place
    CallScript,    // ref=Routine; kids: arguments; hops: levels up to the callee's enclosing frame, -1 = top level
    CallHost,      // ref=FunctionRec; kids: arguments
    CallMethod,    // ref=MemberRec; kids: receiver, arguments
    CallLate,      // name; kids: receiver, arguments (receiver bound at run time)
    GetProp,       // ref=MemberRec; kids: receiver
    GetIndexed,    // ref=MemberRec; kids: receiver, index...
    Index,         // kids: base, index...  (strings, arrays, default properties of untyped receivers)
    Construct,     // ref=MemberRec; kids: arguments
    SetLit,        // kids: element or Range
    Range,         // kids: low, high (inside SetLit only)
    Cast,          // slot=TypeKind; kids: value
    ClassCast,     // ref=class; kids: value (checked)
    ClassRef,      // ref=class (as a value: its name)
    ExceptIs,      // ref=class: the exception being handled is of that class
    ExceptObject,  // the exception being handled, as an object
    SetEq,
    SetNe,      // sets: the same elements, in any order
    SetLength,  // kids: target, length [, fill of new items]
    Sqrt,       // kids: value (the standard Sqrt, without a host call)
    Length,     // kids: value (the standard Length, without a host call)
    ShareArray, // kids: value stored into a dynamic array variable (becomes a shared reference)
    Concat,     // kids: two values: BasicScript's &, joining their texts (VarToStr of each)
    // statements
    Block,
    ExprStmt,
    Assign,
    If,
    While,
    Repeat,
    For,
    Case,
    TryExcept,
    TryFinally,
    Raise,
    Break,
    Continue,
    Exit,
    Nop,
};

enum class Flow : std::uint8_t {
    Normal,
    Break,
    Continue,
    Exit
};

class Interpreter;
struct Ex;

// One integer operation (arithmetic or a comparison) specialised, when the
// program is built, for where its two operands are: it reads them and
// computes without walking the tree. False when an operand or the result is
// not a 32-bit integer, or a division has no positive divisor: the caller then
// takes the general path, which reads the same operands again.
using IntKernel = bool (*)(Interpreter& in, const Ex& e, std::int64_t& out);

// A number on its way through the number shortcuts: a 32-bit integer or a Double.
struct SmallNum {
    bool isInt;
    std::int64_t i;
    double d;
    double real() const { return isInt ? static_cast<double>(i) : d; }
};

// The same for number arithmetic (+, -, *, /, negation, Sqrt) over integers and Doubles.
using NumKernel = bool (*)(Interpreter& in, const Ex& e, SmallNum& out);

// An item of arrays held by a variable, a[i] or a[i].x, reached without
// walking the tree: null when the way leads through something not an array;
// an index out of range raises. The writing kind first makes every value
// array on the way this holder's own.
using ItemReadKernel = const Variant* (*)(Interpreter& in, const Ex& e);
using ItemWriteKernel = Variant* (*)(Interpreter& in, const Ex& e);

// Where an operand of an integer kernel is.
enum class IntOperand : std::uint8_t {
    Local,  // a frame slot (Ex::slot for the left, Ex::slotB for the right operand)
    Global, // a global slot (the same fields)
    Const,  // integer kernels: Ex::imm; number kernels: Ex::k; item indexes: Ex::slotB, Ex::slotC
    Other   // the kid itself: an integer tree or an array item (items: an integer tree index, or no second index)
};

// What a call or member access keeps beside its node: names, the var
// parameters to write back and the last class seen (with its member).
struct ExSite {
    std::string name;                    // late-bound member as written; upper case in upperName
    std::string upperName;               // (Outer: the variable, Construct: the class, for messages)
    std::vector<std::uint8_t> writeBack; // calls: where the argument is a var parameter, 1 + TypeKind of the variable
    bool parens = false;                 // CallLate: written with parentheses
    bool anyWriteBack = false;           // CallHost, CallMethod, Construct: some argument is a var parameter
    std::string cacheClass;
    const MemberRec* cacheMember = nullptr;
    std::unique_ptr<CaseTable> caseTable; // Case: its integer labels' lookup, when it has one
};

// Frees a node of the program: every node lives in its program's arena (see
// Program::makeEx), which its child list comes from too.
struct ExDelete {
    void operator()(Ex* e) const noexcept;
};
using ExPtr = std::unique_ptr<Ex, ExDelete>;

struct Ex {
    Op op;
    TypeKind coerce = TypeKind::Variant; // Assign/For: the target's type
    bool downto = false;                 // For
    std::int16_t hops = 0;               // Outer, CallScript (see Op)
    bool intTree = false;                // arithmetic over variables and integer constants only (see evalSmallInt)
    bool numTree = false;                // +, -, *, /, negation and Sqrt over numbers read from variables and
                                         // constants (see evalNum)
    bool joins = false;                  // Add, AppendTo: JScript's +, which joins when either side is text
    bool concat = false;                 // AppendPieces: the pieces join as BasicScript's & (see Op::Concat)
    bool logic = false;                  // a Boolean whatever the operands' values: a comparison, or
                                         // and/or/not of such (conditions short-circuit without a Variant);
                                         // a logic And/Or holds its whole chain "a and b and c" as kids
    bool pureItem = false;               // Index: an item of arrays held by a local or global variable, every
                                         // index reading only variables and constants (see place, storage)
    std::uint16_t unit = 0;
    bool intArgs = false;          // CallScript: every argument an integer tree into an Integer or Variant parameter
    bool lateBounds = false;       // Index: some step selects in a value of no declared array type, which
                                   // may be a variant array whose first index is not 0 (see ArrayRep::low)
    std::int32_t slot = 0;         // Local/Global slot; Cast: TypeKind; integer kernels: the left operand's slot
    std::int32_t slotB = 0;        // kernels: the right operand's slot; items: the first index
    std::int32_t slotC = 0;        // item kernels: the second index; item comparisons: the other side
    std::int64_t imm = 0;          // integer kernels: the constant operand
    IntKernel intKernel = nullptr; // integer trees and comparisons of integer operands (see IntKernel)
    NumKernel numKernel = nullptr; // number trees (see NumKernel)
    ItemReadKernel itemRead = nullptr;   // pure items of one or two indexes read from variables and constants
    ItemWriteKernel itemWrite = nullptr; // (see ItemReadKernel)
    SourcePos pos;
    Variant k;                    // Const; AddLocalConst: the constant
    const void* ref = nullptr;    // (item comparisons: their index tree, see ItemIndex)
    std::pmr::vector<ExPtr> kids; // in the program's arena, as the node
    std::unique_ptr<ExSite> site; // calls and members only (most nodes need none)

    Ex(Op o, SourcePos p, std::uint16_t u, std::pmr::memory_resource* arena)
        : op(o)
        , unit(u)
        , pos(p)
        , kids(arena)
    { }
    Ex* add(ExPtr e)
    {
        kids.push_back(std::move(e));
        return kids.back().get();
    }
    ExSite& siteRef()
    {
        if (!site)
            site = std::make_unique<ExSite>();
        return *site;
    }
    // Whether argument i of a call is a var parameter to write back.
    bool writesBack(std::size_t i) const { return site && i < site->writeBack.size() && site->writeBack[i]; }
    // The declared type of the variable argument i writes back into.
    TypeKind writeBackKind(std::size_t i) const
    {
        return writesBack(i) ? static_cast<TypeKind>(site->writeBack[i] - 1) : TypeKind::Variant;
    }
};

inline void ExDelete::operator()(Ex* e) const noexcept
{
    std::pmr::memory_resource* arena = e->kids.get_allocator().resource();
    e->~Ex();
    arena->deallocate(e, sizeof(Ex), alignof(Ex));
}

struct Routine {
    std::string name;
    std::string path;                // "Outer.Inner" for nested routines: the name events and calls use
    const Routine* parent = nullptr; // the enclosing routine of a nested one
    int level = 0;                   // 0 for top-level routines and the main block
    bool isFunction = false;
    std::uint16_t unit = 0;
    SourcePos pos;
    std::size_t paramCount = 0;
    std::vector<ParamMode> modes;
    bool hasVarParams = false; // calls write arguments back only then
    std::vector<TypeKind> paramTypes;
    std::vector<TypePtr> varParamTypes; // declared type of each var/out parameter; null when untyped or by value
    // The out parameters of a managed type (string, dynamic array, Variant) and
    // the empty value each starts from: Pascal drops what the caller held.
    std::vector<std::pair<std::uint32_t, Variant>> outResets;
    std::vector<bool> dynamicArrayParams;              // value parameters that share the caller's array
    std::vector<std::shared_ptr<const Node>> defaults; // per parameter, null = required
    std::int32_t resultSlot = -1;
    TypePtr resultType;
    std::vector<Variant> frameInit; // initial value of every slot (typed zeros)
    // Every slot is a declared number or Boolean: a store converts to it, so
    // the frame never holds a string, array or object and leaves nothing to release.
    bool numericFrame = false;
    // Read by every call, so kept beside the routine rather than behind its
    // vectors (set with them, see Routine::seal).
    std::uint32_t slotCount = 0;    // frameInit's size
    std::uint32_t releaseSlots = 0; // the slots a dropped frame releases: none for a numeric frame
    void seal()
    {
        slotCount = static_cast<std::uint32_t>(frameInit.size());
        releaseSlots = numericFrame ? 0 : slotCount;
    }
    ExPtr body;
};

struct Program {
    // Where the nodes and their child lists live: one block for many, close
    // together. First, so that it goes last.
    BumpResource arena;
    std::vector<std::string> unitNames; // index = Ex::unit; "" for the main unit
    std::vector<std::unique_ptr<Routine>> routines;
    std::unordered_map<std::string, Routine*> routineByName; // by lower-case path
    std::vector<Variant> globalInit;
    Routine* mainRoutine = nullptr; // the main blocks of the used units, then the main unit's

    ExPtr makeEx(Op op, SourcePos pos, std::uint16_t unit)
    {
        void* at = arena.allocate(sizeof(Ex), alignof(Ex));
        return ExPtr(new (at) Ex(op, pos, unit, &arena));
    }
};

} // namespace qv::engine
