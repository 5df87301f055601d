#pragma once
// Runs a built program: one switch over statement ops, one over expression ops.

#include "engine/exec/frame_stack.h"
#include "engine/exec/program.h"
#include "engine/exec/run_budget.h"
#include "engine/host/lookup.h"
#include "engine/limits.h"
#include "engine/value/object_memory.h"

#include <deque>
#include <span>

namespace qv::engine {

class Interpreter {
    friend struct IntKernels;
    friend struct NumKernels;
    friend struct ItemKernels;
    friend struct ItemCompareKernels;
    friend struct ChainKernel;

public:
    Interpreter(TfsScript& script, Program& program, const Lookup& lookup, const Limits& limits);

    void runMain();
    // A script routine called from outside; var parameters are written back into args.
    Variant call(const Routine& routine, std::span<Variant> args);
    // The message of the exception being handled (ExceptionMessage).
    std::string currentException() const { return m_exceptions.empty() ? std::string() : m_exceptions.back().what(); }
    const Limits& limits() const { return m_limits; }
    // A native operation's look at the run's budget (TfsScript::checkBudget).
    void pollBudget() { m_budget.poll(); }
    void spendSteps(std::uint64_t n) { m_budget.spend(n); }
    // Fills in the position of the statement that was running, when the error has none.
    void locate(ScriptError& e) const;

private:
    void startRun();
    // A value a store into a variable of type t keeps as it is.
    static bool fitsAsIs(TypeKind t, const Variant& v)
    {
        return t == TypeKind::Variant || (t == TypeKind::Int && v.type() == VType::Int32)
               || (t == TypeKind::Double && v.type() == VType::Double) || (t == TypeKind::String && v.isString())
               || (t == TypeKind::Bool && v.isBool());
    }
    Flow exec(const Ex& first);
    Flow execFor(const Ex& e);
    void assignOther(const Ex& e);
    void addToLocal(Variant& v, const Variant& k);
    void appendOther(const Ex& e, Variant& slot, const Variant& v);
    void appendPieces(const Ex& e);
    Variant concatValues(Variant a, const Variant& b);
    Flow execOrdinalFor(const Ex& e, std::int64_t from, std::int64_t to);
    Flow execCase(const Ex& e);
    Flow execTryExcept(const Ex& e);
    Flow execTryFinally(const Ex& e);
    [[noreturn]] void execRaise(const Ex& e);
    Variant exceptionObject();
    void execSetLength(const Ex& e);
    void resize(Variant& v, const std::vector<std::size_t>& lengths, std::size_t dim, const Variant& fill);
    Variant eval(const Ex& e);
    // A condition; comparisons of small integers go straight to their kernel.
    bool evalBool(const Ex& e)
    {
        std::int64_t x;
        if (e.intKernel)
            return e.intKernel(*this, e, x) ? x != 0 : evalBoolSlow(e);
        return evalBoolOther(e);
    }
    bool evalBoolOther(const Ex& e);
    bool boolOperand(const Ex& k, bool& out);
    bool evalLogic(const Ex& e, bool left);
    [[gnu::noinline]] bool evalBoolSlow(const Ex& e);
    // An integer tree's value when every operand and result is a 32-bit integer (else false).
    bool evalSmallInt(const Ex& e, std::int64_t& out)
    {
        return e.intKernel ? e.intKernel(*this, e, out) : evalSmallIntTree(e, out);
    }
    bool evalSmallIntTree(const Ex& e, std::int64_t& out);
    bool smallOperand(const Ex& k, std::int64_t& out);
    bool itemInt(const Ex& k, std::int64_t& out);
    void addToItem(const Ex& e);
    using Num = SmallNum;
    // A number tree's value when it stays within the shortcut's numbers (else false).
    bool evalNum(const Ex& e, Num& out) { return e.numKernel ? e.numKernel(*this, e, out) : evalNumTree(e, out); }
    bool evalNumTree(const Ex& e, Num& out);
    bool numLeaf(const Ex& k, Num& out);
    Variant evalOther(const Ex& e);
    Variant addValues(Variant a, const Variant& b, bool joins);
    [[gnu::always_inline]] const Variant& operand(const Ex& k, Variant& scratch);
    Variant evalIn(const Ex& e);
    Variant evalSet(const Ex& e);
    Variant invoke(const Routine& r, const Ex& callEx)
    {
        Variant result;
        invokeInto(r, callEx, result);
        return result;
    }
    // The call's result goes straight into out, which must be empty.
    void invokeInto(const Routine& r, const Ex& callEx, Variant& out);
    [[gnu::noinline]] void invokeWithRefs(const Routine& r, const Ex& callEx, Variant& out);
    [[gnu::noinline]] void passArgument(Variant& slot, const Ex& arg, TypeKind t);

