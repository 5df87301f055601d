#include "engine/exec/interpreter.h"

#include "engine/exec/operators.h"
#include "engine/exec/small_arith.h"
#include "engine/host/types.h"
#include "engine/script.h"
#include "engine/value/object.h"
#include "engine/value/object_memory.h"
#include "engine/value/text.h"
#include "engine/value/utf8.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace qv::engine {

// Restores the interpreter's frame and depth however a call ends. The new
// frame becomes current only in enter(), once the arguments are evaluated.
struct Interpreter::CallGuard {
    CallGuard(Interpreter& in, const Routine& r, const Frame* link)
        : m_in(in)
        , m_savedFp(in.m_fp)
        , m_frame{pushFrame(in, r), link, in.m_frame, &r}
    {
        ++in.m_depth; // counted once the frame is there: the destructor undoes both
    }
    static Variant* pushFrame(Interpreter& in, const Routine& r)
    {
        char probe;
        in.step();
        if (in.m_depth >= in.m_maxDepth || reinterpret_cast<std::uintptr_t>(&probe) < in.m_stackFloor)
            in.tooDeep();
        return in.m_stack.push(r.slotCount);
    }
    ~CallGuard()
    {
        leave();
        m_in.m_stack.pop(m_frame.base, m_frame.routine->releaseSlots);
        --m_in.m_depth;
    }
    void enter()
    {
        m_in.m_fp = m_frame.base;
        m_in.m_frame = &m_frame;
    }
    void leave()
    {
        m_in.m_fp = m_savedFp;
        m_in.m_frame = m_frame.caller;
    }
    Variant* base() const { return m_frame.base; }
    Interpreter& m_in;
    Variant* m_savedFp;
    Frame m_frame;
};

// The outermost call of a run starts the run's budget and ends it, however it
// ends. Both out of line: inlined, they made GCC inline less of the hot paths
// in this file.
struct Interpreter::RunScope {
    explicit RunScope(Interpreter& in)
        : m_budget(in.m_depth == 0 ? begin(in) : nullptr)
    { }
    ~RunScope()
    {
        if (m_budget)
            end(*m_budget);
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    [[gnu::noinline]] static RunBudget* begin(Interpreter& in)
    {
        in.startRun();
        return &in.m_budget;
    }
    [[gnu::noinline]] static void end(RunBudget& budget) noexcept { budget.finish(); }
    RunBudget* m_budget;
};

// A call refused at the depth limit costs as much as the unwinding it starts.
void Interpreter::tooDeep()
{
    m_budget.spend(RunBudget::UnwindCost);
    fail("Stack overflow: calls nested too deep", "EStackOverflow");
}

Interpreter::Interpreter(TfsScript& script, Program& program, const Lookup& lookup, const Limits& limits)
    : m_script(script)
    , m_memory(script.objectMemory())
    , m_program(program)
    , m_lookup(lookup)
    , m_limits(limits)
    , m_globals(program.globalInit)
    , m_budget(limits, script.programName())
{ }

void Interpreter::holdSlow(const Variant& v)
{
    try {
        m_memory.hold(v);
    } catch (ScriptError& e) {
        locate(e);
        throw;
    }
}

void Interpreter::fail(const std::string& message) const
{
    fail(message, "Exception");
}

void Interpreter::fail(const std::string& message, const char* className) const
{
    ScriptError e = ScriptError::of(className, message);
    locate(e);
    throw e;
}

void Interpreter::locate(ScriptError& e) const
{
    if (!e.pos.valid() && m_stmt) {
        e.pos = m_stmt->pos;
        e.unit = m_program.unitNames.at(m_stmt->unit);
    }
}

void Interpreter::checkString(std::size_t bytes) const
{
    if (bytes > m_limits.maxStringBytes)
        fail("String too long", "EOutOfMemory");
}

// The outermost call of a run measures the native stack from here and starts the step count.
void Interpreter::startRun()
{
    char probe;
    const auto base = reinterpret_cast<std::uintptr_t>(&probe);
    m_budget.start();
    m_maxDepth = m_limits.maxCallDepth;
    m_stackFloor = base > m_limits.maxStackBytes ? base - m_limits.maxStackBytes : 0;
}

void Interpreter::runMain()
{
    if (!m_program.mainRoutine)
        return;
    RunScope run(*this);
    Routine& r = *m_program.mainRoutine;
    CallGuard g(*this, r, nullptr);
    std::copy(r.frameInit.begin(), r.frameInit.end(), g.base());
    g.enter();
    exec(*r.body);
}

Variant Interpreter::call(const Routine& r, std::span<Variant> args)
{
    if (args.size() > r.paramCount)
        fail("Too many actual parameters for '" + r.name + "'");
    const Ex* savedStmt = m_stmt;
    RunScope run(*this);
    CallGuard g(*this, r, enclosingFrameOf(r));
    Variant* frame = g.base();
    RefScope refs(*this);
    for (std::size_t i = 0; i < r.frameInit.size(); ++i) {
        const bool byRef = i < r.paramCount && (r.modes[i] == ParamMode::Var || r.modes[i] == ParamMode::Out);
        if (i < args.size() && byRef) {
            // The routine works on the caller's value itself.
            args[i] = coerceTo(r.paramTypes[i], args[i]);
            m_refs.push_back(VarRef{&args[i], nullptr, 0, Variant(), nullptr});
            frame[i] = Variant(static_cast<std::int64_t>(m_refs.size() - 1));
        } else if (i < args.size())
            frame[i] = coerceTo(r.paramTypes[i], args[i]);
        else if (i < r.paramCount && r.defaults[i])
            frame[i] = coerceTo(r.paramTypes[i], literalValue(*r.defaults[i]));
        else if (i < r.paramCount)
            fail("Not enough actual parameters for '" + r.name + "'");
        else
            frame[i] = r.frameInit[i];
    }
    for (const auto& [i, empty] : r.outResets)
        if (i < args.size())
            args[i] = empty;
    for (std::size_t i = 0; i < args.size(); ++i)
        hold(i < r.paramCount && (r.modes[i] == ParamMode::Var || r.modes[i] == ParamMode::Out) ? args[i] : frame[i]);
    g.enter();
    exec(*r.body);
    m_stmt = savedStmt;
    return r.resultSlot >= 0 ? frame[r.resultSlot] : Variant();
}

// A parameter's default as written in the script: a literal or a constant's name.
Variant Interpreter::literalValue(const Node& d)
{
    switch (d.kind) {
    case NodeKind::Int:
        return Variant(d.ival);
    case NodeKind::Float:
        return Variant(d.fval);
    case NodeKind::Str:
        return Variant(d.text);
    case NodeKind::Bool:
        return Variant(d.ival != 0);
    case NodeKind::Nil:
        return Variant::nil();
    case NodeKind::Unary:
        if (d.text == "-" && d.kids.size() == 1)
            return unaryOp(Op::Neg, literalValue(*d.kids[0]));
        break;
    case NodeKind::Name: {
        const LibraryItem* item = m_lookup.find(toLower(d.text));
        if (item && item->kind == ItemKind::Constant)
            return item->value;
        break;
    }
    default:
        break;
    }
    fail("A default value must be a literal or a registered constant");
}

// The frame a nested routine called from outside (an event) works in: the
// latest running call of its enclosing routine. Null when that is not running;
// the routine then fails only if it touches the enclosing locals.
const Interpreter::Frame* Interpreter::enclosingFrameOf(const Routine& r) const
{
    if (!r.parent)
        return nullptr;
    for (const Frame* f = m_frame; f; f = f->caller)
        if (f->routine == r.parent)
            return f;
    return nullptr;
}

const Interpreter::Frame* Interpreter::outerFrame(std::int32_t hops) const
{
    const Frame* f = m_frame;
    for (; f && hops > 0; --hops)
        f = f->link;
    return f;
}

Variant& Interpreter::outerSlot(const Ex& e)
{
    const Frame* f = outerFrame(e.hops);
    if (!f)
        fail("'" + (e.site ? e.site->name : std::string()) + "' belongs to a routine that is not running");
    return f->base[e.slot];
}

void Interpreter::invokeInto(const Routine& r, const Ex& callEx, Variant& out)
{
    if (r.hasVarParams)
        return invokeWithRefs(r, callEx, out);
    const Ex* savedStmt = m_stmt;
    CallGuard g(*this, r, callEx.hops < 0 ? nullptr : outerFrame(callEx.hops));
    Variant* frame = g.base();
    // Every parameter has its argument (the resolver adds the defaults). The
    // slots above the stack's top hold no string, array or object (see
    // FrameStack::pop): a number goes in without releasing anything.
    const ExPtr* arg = callEx.kids.data();
    const ExPtr* end = arg + r.paramCount;
    const TypeKind* type = r.paramTypes.data();
    for (Variant* slot = frame; arg != end; ++arg, ++slot, ++type) {
        std::int64_t n;
        // A small integer into an Integer or Variant parameter goes in as it is.
        if ((callEx.intArgs || ((*arg)->intTree && (*type == TypeKind::Int || *type == TypeKind::Variant)))
            && evalSmallInt(**arg, n))
            slot->initInt32(static_cast<std::int32_t>(n));
        else
            passArgument(*slot, **arg, *type);
    }
    const Variant* init = r.frameInit.data();
    const std::size_t slots = r.slotCount;
    if (r.numericFrame) {
        for (std::size_t i = r.paramCount; i < slots; ++i)
            frame[i].initNumber(init[i]);
    } else {
        for (std::size_t i = r.paramCount; i < slots; ++i)
            frame[i] = init[i];
    }
    g.enter();
    exec(*r.body);
    if (r.resultSlot >= 0)
        out.initMove(frame[r.resultSlot]);
    m_stmt = savedStmt;
}

void Interpreter::invokeWithRefs(const Routine& r, const Ex& callEx, Variant& out)
{
    const Ex* savedStmt = m_stmt;
    const std::size_t slots = r.slotCount;
    CallGuard g(*this, r, callEx.hops < 0 ? nullptr : outerFrame(callEx.hops));
    RefScope refs(*this);
    Variant* frame = g.base();
    const std::size_t given = callEx.kids.size();
    for (std::size_t i = 0; i < given; ++i) {
        const Ex& arg = *callEx.kids[i];
        if (r.modes[i] == ParamMode::Var || r.modes[i] == ParamMode::Out)
            frame[i] = Variant(static_cast<std::int64_t>(bindRef(arg)));
        else
            passArgument(frame[i], arg, r.paramTypes[i]);
    }
    for (std::size_t i = given; i < slots; ++i)
        frame[i] = r.frameInit[i];
    for (const auto& [i, empty] : r.outResets)
        if (i < given)
            refTarget(static_cast<std::size_t>(frame[i].rawInt())) = empty;
    g.enter();
    try {
        exec(*r.body);
    } catch (...) {
        keepCharsOnRaise(refs.m_mark);
        throw;
    }
    out = r.resultSlot >= 0 ? std::move(frame[r.resultSlot]) : Variant();
    g.leave();
    writeBackTemps(refs.m_mark);
    m_stmt = savedStmt;
}

// Out of line, so that the common call keeps its few values in registers.
void Interpreter::passArgument(Variant& slot, const Ex& arg, TypeKind t)
{
    std::int64_t n;
    Variant v = arg.intTree && evalSmallInt(arg, n) ? Variant(n) : eval(arg);
    if (!fitsAsIs(t, v))
        v = coerceTo(t, v);
    hold(v);
    slot = std::move(v);
}

Flow Interpreter::exec(const Ex& first)
{
    // An If goes on with the branch it takes, a Block with its last statement, in this same call.
    const Ex* at = &first;
    for (;;) {
        const Ex& e = *at;
        switch (e.op) {
        case Op::Block: {
            // The last statement goes on in this same call, as an If's branch does.
            if (e.kids.empty())
                return Flow::Normal;
            const ExPtr* k = e.kids.data();
            const ExPtr* last = k + e.kids.size() - 1;
            for (; k != last; ++k) {
                Flow f = exec(**k);
                if (f != Flow::Normal)
                    return f;
            }
            at = last->get();
            continue;
        }
        case Op::ExprStmt:
            m_stmt = &e;
            if (e.kids[0]->op == Op::Block)
                return exec(*e.kids[0]);
            eval(*e.kids[0]);
            return Flow::Normal;
        case Op::Assign: {
            m_stmt = &e;
            const Ex& target = *e.kids[0];
            if (target.op == Op::Local || target.op == Op::Global) {
                std::int64_t n;
                if (e.kids[1]->intTree && (e.coerce == TypeKind::Variant || e.coerce == TypeKind::Int)
                    && evalSmallInt(*e.kids[1], n)) {
                    rootOf(target).setInt32(static_cast<std::int32_t>(n)); // the shortcut's values are 32-bit
                    return Flow::Normal;
                }
                const Ex& value = *e.kids[1];
                // A number in another local or an array item: copied from where it is.
                const Variant* from = value.itemRead          ? value.itemRead(*this, value)
                                      : value.op == Op::Local ? &m_fp[value.slot]
                                                              : nullptr;
                if (from && from->type() < VType::String && fitsAsIs(e.coerce, *from)) {
                    Variant v = *from; // first: the target may hold the array the item is in
                    rootOf(target) = std::move(v);
                    return Flow::Normal;
                }
                Variant v = value.op == Op::Local ? m_fp[value.slot] : eval(value);
                if (!fitsAsIs(e.coerce, v))
                    v = coerceTo(e.coerce, v);
                hold(v);
                rootOf(target) = std::move(v);
                return Flow::Normal;
            }
            std::int64_t n;
            if (target.itemWrite && e.kids[1]->intTree && (e.coerce == TypeKind::Variant || e.coerce == TypeKind::Int)
                && evalSmallInt(*e.kids[1], n)) {
                // A small integer into an item: the value is known first, then the item is reached.
                if (Variant* item = target.itemWrite(*this, target)) {
                    item->setInt32(static_cast<std::int32_t>(n));
                    return Flow::Normal;
                }
            } else if (target.itemWrite) {
                // A number from a variable, a constant or another item: copied before the target is reached.
                const Ex& value = *e.kids[1];
                const Variant* from = value.itemRead ? value.itemRead(*this, value)
                                      : value.op == Op::Local || value.op == Op::Global || value.op == Op::Const
                                          ? leafValue(value)
                                          : nullptr;
                if (from && from->type() < VType::String && fitsAsIs(e.coerce, *from)) {
                    Variant v = *from;
                    if (Variant* item = target.itemWrite(*this, target)) {
                        *item = std::move(v);
                        return Flow::Normal;
                    }
                }
            }
            assignOther(e);
            return Flow::Normal;
        }
        case Op::AppendPieces:
            m_stmt = &e;
            appendPieces(e);
            return Flow::Normal;
        case Op::AddToItem:
            m_stmt = &e;
            addToItem(e);
            return Flow::Normal;
        case Op::AddLocalConst: {
            Variant& v = m_fp[e.slot];
            if (v.type() == VType::Int32) {
                v = Variant(static_cast<std::int32_t>(v.rawInt() + e.k.rawInt())); // an Integer wraps at 32 bits
            } else {
                m_stmt = &e;
                addToLocal(v, e.k);
            }
            return Flow::Normal;
        }
        case Op::AppendTo: {
            m_stmt = &e;
            const Ex& target = *e.kids[0];
            Variant& slot =
                target.op == Op::Local ? m_fp[target.slot] : m_globals[static_cast<std::size_t>(target.slot)];
            std::int64_t n;
            if (e.kids[1]->intTree && slot.type() == VType::Int32
                && (e.coerce == TypeKind::Variant || e.coerce == TypeKind::Int) && evalSmallInt(*e.kids[1], n)) {
                slot = e.coerce == TypeKind::Int ? Variant(static_cast<std::int32_t>(slot.rawInt() + n))
                                                 : Variant(slot.rawInt() + n);
                return Flow::Normal;
            }
            Variant v = eval(*e.kids[1]);
            if (slot.type() == VType::Double && (v.type() == VType::Double || v.type() == VType::Int32)
                && (e.coerce == TypeKind::Variant || e.coerce == TypeKind::Double)) {
                slot = Variant(slot.rawDouble()
                               + (v.type() == VType::Double ? v.rawDouble() : static_cast<double>(v.rawInt())));
                return Flow::Normal;
            }
            if (slot.type() == VType::Int32 && v.type() == VType::Int32
                && (e.coerce == TypeKind::Variant || e.coerce == TypeKind::Int)) {
                std::int64_t sum = slot.rawInt() + v.rawInt();
                slot = e.coerce == TypeKind::Int ? Variant(static_cast<std::int32_t>(sum)) : Variant(sum);
            } else
                appendOther(e, slot, v);
            return Flow::Normal;
        }
        case Op::If:
            m_stmt = &e;
            if (evalBool(*e.kids[0])) {
                at = e.kids[1].get();
                continue;
            }
            if (e.kids.size() > 2) {
                at = e.kids[2].get();
                continue;
            }
            return Flow::Normal;
        case Op::While:
            for (;;) {
                step();
                m_stmt = &e;
                if (!evalBool(*e.kids[0]))
                    break;
                Flow f = exec(*e.kids[1]);
                if (f == Flow::Break)
                    break;
                if (f == Flow::Exit)
                    return f;
            }
            return Flow::Normal;
        case Op::Repeat:
            for (;;) {
                step();
                Flow f = exec(*e.kids[1]);
                if (f == Flow::Break)
                    break;
                if (f == Flow::Exit)
                    return f;
                m_stmt = &e;
                if (evalBool(*e.kids[0]))
                    break;
            }
            return Flow::Normal;
        case Op::For:
            return execFor(e);
        case Op::Case:
            return execCase(e);
        case Op::TryExcept:
            return execTryExcept(e);
        case Op::TryFinally:
            return execTryFinally(e);
        case Op::Raise:
            m_stmt = &e;
            execRaise(e);
        case Op::Break:
            return Flow::Break;
        case Op::Continue:
            return Flow::Continue;
        case Op::Exit:
            return Flow::Exit;
        case Op::Nop:
            return Flow::Normal;
        // Every other op by name: the jump table then covers every value and needs no range check.
        case Op::Const:
        case Op::Local:
        case Op::Outer:
        case Op::Global:
        case Op::LibObject:
        case Op::RefLocal:
        case Op::RefOuter:
        case Op::Add:
        case Op::Sub:
        case Op::Mul:
        case Op::FDiv:
        case Op::IDiv:
        case Op::Mod:
        case Op::Shl:
        case Op::Shr:
        case Op::And:
        case Op::Or:
        case Op::Xor:
        case Op::Eq:
        case Op::Ne:
        case Op::Lt:
        case Op::Gt:
        case Op::Le:
        case Op::Ge:
        case Op::In:
        case Op::Is:
        case Op::Neg:
        case Op::Not:
        case Op::CallScript:
        case Op::CallHost:
        case Op::CallMethod:
        case Op::CallLate:
        case Op::GetProp:
        case Op::GetIndexed:
        case Op::Index:
        case Op::Construct:
        case Op::SetLit:
        case Op::Range:
        case Op::Cast:
        case Op::ClassCast:
        case Op::ClassRef:
        case Op::ExceptIs:
        case Op::ExceptObject:
        case Op::SetEq:
        case Op::SetNe:
        case Op::SetLength:
        case Op::Sqrt:
        case Op::Length:
        case Op::ShareArray:
        case Op::Concat:
            m_stmt = &e;
            eval(e);
            return Flow::Normal;
        }
        __builtin_unreachable(); // the resolver makes no other op
    }
}

// Out of line, so that exec's own frame stays small.
void Interpreter::assignOther(const Ex& e)
{
    const Ex& value = *e.kids[1];
    std::int64_t n;
    Variant v;
    if (value.intTree && (e.coerce == TypeKind::Variant || e.coerce == TypeKind::Int) && evalSmallInt(value, n)) {
        v = Variant(n);
    } else {
        v = eval(value);
        if (!fitsAsIs(e.coerce, v))
            v = coerceTo(e.coerce, v);
    }
    const Ex& target = *e.kids[0];
    // An item of arrays held by a variable (a[i], r.x, a[i].x): stored in place.
    // The value is known first, so nothing can resize the arrays on the way.
    if (target.op == Op::Index && (target.pureItem || pureIndexes(target))) {
        if (Variant* item = target.pureItem ? itemStorage(target) : storage(target)) {
            hold(v);
            *item = std::move(v);
            return;
        }
    }
    assign(target, std::move(v));
}

void Interpreter::addToLocal(Variant& v, const Variant& k)
{
    v = coerceTo(TypeKind::Int, binaryOp(Op::Add, v, k));
}

void Interpreter::appendOther(const Ex& e, Variant& slot, const Variant& v)
{
    // Text joins text (and, in JScript, anything); a number converts the text (see binaryOp).
    if (slot.isString() && !v.isArray() && !v.isObject() && (e.joins || !v.isNumber())) {
        std::string text = v.isString() ? std::string() : v.toString();
        std::string_view add = v.isString() ? v.stringView() : std::string_view(text);
        checkString(slot.stringView().size() + add.size());
        slot.appendText(add);
        hold(slot);
        return;
    }
    Variant r = e.joins ? addJoining(slot, v) : binaryOp(Op::Add, slot, v);
    if (e.coerce != TypeKind::Variant)
        r = coerceTo(e.coerce, r);
    hold(r);
    slot = std::move(r);
}

Flow Interpreter::execFor(const Ex& e)
{
    m_stmt = &e;
    const Ex& var = *e.kids[0];
    // A Char loop counts character codes; a Boolean one False (0) and True (1).
    auto ordinal = [&](const Variant& v) -> std::int64_t {
        if (e.coerce == TypeKind::Char && v.isString())
            return firstCodePoint(v.stringView());
        return v.toInt();
    };
    std::int64_t from = ordinal(eval(*e.kids[1]));
    std::int64_t to = ordinal(eval(*e.kids[2]));
    if (e.coerce != TypeKind::Variant)
        return execOrdinalFor(e, from, to);
    const Ex& body = *e.kids[3];
    Variant* slot = var.op == Op::Local   ? &m_fp[var.slot]
                    : var.op == Op::Outer ? &outerSlot(var)
                                          : &m_globals[static_cast<std::size_t>(var.slot)];
    if (!e.downto && from >= INT32_MIN && to <= INT32_MAX) {
        // The common loop: the counter stays a 32-bit integer.
        for (std::int64_t i = from; i <= to; ++i) {
            step();
            slot->setInt32(static_cast<std::int32_t>(i));
            Flow f = exec(body);
            if (f == Flow::Break)
                break;
            if (f == Flow::Exit)
                return f;
        }
    } else if (!e.downto) {
        for (std::int64_t i = from; i <= to; ++i) {
            step();
            *slot = Variant(i);
            Flow f = exec(body);
            if (f == Flow::Break)
                break;
            if (f == Flow::Exit)
                return f;
            if (i == INT64_MAX)
                break;
        }
    } else {
        for (std::int64_t i = from; i >= to; --i) {
            step();
            *slot = Variant(i);
            Flow f = exec(body);
            if (f == Flow::Break)
                break;
            if (f == Flow::Exit)
                return f;
            if (i == INT64_MIN)
                break;
        }
    }
    return Flow::Normal;
}

// For loops over characters and Booleans: the counter converts on each step.
Flow Interpreter::execOrdinalFor(const Ex& e, std::int64_t from, std::int64_t to)
{
    const Ex& body = *e.kids[3];
    std::int64_t stepBy = e.downto ? -1 : 1;
    for (std::int64_t i = from; e.downto ? i >= to : i <= to; i += stepBy) {
        step();
        assign(*e.kids[0], coerceTo(e.coerce, Variant(i)));
        Flow f = exec(body);
        if (f == Flow::Break)
            break;
        if (f == Flow::Exit)
            return f;
    }
    return Flow::Normal;
}

Flow Interpreter::execCase(const Ex& e)
{
    m_stmt = &e;
    Variant sel = eval(*e.kids[0]);
    std::size_t n = e.kids.size();
    if (e.site && e.site->caseTable && sel.type() == VType::Int32) {
        // Integer labels: an integer selector matches exactly the label of its value.
        if (std::size_t arm = e.site->caseTable->armFor(sel.rawInt()))
            return exec(*e.kids[arm]);
        return n % 2 == 0 ? exec(*e.kids[n - 1]) : Flow::Normal;
    }
    std::size_t i = 1;
    for (; i + 1 < n; i += 2) {
        for (const auto& label : e.kids[i]->kids) {
            bool hit = label->op == Op::Range
                           ? compareValues(sel, label->kids[0]->k) >= 0 && compareValues(sel, label->kids[1]->k) <= 0
                           : equalValues(sel, label->k);
            if (hit)
                return exec(*e.kids[i + 1]);
        }
    }
    if (i < n)
        return exec(*e.kids[i]); // else
    return Flow::Normal;
}

Flow Interpreter::execTryExcept(const Ex& e)
{
    std::optional<ScriptError> caughtError;
    const Ex* saved = m_stmt;
    try {
        return exec(*e.kids[0]);
    } catch (ScriptError& err) {
        caught(err);
        if (err.budget || m_budget.stopping())
            throw; // a spent budget ends the run: no handler goes on after it
        caughtError = std::move(err);
    } catch (const std::bad_alloc&) {
        if (m_budget.stopping())
            throw;
        caughtError = ScriptError::of("EOutOfMemory", "Out of memory");
    }
    m_stmt = saved;
    // What the handled error holds counts while its handler runs.
    const std::size_t held = std::strlen(caughtError->what()) + sizeof(ScriptError);
    m_memory.charge(held);
    m_exceptions.push_back(std::move(*caughtError));
    struct Pop {
        std::vector<ScriptError>& v;
        ObjectMemory& memory;
        std::size_t held;
        ~Pop()
        {
            v.pop_back();
            memory.credit(held);
        }
    } pop{m_exceptions, m_memory, held};
    Flow f;
    try {
        f = exec(*e.kids[1]);
    } catch (ScriptError& out) {
        // Raised again ("raise" or "raise E"): the object goes on with it.
        if (!(out.object.isObject() && out.object.rawCell() == m_exceptions.back().object.rawCell()))
            dropException(m_exceptions.back());
        throw;
    }
    dropException(m_exceptions.back());
    return f;
}

// Catching costs steps (so a loop of raises spends its budget as fast as a
// plain loop spends time), and a spent budget makes the run stop.
void Interpreter::caught(ScriptError& err)
{
    locate(err);
    if (err.budget) {
        m_budget.stopFor(err.what());
        return;
    }
    try {
        m_budget.spend(RunBudget::UnwindCost);
    } catch (ScriptError& spent) {
        locate(spent);
        err = std::move(spent);
    }
}

// A handled exception object is freed when its handler ends, as Delphi does,
// so a loop that raises and catches does not pile them up.
void Interpreter::dropException(const ScriptError& err)
{
    const Variant& v = err.object;
    if (!liveInstance(v) || v.rawCell()->owner != Ownership::Script || !v.rawCell()->native)
        return;
    const TfsClassVariable* cls = runtimeClass(*v.rawCell());
    const TfsClassVariable* base = m_lookup.findClass("Exception");
    if (cls && base && m_lookup.inherits(*cls, *base))
        m_script.freeObject(v);
}

// The exception being handled as an object of its class (E in "on E: EFoo do").
// A run-time error becomes one the first time a handler asks.
Variant Interpreter::exceptionObject()
{
    if (m_exceptions.empty())
        fail("No exception is being handled");
    ScriptError& err = m_exceptions.back();
    if (!err.object.isEmpty())
        return err.object;
    const TfsClassVariable* cls = m_lookup.findClass(err.className);
    if (!cls)
        cls = m_lookup.findClass("Exception");
    const MemberRec* create = cls ? m_lookup.findMember(*cls, "create") : nullptr;
    if (!create || create->kind != MemberKind::Constructor)
        fail("The standard library lacks Exception.Create");
    Variant arg[1] = {Variant(std::string(err.what()))};
    static const Variant kNone = Variant::nil();
    HostCall call{m_script, nullptr, kNone, cls, create->upperName, std::span<Variant>(arg, 1)};
    err.object = callHandler(create->handler, call);
    return err.object;
}

Flow Interpreter::execTryFinally(const Ex& e)
{
    Flow f;
    try {
        f = exec(*e.kids[0]);
    } catch (ScriptError& err) {
        caught(err);
        finallyWhileUnwinding(*e.kids[1]);
        throw;
    }
    Flow g = exec(*e.kids[1]);
    return g != Flow::Normal ? g : f;
}

// A finally block that runs while an error passes. Once the run is stopping it
// runs on the grace budget, and whatever it raises leaves the budget's error
// to go on; otherwise an error it raises replaces the one passing (Delphi's rule).
void Interpreter::finallyWhileUnwinding(const Ex& body)
{
    const Ex* saved = m_stmt;
    if (!m_budget.stopping()) {
        exec(body);
        m_stmt = saved;
        return;
    }
    try {
        exec(body);
    } catch (const ScriptError&) {
    } catch (const std::bad_alloc&) { }
    m_stmt = saved;
}

void Interpreter::execRaise(const Ex& e)
{
    if (e.kids.empty()) {
        if (m_exceptions.empty())
            fail("Raise outside an exception handler");
        throw ScriptError(m_exceptions.back());
    }
    Variant v = eval(*e.kids[0]);
    std::string message;
    std::string className = "Exception";
    if (v.isObject()) {
        const ObjCell* cell = v.rawCell();
        if (cell && cell->instance) {
            const TfsClassVariable* cls = runtimeClass(*cell);
            const MemberRec* m = cls ? m_lookup.findMember(*cls, "message") : nullptr;
            message = m && m->kind == MemberKind::Property ? getProperty(*m, v).toString() : cell->className;
            className = cell->className;
        }
    } else {
        message = v.toString();
    }
    ScriptError err = ScriptError::of(std::move(className), message);
    if (liveInstance(v))
        err.object = v;
    locate(err);
    throw err;
}

// "+" of anything but two small integers. A left string nobody else holds is appended to in place.
Variant Interpreter::addValues(Variant a, const Variant& b, bool joins)
{
    if (a.isString() && b.isString()) {
        checkString(a.stringView().size() + b.stringView().size());
        if (a.rawStr()->refs == 1) {
            a.appendText(b.stringView());
            return a;
        }
    } else if (a.isString() || b.isString()) {
        checkString(a.stringView().size() + b.stringView().size() + 32);
    }
    return joins ? addJoining(a, b) : binaryOp(Op::Add, a, b);
}

// Integer arithmetic over variables and constants without making Variants. Every
// value, operands and results, must be a 32-bit integer; otherwise (and for
// divisions by zero or negatives) it answers false and the caller takes the
// general path, which computes the same again and reports any fault. The tree
// reads only variables and constants, so computing it twice changes nothing.
bool Interpreter::evalSmallIntTree(const Ex& e, std::int64_t& out)
{
    // Leaves inline: one call per operator, none per operand.
    auto value = [this](const Ex& k, std::int64_t& v) {
        if (k.op == Op::Local) {
            const Variant& x = m_fp[k.slot];
            v = x.rawInt();
            return x.type() == VType::Int32;
        }
        if (k.op == Op::Const) {
            v = k.k.rawInt();
            return k.k.type() == VType::Int32;
        }
        if (k.op == Op::Global) {
            const Variant& x = m_globals[static_cast<std::size_t>(k.slot)];
            v = x.rawInt();
            return x.type() == VType::Int32;
        }
        if (k.op == Op::Index)
            return itemInt(k, v); // an array item or record field, read in place
        return evalSmallInt(k, v);
    };
    std::int64_t a, b;
    if (!e.intTree || !value(*e.kids[0], a) || !value(*e.kids[1], b))
        return false;
    switch (e.op) {
    case Op::Add:
        return smallIntOp<Op::Add>(a, b, out);
    case Op::Sub:
        return smallIntOp<Op::Sub>(a, b, out);
    case Op::Mul:
        return smallIntOp<Op::Mul>(a, b, out);
    case Op::IDiv:
        return smallIntOp<Op::IDiv>(a, b, out);
    case Op::Mod:
        return smallIntOp<Op::Mod>(a, b, out);
    case Op::And:
        return smallIntOp<Op::And>(a, b, out);
    case Op::Or:
        return smallIntOp<Op::Or>(a, b, out);
    case Op::Xor:
        return smallIntOp<Op::Xor>(a, b, out);
    default:
        return false;
    }
}

// Number arithmetic without making Variants: the same results as the general
// path (integers stay integers while both sides are; a Double on either side
// makes the operation real). Anything else, and every case that would raise
// an error or leave the 32-bit range, answers false and the general path
// computes it again; the tree reads only variables and constants.
bool Interpreter::numLeaf(const Ex& k, Num& v)
{
    if (!isLeaf(k)) {
        if (k.intTree && evalSmallInt(k, v.i)) {
            v.isInt = true;
            return true;
        }
        return k.numTree && evalNum(k, v);
    }
    const Variant* x = leafValue(k);
    if (!x)
        return false;
    if (x->type() == VType::Int32) {
        v.isInt = true;
        v.i = x->rawInt();
        return true;
    }
    if (x->type() != VType::Double)
        return false;
    v.isInt = false;
    v.d = x->rawDouble();
    return true;
}

bool Interpreter::evalNumTree(const Ex& e, Num& out)
{
    Num a, b;
    if (!numLeaf(*e.kids[0], a))
        return false;
    if (e.op == Op::Neg)
        return smallNumOp<Op::Neg>(a, a, out);
    if (e.op == Op::Sqrt)
        return smallNumOp<Op::Sqrt>(a, a, out);
    if (!numLeaf(*e.kids[1], b))
        return false;
    switch (e.op) {
    case Op::Add:
        return smallNumOp<Op::Add>(a, b, out);
    case Op::Sub:
        return smallNumOp<Op::Sub>(a, b, out);
    case Op::Mul:
        return smallNumOp<Op::Mul>(a, b, out);
    case Op::FDiv:
        return smallNumOp<Op::FDiv>(a, b, out);
    default:
        return false;
    }
}

// An operand without copying it when it is a constant or a local.
inline const Variant& Interpreter::operand(const Ex& k, Variant& scratch)
{
    if (k.op == Op::Local)
        return m_fp[k.slot];
    if (k.op == Op::CallScript) {
        invokeInto(*static_cast<const Routine*>(k.ref), k, scratch);
        return scratch;
    }
    if (k.op == Op::Const)
        return k.k;
    if (k.op == Op::Global)
        return m_globals[static_cast<std::size_t>(k.slot)];
    std::int64_t n;
    if (k.intTree && evalSmallInt(k, n)) {
        scratch = Variant(n);
        return scratch;
    }
    scratch = eval(k);
    return scratch;
}

namespace {

// Two numbers of which at least one is a Double (the Int32 pairs take their own path).
inline bool realPair(const Variant& a, const Variant& b, double& x, double& y)
{
    VType ta = a.type(), tb = b.type();
    if (ta == VType::Double && tb == VType::Double) {
        x = a.rawDouble();
        y = b.rawDouble();
        return true;
    }
    if ((ta == VType::Double && tb == VType::Int32) || (ta == VType::Int32 && tb == VType::Double)) {
        x = ta == VType::Double ? a.rawDouble() : static_cast<double>(a.rawInt());
        y = tb == VType::Double ? b.rawDouble() : static_cast<double>(b.rawInt());
        return true;
    }
    return false;
}

template <typename T>
bool compareBy(Op op, T x, T y)
{
    switch (op) {
    case Op::Lt:
        return x < y;
    case Op::Gt:
        return x > y;
    case Op::Le:
        return x <= y;
    case Op::Ge:
        return x >= y;
    case Op::Eq:
        return x == y;
    default:
        return x != y;
    }
}

} // namespace

// Conditions: number comparisons give a bool without making a Variant.
// A small integer operand read without making a Variant (variables, constants, integer trees, items).
inline bool Interpreter::smallOperand(const Ex& k, std::int64_t& out)
{
    if (!isLeaf(k))
        return k.intTree && evalSmallInt(k, out);
    const Variant* x = leafValue(k);
    if (!x)
        return false;
    out = x->rawInt();
    return x->type() == VType::Int32;
}

bool Interpreter::evalBoolOther(const Ex& e)
{
    // Both sides small integers read in place.
    std::int64_t x, y;
    if (e.op >= Op::Eq && e.op <= Op::Ge) {
        if (smallOperand(*e.kids[0], x) && smallOperand(*e.kids[1], y))
            return compareBy(e.op, x, y);
        return evalBoolSlow(e);
    }
    bool a;
    if ((e.op == Op::And || e.op == Op::Or) && boolOperand(*e.kids[0], a))
        return evalLogic(e, a);
    if (e.op == Op::Not && boolOperand(*e.kids[0], a))
        return !a;
    return evalBoolSlow(e);
}

// A Boolean operand of and/or/not without a Variant: a condition, or a variable holding a Boolean.
inline bool Interpreter::boolOperand(const Ex& k, bool& out)
{
    if (k.logic) {
        out = evalBool(k);
        return true;
    }
    if (k.op == Op::Local || k.op == Op::Global) {
        const Variant& v = rootOf(k);
        out = v.isBool() && v.toBool();
        return v.isBool();
    }
    if (k.op == Op::Not && boolOperand(*k.kids[0], out)) {
        out = !out;
        return true;
    }
    return false;
}

// and/or whose left operand was the Boolean left: short-circuits as for Variants (see evalOther).
bool Interpreter::evalLogic(const Ex& e, bool left)
{
    if (left == (e.op == Op::Or))
        return left;
    bool b;
    if (boolOperand(*e.kids[1], b))
        return b;
    Variant v = eval(*e.kids[1]);
    return v.isBool() ? v.toBool() : binaryOp(e.op, Variant(left), v).toBool();
}

// Out of line: its Variants would make every condition pay for their set-up.
bool Interpreter::evalBoolSlow(const Ex& e)
{
    if (e.op >= Op::Eq && e.op <= Op::Ge) {
        Variant sa, sb;
        const Variant& a = operand(*e.kids[0], sa);
        const Variant& b = operand(*e.kids[1], sb);
        if (a.type() == VType::Int32 && b.type() == VType::Int32)
            return compareBy(e.op, a.rawInt(), b.rawInt());
        double p, q;
        if (realPair(a, b, p, q) && p == p && q == q)
            return compareBy(e.op, p, q);
        return binaryOp(e.op, a, b).toBool();
    }
    return eval(e).toBool();
}

Variant Interpreter::eval(const Ex& e)
{
    if (e.intTree) {
        std::int64_t n;
        if (evalSmallInt(e, n))
            return Variant(n);
    }
    if (e.numTree) {
        Num r;
        if (evalNum(e, r))
            return r.isInt ? Variant(r.i) : Variant(r.d);
    }
    switch (e.op) {
    case Op::Const:
        return e.k;
    case Op::Local:
        return m_fp[e.slot];
    case Op::Global:
        return m_globals[static_cast<std::size_t>(e.slot)];
    case Op::Add: {
        Variant sa, sb;
        const Variant& a = operand(*e.kids[0], sa);
        const Variant& b = operand(*e.kids[1], sb);
        if (a.type() == VType::Int32 && b.type() == VType::Int32)
            return Variant(a.rawInt() + b.rawInt());
        double x, y;
        if (realPair(a, b, x, y))
            return Variant(x + y);
        return addValues(&a == &sa ? std::move(sa) : a, b, e.joins);
    }
    case Op::Sub:
    case Op::Mul: {
        Variant sa, sb;
        const Variant& a = operand(*e.kids[0], sa);
        const Variant& b = operand(*e.kids[1], sb);
        if (a.type() == VType::Int32 && b.type() == VType::Int32)
            return Variant(e.op == Op::Sub ? a.rawInt() - b.rawInt() : a.rawInt() * b.rawInt());
        double x, y;
        if (realPair(a, b, x, y))
            return Variant(e.op == Op::Sub ? x - y : x * y);
        return binaryOp(e.op, a, b);
    }
    case Op::FDiv: {
        Variant sa, sb;
        const Variant& a = operand(*e.kids[0], sa);
        const Variant& b = operand(*e.kids[1], sb);
        double x, y;
        if (realPair(a, b, x, y) && y != 0)
            return Variant(x / y);
        if (a.type() == VType::Int32 && b.type() == VType::Int32 && b.rawInt() != 0)
            return Variant(static_cast<double>(a.rawInt()) / static_cast<double>(b.rawInt()));
        return binaryOp(e.op, a, b);
    }
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge:
    case Op::Eq:
    case Op::Ne:
        return Variant(evalBool(e));
    case Op::And:
    case Op::Or:
        if (e.logic)
            return Variant(evalBool(e)); // Result := (a = b) and (c = d) ...
        return evalOther(e);
    case Op::IDiv:
    case Op::Mod: {
        Variant sa, sb;
        const Variant& a = operand(*e.kids[0], sa);
        const Variant& b = operand(*e.kids[1], sb);
        if (a.type() == VType::Int32 && b.type() == VType::Int32 && b.rawInt() > 0)
            return Variant(e.op == Op::IDiv ? a.rawInt() / b.rawInt() : a.rawInt() % b.rawInt());
        return binaryOp(e.op, a, b);
    }
    case Op::CallScript:
        return invoke(*static_cast<const Routine*>(e.ref), e);
    case Op::Index:
        if (e.pureItem) {
            if (const Variant* p = itemPlace(e))
                return *p;
        }
        return indexGet(e);
    // Every other op by name: the jump table then covers every value and needs no range check.
    case Op::Outer:
    case Op::LibObject:
    case Op::RefLocal:
    case Op::RefOuter:
    case Op::Shl:
    case Op::Shr:
    case Op::Xor:
    case Op::In:
    case Op::Is:
    case Op::Neg:
    case Op::Not:
    case Op::AddLocalConst:
    case Op::AppendTo:
    case Op::AppendPieces:
    case Op::AddToItem:
    case Op::CallHost:
    case Op::CallMethod:
    case Op::CallLate:
    case Op::GetProp:
    case Op::GetIndexed:
    case Op::Construct:
    case Op::SetLit:
    case Op::Range:
    case Op::Cast:
    case Op::ClassCast:
    case Op::ClassRef:
    case Op::ExceptIs:
    case Op::ExceptObject:
    case Op::SetEq:
    case Op::SetNe:
    case Op::SetLength:
    case Op::Sqrt:
    case Op::Length:
    case Op::ShareArray:
    case Op::Concat:
    case Op::Block:
    case Op::ExprStmt:
    case Op::Assign:
    case Op::If:
    case Op::While:
    case Op::Repeat:
    case Op::For:
    case Op::Case:
    case Op::TryExcept:
    case Op::TryFinally:
    case Op::Raise:
    case Op::Break:
    case Op::Continue:
    case Op::Exit:
    case Op::Nop:
        return evalOther(e);
    }
    __builtin_unreachable(); // the resolver makes no other op
}

// The less frequent expressions, out of the hot function so its frame stays small.
Variant Interpreter::evalOther(const Ex& e)
{
    switch (e.op) {
    case Op::LibObject:
        return static_cast<const LibraryItem*>(e.ref)->value;
    case Op::Outer:
        return outerSlot(e);
    case Op::RefLocal:
    case Op::RefOuter:
        return refSlot(e);
    case Op::And:
    case Op::Or: {
        if (e.logic)
            return Variant(evalBool(e));
        Variant a = eval(*e.kids[0]);
        if (a.type() == VType::Int32) {
            Variant b = eval(*e.kids[1]);
            if (b.type() == VType::Int32)
                return Variant(e.op == Op::And ? a.rawInt() & b.rawInt() : a.rawInt() | b.rawInt());
            return binaryOp(e.op, a, b);
        }
        if (a.isBool()) {
            // Boolean operators short-circuit; integers combine bitwise.
            if (e.op == Op::And && !a.toBool())
                return Variant(false);
            if (e.op == Op::Or && a.toBool())
                return Variant(true);
            Variant b = eval(*e.kids[1]);
            return b.isBool() ? b : binaryOp(e.op, a, b);
        }
        return binaryOp(e.op, a, eval(*e.kids[1]));
    }
    case Op::Shl:
    case Op::Shr:
    case Op::Xor: {
        Variant a = eval(*e.kids[0]);
        return binaryOp(e.op, a, eval(*e.kids[1]));
    }
    case Op::In:
        return evalIn(e);
    case Op::Is: {
        Variant v = eval(*e.kids[0]);
        if (!liveInstance(v))
            return Variant(false);
        const TfsClassVariable* cls = runtimeClass(*v.rawCell());
        return Variant(cls && m_lookup.inherits(*cls, *static_cast<const TfsClassVariable*>(e.ref)));
    }
    case Op::Neg:
    case Op::Not: {
        if (e.logic)
            return Variant(!evalBool(*e.kids[0]));
        Variant v = eval(*e.kids[0]);
        if (e.op == Op::Neg && v.type() == VType::Int32)
            return Variant(-v.rawInt()); // -Minimax(...): past 32 bits only for the lowest Integer
        return unaryOp(e.op, v);
    }
    case Op::CallHost: {
        const auto* f = static_cast<const FunctionRec*>(e.ref);
        static const Variant kNone = Variant::nil();
        return invokeHost(nullptr, f->handler, f->upperName, kNone, nullptr, e, 0);
    }
    case Op::CallMethod: {
        const auto* m = static_cast<const MemberRec*>(e.ref);
        Variant recv = eval(*e.kids[0]);
        checkReceiver(recv, *m, e);
        return invokeHost(m, m->handler, m->upperName, recv, m->owner, e, 1);
    }
    case Op::Construct: {
        // An inherited constructor learns the class it makes: EConvertError.Create.
        const auto* m = static_cast<const MemberRec*>(e.ref);
        const TfsClassVariable* cls = m->owner;
        if (e.site && !equalsNoCase(cls->name(), e.site->name)) {
            if (const TfsClassVariable* named = m_lookup.findClass(e.site->name))
                cls = named;
        }
        static const Variant kNone = Variant::nil();
        return invokeHost(m, m->handler, m->upperName, kNone, cls, e, 0);
    }
    case Op::CallLate:
        return lateCall(e);
    case Op::GetProp: {
        const auto* m = static_cast<const MemberRec*>(e.ref);
        Variant recv = eval(*e.kids[0]);
        checkReceiver(recv, *m, e);
        return getProperty(*m, recv);
    }
    case Op::GetIndexed: {
        const auto* m = static_cast<const MemberRec*>(e.ref);
        Variant recv = eval(*e.kids[0]);
        checkReceiver(recv, *m, e);
        return invokeHost(m, m->handler, m->getName, recv, m->owner, e, 1);
    }
    case Op::Index:
        return indexGet(e);
    case Op::SetLit:
        return evalSet(e);
    case Op::Cast: {
        Variant v = eval(*e.kids[0]);
        auto kind = static_cast<TypeKind>(e.slot);
        return fitsAsIs(kind, v) ? v : coerceTo(kind, v);
    }
    case Op::ClassCast: {
        Variant v = eval(*e.kids[0]);
        if (liveInstance(v)) {
            const auto* want = static_cast<const TfsClassVariable*>(e.ref);
            const TfsClassVariable* have = runtimeClass(*v.rawCell());
            if (have && !m_lookup.inherits(*have, *want))
                fail("Invalid class typecast: " + have->name() + " is not " + want->name(), "EInvalidCast");
        }
        return v;
    }
    case Op::ClassRef:
        return Variant(static_cast<const TfsClassVariable*>(e.ref)->name());
    case Op::ExceptIs: {
        if (m_exceptions.empty())
            return Variant(false);
        const TfsClassVariable* cls = m_lookup.findClass(m_exceptions.back().className);
        return Variant(cls && m_lookup.inherits(*cls, *static_cast<const TfsClassVariable*>(e.ref)));
    }
    case Op::ExceptObject:
        return exceptionObject();
    case Op::SetEq:
    case Op::SetNe: {
        Variant a = eval(*e.kids[0]);
        return binaryOp(e.op, a, eval(*e.kids[1]));
    }
    case Op::SetLength:
        execSetLength(e);
        return Variant();
    case Op::Concat: {
        Variant a = eval(*e.kids[0]);
        return concatValues(std::move(a), eval(*e.kids[1]));
    }
    case Op::ShareArray: {
        Variant v = eval(*e.kids[0]);
        v.shareArray();
        return v;
    }
    case Op::Length: {
        // A variable is measured where it is, not copied.
        const Ex& k = *e.kids[0];
        Variant held;
        const Variant& v = k.op == Op::Local || k.op == Op::Global ? rootOf(k) : (held = eval(k));
        if (v.isArray())
            return Variant(static_cast<std::int64_t>(v.arraySize()));
        if (v.isNullish())
            return Variant(0);
        return Variant(static_cast<std::int64_t>(textLength(v)));
    }
    case Op::Sqrt: {
        double r = std::sqrt(eval(*e.kids[0]).toDouble());
        if (!std::isfinite(r))
            fail("Invalid floating point operation", "EInvalidOp");
        return Variant(r);
    }
    default:
        break;
    }
    fail("Damaged program: a statement used as a value");
}

// SetLength(target, n [, m ...] [, fill]) resizing the variable in place.
void Interpreter::execSetLength(const Ex& e)
{
    auto dims = static_cast<std::size_t>(e.slot);
    std::vector<std::size_t> lengths;
    std::size_t cells = 1;
    for (std::size_t i = 0; i < dims; ++i) {
        lengths.push_back(static_cast<std::size_t>(std::max<std::int64_t>(eval(*e.kids[1 + i]).toInt(), 0)));
        cells *= std::max<std::size_t>(lengths.back(), 1);
        if (cells > m_limits.maxArrayItems)
            fail("Array too large", "EOutOfMemory");
    }
    Variant fill = e.kids.size() > 1 + dims ? e.kids[1 + dims]->k : Variant();
    Variant* slot = storage(*e.kids[0]);
    Variant held;
    if (!slot) {
        held = eval(*e.kids[0]);
        slot = &held;
    }
    if (slot->isString())
        checkString(lengths[0]);
    resize(*slot, lengths, 0, fill);
    if (slot == &held)
        assign(*e.kids[0], std::move(held));
}

// One dimension of SetLength; the inner ones resize every item.
void Interpreter::resize(Variant& v, const std::vector<std::size_t>& lengths, std::size_t dim, const Variant& fill)
{
    bool last = dim + 1 == lengths.size();
    v.setLength(lengths[dim], last ? fill : Variant());
    hold(v);
    if (last)
        return;
    for (Variant& item : v.mutableItems())
        resize(item, lengths, dim + 1, fill);
}

Variant Interpreter::evalIn(const Ex& e)
{
    Variant v = eval(*e.kids[0]);
    const Ex& set = *e.kids[1];
    if (set.op != Op::SetLit)
        return Variant(inSet(v, eval(set)));
    for (const auto& k : set.kids) {
        if (k->op == Op::Range) {
            if (compareValues(v, eval(*k->kids[0])) >= 0 && compareValues(v, eval(*k->kids[1])) <= 0)
                return Variant(true);
        } else if (equalValues(v, eval(*k))) {
            return Variant(true);
        }
    }
    return Variant(false);
}

Variant Interpreter::evalSet(const Ex& e)
{
    std::vector<Variant> items;
    for (const auto& k : e.kids) {
        if (k->op != Op::Range) {
            items.push_back(eval(*k));
            continue;
        }
        Variant lo = eval(*k->kids[0]);
        Variant hi = eval(*k->kids[1]);
        bool chars = lo.isString();
        std::int64_t a = chars ? static_cast<unsigned char>(lo.toString().c_str()[0]) : lo.toInt();
        std::int64_t b = chars ? static_cast<unsigned char>(hi.toString().c_str()[0]) : hi.toInt();
        if (b - a >= static_cast<std::int64_t>(m_limits.maxArrayItems))
            fail("Set range too large");
        for (std::int64_t i = a; i <= b; ++i)
            items.push_back(chars ? Variant(std::string(1, static_cast<char>(i))) : Variant(i));
    }
    return Variant(std::move(items));
}

} // namespace qv::engine