    // Where a var parameter's variable is, found once when the call starts: a
    // variable's slot (frames and globals never move), or an item of an array
    // kept in memory while the call runs (its index checked at each use, so an
    // array shortened meanwhile fails cleanly instead of pointing nowhere), or
    // for what has no place of its own (a character of a string, a property) a
    // copy written back when the call returns. The frame slot of the parameter
    // holds the index of its VarRef in m_refs.
    struct VarRef {
        Variant* direct = nullptr;
        ArrayRep* pinned = nullptr;
        std::size_t index = 0;
        Variant temp;
        const Ex* writeBack = nullptr; // the argument temp goes back to
        // A character of a string (from 1; 0 for anything else), and where its
        // string is: text, or pinned and index; both found once, when the call starts.
        std::int64_t charIndex = 0;
        Variant* text = nullptr;
    };
    struct RefScope;
    void variablePlace(const Ex& v, VarRef& r);
    std::size_t bindRef(const Ex& arg);
    bool itemRef(const Ex& target, VarRef& r);
    void charRef(const Ex& root, Variant* text, ArrayRep* holder, std::size_t holderIndex, std::int64_t ix, VarRef& r);
    void writeBackRef(std::size_t i, Variant v);
    void keepCharsOnRaise(std::size_t mark) noexcept;
    void setStringChar(Variant& text, std::int64_t ix, const Variant& v);
    Variant& refTarget(std::size_t i);
    Variant& pinnedItem(const VarRef& r);
    Variant& refSlot(const Ex& e)
    {
        const Variant& slot = e.op == Op::RefLocal ? m_fp[e.slot] : outerSlot(e);
        return refTarget(static_cast<std::size_t>(slot.rawInt()));
    }
    void storeThroughRef(std::size_t i, Variant v);
    void writeBackTemps(std::size_t mark);
    void dropRefs(std::size_t mark) noexcept;
    Variant invokeHost(const MemberRec* m, const HostHandler& h, std::string_view name, const Variant& self,
                       const TfsClassVariable* cls, const Ex& callEx, std::size_t first);
    Variant callHandler(const HostHandler& h, HostCall& call);
    Variant lateCall(const Ex& e);
    static bool lateWritesBack(const ParamDecl& p, const Ex& arg);
    void checkLateVarArgument(const Ex& call, const ParamDecl& p, std::size_t i, const std::string& name) const;
    Variant indexGet(const Ex& e);
    Variant indexValue(const Variant& v, const Variant& index);
    Variant getProperty(const MemberRec& m, const Variant& recv);
    void assign(const Ex& target, Variant v);
    void assignIndex(const Ex& target, Variant v);
    void callIndexedSetter(const MemberRec& m, Variant& recv, const Ex& target, Variant v);
    void setProperty(const MemberRec& m, const Variant& recv, Variant v);
    void bindEvent(const MemberRec& m, const Variant& recv, const Variant& proc);
    Variant* storage(const Ex& target);
    const Variant* place(const Ex& e);
    static bool pureIndexes(const Ex& e);
    void chainIndexes(const Ex& e, std::vector<Variant>& out);
    Variant* itemForWrite(Variant& array, std::int64_t ix);
    std::size_t itemAt(const Variant& array, std::int64_t ix) const;
    // An index of a pure item (see Ex::pureItem): small integers read in place.
    std::int64_t indexOf(const Ex& k)
    {
        if (k.op == Op::Local && m_fp[k.slot].type() == VType::Int32)
            return m_fp[k.slot].rawInt();
        if (k.op == Op::Global && m_globals[static_cast<std::size_t>(k.slot)].type() == VType::Int32)
            return m_globals[static_cast<std::size_t>(k.slot)].rawInt();
        if (k.op == Op::Const && k.k.type() == VType::Int32)
            return k.k.rawInt();
        return indexOfSlow(k);
    }
    std::int64_t indexOfSlow(const Ex& k);
    [[noreturn]] void indexOutOfRange(std::int64_t ix) const;
    Variant& rootOf(const Ex& item)
    {
        return item.op == Op::Local ? m_fp[item.slot] : m_globals[static_cast<std::size_t>(item.slot)];
    }
    // The stored item a pure Index node names, or null when the way leads through something not an array.
    const Variant* itemPlace(const Ex& e)
    {
        if (e.itemRead)
            return e.itemRead(*this, e);
        const Variant* base = &rootOf(*e.kids[0]);
        for (auto k = e.kids.begin() + 1; k != e.kids.end(); ++k) {
            if (base->type() != VType::Array)
                return nullptr;
            std::int64_t ix = indexOf(**k);
            if (e.lateBounds)
                ix -= base->rawArray()->low;
            const std::vector<Variant>& items = base->rawArray()->items;
            if (static_cast<std::uint64_t>(ix) >= items.size())
                indexOutOfRange(ix + base->arrayLow());
            base = &items[static_cast<std::size_t>(ix)];
        }
        return base;
    }
    // Leaves of the shortcut evaluators: variables, constants and pure items.
    static bool isLeaf(const Ex& k)
    {
        return k.op == Op::Local || k.op == Op::Global || k.op == Op::Const || k.op == Op::Index;
    }
    // The value a leaf names, where it is; null for an item whose way leads through something not an array.
    const Variant* leafValue(const Ex& k)
    {
        switch (k.op) {
        case Op::Local:
            return &m_fp[k.slot];
        case Op::Global:
            return &m_globals[static_cast<std::size_t>(k.slot)];
        case Op::Const:
            return &k.k;
        default:
            return place(k); // out of line: the evaluators that call this stay small
        }
    }
    // The same item for writing: arrays on the way held elsewhere are copied first (unless dynamic).
    Variant* itemStorage(const Ex& e)
    {
        if (e.itemWrite)
            return e.itemWrite(*this, e);
        Variant* base = &rootOf(*e.kids[0]);
        for (auto k = e.kids.begin() + 1; k != e.kids.end(); ++k) {
            if (base->type() != VType::Array)
                return nullptr;
            std::int64_t ix = indexOf(**k);
            ArrayRep* rep = base->rawArray();
            if (e.lateBounds)
                ix -= rep->low;
            if (static_cast<std::uint64_t>(ix) >= rep->items.size())
                indexOutOfRange(ix + rep->low);
            if (rep->refs != 1 && !rep->byReference) { // a value array held elsewhere as well: this holder's own copy
                base->mutableItems();
                hold(*base);
            }
            base = &base->rawArray()->items[static_cast<std::size_t>(ix)];
        }
        return base;
    }
    void* checkReceiver(const Variant& recv, const MemberRec& m, const Ex& at);
    const MemberRec* lateMember(const Variant& recv, const Ex& at);
    const TfsClassVariable* runtimeClass(const ObjCell& cell) const;
    Variant defaultValue(const ParamDecl& p);
    Variant literalValue(const Node& d);
    void checkString(std::size_t bytes) const;
    [[noreturn]] void fail(const std::string& message) const;
    void caught(ScriptError& err);
    void finallyWhileUnwinding(const Ex& body);
    void dropException(const ScriptError& err);
    [[noreturn]] void fail(const std::string& message, const char* className) const;

    struct CallGuard;
    struct RunScope;
    [[noreturn, gnu::noinline, gnu::cold]] void tooDeep();
    // A running routine's frame. link: the frame of the routine it is nested in
    // (null for top-level routines); caller: the frame that called it.
    struct Frame {
        Variant* base = nullptr;
        const Frame* link = nullptr;
        const Frame* caller = nullptr;
        const Routine* routine = nullptr;
    };
    const Frame* outerFrame(std::int32_t hops) const;
    const Frame* enclosingFrameOf(const Routine& r) const;
    Variant& outerSlot(const Ex& e);

    // A string or array a variable takes counts against the program's budget.
    void hold(const Variant& v)
    {
        if (v.type() == VType::String || v.type() == VType::Array)
            holdSlow(v);
    }
    void holdSlow(const Variant& v);

    TfsScript& m_script;
    ObjectMemory& m_memory;
    Program& m_program;
    const Lookup& m_lookup;
    const Limits& m_limits;
    std::vector<Variant> m_globals;
    FrameStack m_stack;
    Variant* m_fp = nullptr; // m_frame->base, kept apart for the hot paths
    const Frame* m_frame = nullptr;
    const Ex* m_stmt = nullptr;
    int m_depth = 0;
    RunBudget m_budget;
    void step() { m_budget.step(); }
    int m_maxDepth = 0;                    // the limits of the current run, read once:
    std::uintptr_t m_stackFloor = 0;       // the native stack may grow down to here
    std::vector<ScriptError> m_exceptions; // being handled, innermost last
    std::deque<VarRef> m_refs;             // of the running calls' var parameters (a deque: elements never move)
};

// Drops the references a call made, however the call ends.
struct Interpreter::RefScope {
    explicit RefScope(Interpreter& in)
        : m_in(in)
        , m_mark(in.m_refs.size())
    { }
    ~RefScope() { m_in.dropRefs(m_mark); }
    RefScope(const RefScope&) = delete;
    RefScope& operator=(const RefScope&) = delete;
    Interpreter& m_in;
    std::size_t m_mark;
};

} // namespace qv::engine
