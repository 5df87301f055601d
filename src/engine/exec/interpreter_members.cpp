// Host members, late binding, indexing and assignment targets.

#include "engine/exec/interpreter.h"
#include "engine/host/events.h"
#include "engine/host/types.h"
#include "engine/script.h"
#include "engine/value/text.h"
#include "engine/value/utf8.h"

namespace qv::engine {

// Runs a host handler and turns whatever it throws into a script error. A ScriptError is caught by
// non-const reference so that locate can attach the current position before it is rethrown
// unchanged; registration errors, allocation failure (reported as EOutOfMemory) and any other
// std::exception go to fail with their message. The function has no return after the try block, so
// every catch path leaves through fail or the rethrow.
Variant Interpreter::callHandler(const HostHandler& h, HostCall& call)
{
    // An empty handler is reported under the name the call carries, before anything is invoked.
    if (!h)
        fail("'" + std::string(call.name) + "' has no handler");
    try {
        return h(call);
    } catch (ScriptError& e) {
        locate(e);
        throw;
    } catch (const RegistrationError& e) {
        fail(e.what());
    } catch (const std::bad_alloc&) {
        fail("Out of memory", "EOutOfMemory");
    } catch (const std::exception& e) {
        fail(e.what()); // the host's own failures reach the script as script errors
    }
}

// Evaluates the call's arguments, from kid `first` on, into a block pushed on m_stack and hands
// them to the handler as a span. With 4 kids and first = 1 there are 3 arguments. m is unused.
Variant Interpreter::invokeHost(const MemberRec* m, const HostHandler& h, std::string_view name, const Variant& self,
                                const TfsClassVariable* cls, const Ex& callEx, std::size_t first)
{
    (void)m;
    // n counts only the kids from `first` on, so receiver kids before it are not passed.
    std::size_t n = callEx.kids.size() - first;
    Variant* args = m_stack.push(n);
    // Pops the argument block on every exit, including when an argument's evaluation or the
    // handler throws, so m_stack stays balanced.
    struct Pop {
        FrameStack& s;
        Variant* args;
        std::size_t n;
        ~Pop() { s.pop(args, n); }
    } pop{m_stack, args, n};
    // Fast path: with no site, or a site that marks no argument as written back, every argument is
    // a plain value and no references are bound.
    if (!callEx.site || !callEx.site->anyWriteBack) {
        for (std::size_t i = 0; i < n; ++i)
            args[i] = eval(*callEx.kids[first + i]);
        HostCall call{m_script, liveInstance(self), self, cls, name, std::span<Variant>(args, n)};
        // m_stmt is saved and restored around the handler, so the statement current before the
        // call is current again after it, whatever the handler ran.
        const Ex* saved = m_stmt;
        Variant r = callHandler(h, call);
        m_stmt = saved;
        return r;
    }
    RefScope refs(*this);
    // References bound below are appended to m_refs from this index on, one per write-back
    // argument, in argument order.
    std::size_t firstRef = m_refs.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (callEx.writesBack(first + i))
            args[i] = refTarget(bindRef(*callEx.kids[first + i])); // the variable's place, found once
        else
            args[i] = eval(*callEx.kids[first + i]);
    }
    // args now holds the variables' current values for write-back arguments, so the handler can
    // change them in place in the span.
    HostCall call{m_script, liveInstance(self), self, cls, name, std::span<Variant>(args, n)};
    const Ex* saved = m_stmt;
    Variant r = callHandler(h, call);
    m_stmt = saved;
    // Stores back in the same argument order the references were bound in, so firstRef++ pairs
    // each argument with its own reference. Each value is coerced to the kind the call site
    // recorded for that argument.
    for (std::size_t i = 0; i < n; ++i)
        if (callEx.writesBack(first + i))
            storeThroughRef(firstRef++, coerceTo(callEx.writeBackKind(first + i), args[i]));
    return r;
}

// Looks the class up by the name stored in the object cell; the result can be null when no class
// of that name is known.
const TfsClassVariable* Interpreter::runtimeClass(const ObjCell& cell) const
{
    return m_lookup.findClass(cell.className);
}

// Checks that recv is a live object whose real class owns member m and returns its instance. Nil
// and freed objects both fail with EAccessViolation.
void* Interpreter::checkReceiver(const Variant& recv, const MemberRec& m, const Ex& at)
{
    (void)at;
    if (!recv.isObject() || !recv.rawCell())
        fail("Object is nil: " + m.owner->name() + "." + m.name, "EAccessViolation");
    const ObjCell& cell = *recv.rawCell();
    if (!cell.instance)
        fail("Object was freed: " + cell.className + "." + m.name, "EAccessViolation");
    // Fast path: the site already checked this class name, or the object's class is the member's
    // owner, compared without case.
    if ((at.site && at.site->cacheClass == cell.className) || equalsNoCase(cell.className, m.owner->name()))
        return cell.instance;
    // A typecast may have lied about the class: the member must belong to the object's real class.
    if (const TfsClassVariable* real = runtimeClass(cell)) {
        if (!m_lookup.inherits(*real, *m.owner))
            fail("Invalid class typecast: " + real->name() + " has no member " + m.owner->name() + "." + m.name,
                 "EInvalidCast");
    }
    // The class name is cached only after it passed the check, so later calls on the same site
    // skip the inheritance test.
    if (at.site)
        at.site->cacheClass = cell.className;
    return cell.instance;
}

// Finds the member a late-bound site names on the receiver's runtime class. The result is cached
// per site, keyed by the cell's class name, so a site that sees objects of two classes looks the
// member up again each time the class changes.
const MemberRec* Interpreter::lateMember(const Variant& recv, const Ex& at)
{
    ExSite& site = *at.site; // the resolver gives every late-bound member one
    if (!recv.isObject())
        fail("'" + site.name + "' needs an object, not " + recv.typeName());
    if (!recv.rawCell())
        fail("Object is nil: " + site.name, "EAccessViolation");
    const ObjCell& cell = *recv.rawCell();
    if (!cell.instance)
        fail("Object was freed: " + cell.className + "." + site.name, "EAccessViolation");
    // A hit needs both a cached member and the same class name; cacheClass alone may have been set
    // by checkReceiver.
    if (site.cacheMember && site.cacheClass == cell.className)
        return site.cacheMember;
    const TfsClassVariable* cls = runtimeClass(cell);
    if (!cls)
        fail("Class " + cell.className + " is not registered");
    // Members are looked up by the lowercased site name, so the script's spelling of the name does
    // not matter.
    const MemberRec* m = m_lookup.findMember(*cls, toLower(site.name));
    if (!m)
        fail("Class " + cls->name() + " has no member '" + site.name + "'");
    site.cacheClass = cell.className;
    site.cacheMember = m;
    return m;
}

// Precondition: p.defaultValue is set; lateCall checks this before calling.
Variant Interpreter::defaultValue(const ParamDecl& p)
{
    return literalValue(*p.defaultValue);
}

// A var argument of a late-bound call meets its parameter only now: a
// variable of another basic type than the one declared is refused as the
// resolver refuses it in calls it can see.
void Interpreter::checkLateVarArgument(const Ex& call, const ParamDecl& p, std::size_t i, const std::string& name) const
{
    // Only var and out parameters are checked; value parameters take any argument and are coerced
    // later.
    if (p.mode != ParamMode::Var && p.mode != ParamMode::Out)
        return;
    TypeKind formal = argumentKind(p);
    // Kid 0 is the receiver, so argument i is kid 1 + i. Example: an Integer variable passed to a
    // String var parameter fails here, while a Variant on either side passes.
    TypeKind actual = call.writeBackKind(1 + i);
    if (formal == TypeKind::Variant || actual == TypeKind::Variant || formal == actual)
        return;
    fail("Types of actual and formal var parameters must be identical: " + std::string(kindName(actual)) + " passed to "
         + std::string(kindName(formal)) + " (argument " + std::to_string(i + 1) + " of '" + name + "')");
}

// A var argument of a late-bound method goes back when it names a place; what
// does not (a constant, a call's result) is passed as a value, as before.
bool Interpreter::lateWritesBack(const ParamDecl& p, const Ex& arg)
{
    // Value parameters never write back, whatever the argument is.
    if (p.mode != ParamMode::Var && p.mode != ParamMode::Out)
        return false;
    // These ops name a variable or an array item, which bindRef can point at; any other argument
    // is passed by value.
    switch (arg.op) {
    case Op::Local:
    case Op::Outer:
    case Op::Global:
    case Op::RefLocal:
    case Op::RefOuter:
    case Op::Index:
        return true;
    default:
        return false;
    }
}

// A member of an untyped receiver: a method call, a property read, or an event read.
Variant Interpreter::lateCall(const Ex& e)
{
    // The receiver is evaluated once and reused for member lookup, the call itself and write-back.
    Variant recv = eval(*e.kids[0]);
    const MemberRec* m = lateMember(recv, e);
    bool parens = e.site->parens;
    switch (m->kind) {
    case MemberKind::Method:
    case MemberKind::Constructor: {
        const auto& params = m->sig.params;
        // given counts the argument kids. Example: 3 parameters and 1 argument: parameter 0 comes
        // from the kid, parameters 1 and 2 come from their defaults, or the call fails at the
        // first one without a default.
        std::size_t given = e.kids.size() - 1;
        if (given > params.size())
            fail("Too many actual parameters for '" + m->name + "'");
        std::vector<Variant> args(params.size());
        // All var arguments are type-checked before any argument is evaluated, so a mismatch fails
        // before side effects.
        for (std::size_t i = 0; i < given; ++i)
            checkLateVarArgument(e, params[i], i, m->name);
        RefScope refs(*this);
        std::size_t firstRef = m_refs.size();
        for (std::size_t i = 0; i < params.size(); ++i) {
            // Each write-back argument is bound to its place once; the value read from that place,
            // coerced to the parameter's kind, is what the handler sees.
            if (i < given && lateWritesBack(params[i], *e.kids[1 + i])) {
                args[i] = coerceTo(argumentKind(params[i]), refTarget(bindRef(*e.kids[1 + i]))); // found once
            } else if (i < given)
                args[i] = coerceTo(argumentKind(params[i]), eval(*e.kids[1 + i]));
            else if (params[i].defaultValue)
                args[i] = coerceTo(argumentKind(params[i]), defaultValue(params[i]));
            else
                fail("Not enough actual parameters for '" + m->name + "'");
        }
        HostCall call{m_script, liveInstance(recv), recv, m->owner, m->upperName, std::span<Variant>(args)};
        const Ex* saved = m_stmt;
        Variant r = callHandler(m->handler, call);
        m_stmt = saved;
        // Only given arguments can write back, and lateWritesBack answers as it did at binding
        // time, so firstRef++ walks the references in the order they were bound.
        for (std::size_t i = 0; i < given; ++i)
            if (lateWritesBack(params[i], *e.kids[1 + i]))
                storeThroughRef(firstRef++, coerceTo(e.writeBackKind(1 + i), args[i]));
        return r;
    }
    case MemberKind::Property:
        // A plain property used with parentheses, as in obj.Prop(), is refused.
        if (parens)
            fail("'" + m->name + "' is not a method");
        return getProperty(*m, recv);
    case MemberKind::Event:
        // Reading an event gives null; no handler is called.
        return Variant::null();
    case MemberKind::IndexedProperty: {
        // Basic writes an indexed property with parentheses: obj.Prop(i).
        if (e.kids.size() < 2)
            break;
        std::vector<Variant> args;
        for (std::size_t i = 1; i < e.kids.size(); ++i)
            args.push_back(eval(*e.kids[i]));
        // The getter is reached through the shared handler under getName, with every index as an
        // argument.
        HostCall call{m_script, liveInstance(recv), recv, m->owner, m->getName, std::span<Variant>(args)};
        return callHandler(m->handler, call);
    }
    }
    // Reached only by an indexed property named without parentheses.
    fail("Property '" + m->name + "' needs an index");
}

Variant Interpreter::getProperty(const MemberRec& m, const Variant& recv)
{
    // Events read as null, the same as in lateCall.
    if (m.kind == MemberKind::Event)
        return Variant::null();
    // A property read passes no arguments, only the receiver, owner and name.
    HostCall call{m_script, liveInstance(recv), recv, m.owner, m.upperName, {}};
    return callHandler(m.handler, call);
}

void Interpreter::setProperty(const MemberRec& m, const Variant& recv, Variant v)
{
    // Assigning to an event binds a handler procedure instead of calling a setter.
    if (m.kind == MemberKind::Event)
        return bindEvent(m, recv, v);
    if (m.kind != MemberKind::Property)
        fail("'" + m.name + "' cannot be assigned to");
    // A property without a setter is read-only.
    if (!m.setter)
        fail("Property is readonly: " + m.owner->name() + "." + m.name);
    // The new value is the setter's only argument.
    Variant arg[1] = {std::move(v)};
    HostCall call{m_script, liveInstance(recv), recv, m.owner, m.upperName, std::span<Variant>(arg, 1)};
    callHandler(m.setter, call);
}

// Binds a script procedure, given by name, to a host event of recv.
void Interpreter::bindEvent(const MemberRec& m, const Variant& recv, const Variant& proc)
{
    std::shared_ptr<TfsCustomEvent> adapter;
    // Only a string names a procedure. An empty string, "0" or any non-string leaves the adapter
    // empty, and the binder receives that empty pointer.
    std::string name = proc.isString() ? proc.toString() : std::string();
    if (!name.empty() && name != "0") {
        // The adapter is labelled with the live object's real class when there is one, otherwise
        // with the member's owner class.
        const std::string& cls = liveInstance(recv) ? recv.rawCell()->className : m.owner->name();
        adapter = m_script.createEvent(recv, name, m.eventParams, cls + "." + m.name);
    }
    if (!m.binder)
        fail("Event " + m.owner->name() + "." + m.name + " cannot be assigned");
    HostCall call{m_script, liveInstance(recv), recv, m.owner, m.upperName, {}};
    // Unlike callHandler, allocation failure gets no separate message here; it falls under
    // std::exception.
    try {
        m.binder(call, std::move(adapter));
    } catch (ScriptError& e) {
        locate(e);
        throw;
    } catch (const std::exception& e) {
        fail(e.what());
    }
}

// Reads one index step: a character of a string, an item of an array, or an object's default
// property.
Variant Interpreter::indexValue(const Variant& v, const Variant& index)
{
    if (v.isString()) {
        // String indexes start at 1 and count characters, not bytes. Example: length 5 accepts 1
        // to 5; 0 and 6 fail with ERangeError.
        std::int64_t i = index.toInt();
        std::size_t len = textLength(v);
        if (i < 1 || static_cast<std::size_t>(i) > len)
            fail("String index out of range: " + std::to_string(i), "ERangeError");
        // The last argument tells utf8Slice whether the character count equals the byte count.
        return Variant(utf8Slice(v.stringView(), static_cast<std::size_t>(i - 1), 1, len == v.stringView().size()));
    }
    if (v.isArray()) {
        std::int64_t i = index.toInt();
        // Array indexes are offset by the array's low bound. Example: low 1 and size 3 accept 1 to
        // 3, and index 3 reads item 2.
        const std::int64_t at = i - v.arrayLow();
        if (at < 0 || static_cast<std::size_t>(at) >= v.arraySize())
            fail("Array index out of range: " + std::to_string(i), "ERangeError");
        return v.items()[static_cast<std::size_t>(at)];
    }
    if (v.isObject()) {
        const MemberRec* dp = nullptr;
        // The default property is looked up only on a live object; otherwise dp stays null and the
        // checks below say why.
        if (liveInstance(v)) {
            if (const TfsClassVariable* cls = runtimeClass(*v.rawCell()))
                dp = m_lookup.findDefaultProperty(*cls);
        }
        if (!dp) {
            if (!v.rawCell())
                fail("Object is nil", "EAccessViolation");
            if (!v.rawCell()->instance)
                fail("Object was freed: " + v.rawCell()->className, "EAccessViolation");
            fail("Class " + v.rawCell()->className + " has no default property");
        }
        // The default property's getter receives the one index.
        Variant arg[1] = {index};
        HostCall call{m_script, liveInstance(v), v, dp->owner, dp->getName, std::span<Variant>(arg, 1)};
        return callHandler(dp->handler, call);
    }
    fail(std::string("Cannot index a value of type ") + v.typeName());
}

// Reads an indexed expression. A chain that place can reach is read from storage directly;
// otherwise the base is evaluated and each index applied in turn.
Variant Interpreter::indexGet(const Ex& e)
{
    if (const Variant* p = place(e))
        return *p;
    const Ex& base = *e.kids[0];
    Variant v;
    // A late member without parentheses, like obj.Items[i], may be an indexed property that takes
    // all indexes in one call.
    if (base.op == Op::CallLate && !base.site->parens) {
        Variant recv = eval(*base.kids[0]);
        const MemberRec* m = lateMember(recv, base);
        if (m->kind == MemberKind::IndexedProperty) {
            std::vector<Variant> args;
            for (std::size_t i = 1; i < e.kids.size(); ++i)
                args.push_back(eval(*e.kids[i]));
            HostCall call{m_script, liveInstance(recv), recv, m->owner, m->getName, std::span<Variant>(args)};
            return callHandler(m->handler, call);
        }
        // Otherwise the member's value is read once, and the indexes below apply to that value.
        v = m->kind == MemberKind::Property ? getProperty(*m, recv) : lateCall(base);
    } else {
        v = eval(base);
    }
    // Indexes apply left to right: a[1, 2] is indexValue(indexValue(a, 1), 2).
    for (std::size_t i = 1; i < e.kids.size(); ++i)
        v = indexValue(v, eval(*e.kids[i]));
    return v;
}

// An index that only reads variables and constants: evaluating it cannot
// resize the arrays an assignment is walking.
static bool pureIndex(const Ex& k)
{
    // An integer tree counts as pure as well as plain variables and constants.
    return k.op == Op::Local || k.op == Op::Const || k.op == Op::Global || k.op == Op::Outer || k.intTree;
}

static bool pureChain(const Ex& e)
{
    // The root of the chain, reached by recursing through kid 0, is never checked, so only the
    // index kids decide.
    if (e.op != Op::Index)
        return true;
    for (std::size_t i = 1; i < e.kids.size(); ++i)
        if (!pureIndex(*e.kids[i]))
            return false;
    return pureChain(*e.kids[0]);
}

bool Interpreter::pureIndexes(const Ex& e)
{
    return pureChain(e);
}

// The index values along a chain a[i][j, k], outermost first.
void Interpreter::chainIndexes(const Ex& e, std::vector<Variant>& out)
{
    // Recursing into the base first puts the innermost level's indexes first: Index(Index(a, i),
    // j, k) gives [i, j, k].
    if (e.op != Op::Index)
        return;
    chainIndexes(*e.kids[0], out);
    for (std::size_t i = 1; i < e.kids.size(); ++i)
        out.push_back(eval(*e.kids[i]));
}

// Where index ix of an array is among its items, checked.
std::size_t Interpreter::itemAt(const Variant& array, std::int64_t ix) const
{
    // Example: low 5 and size 3 give ix 7 item 2; ix 8 or 4 fails with ERangeError.
    const std::int64_t at = ix - array.arrayLow();
    if (at < 0 || static_cast<std::size_t>(at) >= array.arraySize())
        fail("Array index out of range: " + std::to_string(ix), "ERangeError");
    return static_cast<std::size_t>(at);
}

// The item of an array at ix, for writing.
Variant* Interpreter::itemForWrite(Variant& array, std::int64_t ix)
{
    const std::size_t at = itemAt(array, ix);
    ArrayRep* rep = array.rawArray();
    // Writing in place is possible when this holder is the only one or the array is shared by
    // reference.
    if (rep->refs == 1 || rep->byReference)
        return &rep->items[at]; // nothing to copy
    // Otherwise the item comes from mutableItems and the array is passed to hold, as in
    // assignIndex.
    Variant* item = &array.mutableItems()[at];
    hold(array);
    return item;
}

// Here, apart from the evaluation functions, so that their frames stay small.
bool Interpreter::itemInt(const Ex& k, std::int64_t& out)
{
    // Only a pure item holding an Int32 qualifies; false sends the caller to its general path.
    const Variant* x = k.pureItem ? itemPlace(k) : nullptr;
    if (!x || x->type() != VType::Int32)
        return false;
    out = x->rawInt();
    return true;
}

void Interpreter::addToItem(const Ex& e)
{
    Variant* item = itemStorage(*e.kids[0]);
    if (item && item->type() == VType::Int32) {
        // The sum is taken in 64 bits. With coerce Int, 2147483647 + 1 stores -2147483648; any
        // other kind stores 2147483648.
        std::int64_t sum = item->rawInt() + e.k.rawInt();
        *item = e.coerce == TypeKind::Int ? Variant(static_cast<std::int32_t>(sum)) : Variant(sum); // an Integer wraps
        return;
    }
    // A missing item or one that is not Int32 goes through the general assignment.
    assignOther(e);
}

std::int64_t Interpreter::indexOfSlow(const Ex& k)
{
    std::int64_t n;
    // Integer trees are tried through evalSmallInt first; when that fails the index is evaluated
    // in full and converted.
    if (k.intTree && evalSmallInt(k, n))
        return n;
    return eval(k).toInt();
}

void Interpreter::indexOutOfRange(std::int64_t ix) const
{
    fail("Array index out of range: " + std::to_string(ix), "ERangeError");
}

// Where an assignment target lives: a variable, or an item of arrays inside
// one; null for anything else. Indexes that could run script code are all
// evaluated before the first item is reached, so no pointer outlives a resize.
Variant* Interpreter::storage(const Ex& target)
{
    switch (target.op) {
    case Op::Local:
        return &m_fp[target.slot];
    case Op::Outer:
        return &outerSlot(target);
    case Op::RefLocal:
    case Op::RefOuter:
        return &refSlot(target);
    case Op::Global:
        return &m_globals[static_cast<std::size_t>(target.slot)];
    case Op::Index:
        break;
    default:
        return nullptr;
    }
    if (target.pureItem)
        return itemStorage(target);
    // Pure indexes cannot run script code, so each is evaluated as its level is reached.
    if (pureChain(target)) {
        Variant* base = storage(*target.kids[0]);
        for (std::size_t i = 1; base && i < target.kids.size(); ++i) {
            if (!base->isArray())
                return nullptr;
            base = itemForWrite(*base, indexOf(*target.kids[i]));
        }
        return base;
    }
    // Otherwise every index is evaluated first and the walk starts from the chain's root variable.
    std::vector<Variant> indexes;
    chainIndexes(target, indexes);
    const Ex* root = &target;
    while (root->op == Op::Index)
        root = root->kids[0].get();
    Variant* base = storage(*root);
    for (std::size_t i = 0; base && i < indexes.size(); ++i) {
        if (!base->isArray())
            return nullptr;
        base = itemForWrite(*base, indexes[i].toInt());
    }
    return base;
}

// Reading a[i].x without copying what holds it: the stored item, or null when
// the chain does not lead through variables and arrays (strings, objects, calls).
const Variant* Interpreter::place(const Ex& e)
{
    // Only locals, globals and pure items are found here; every other op gives null and the caller
    // evaluates instead.
    switch (e.op) {
    case Op::Local:
        return &m_fp[e.slot];
    case Op::Global:
        return &m_globals[static_cast<std::size_t>(e.slot)];
    case Op::Index:
        return e.pureItem ? itemPlace(e) : nullptr;
    default:
        return nullptr;
    }
}

void Interpreter::assign(const Ex& target, Variant v)
{
    // Only direct variable stores pass v to hold here; array items, properties and setters are
    // handled in their own paths.
    if (target.op == Op::Local || target.op == Op::Outer || target.op == Op::Global || target.op == Op::RefLocal
        || target.op == Op::RefOuter)
        hold(v);
    switch (target.op) {
    case Op::RefLocal:
    case Op::RefOuter:
        refSlot(target) = std::move(v);
        return;
    case Op::Local:
        m_fp[target.slot] = std::move(v);
        return;
    case Op::Outer:
        outerSlot(target) = std::move(v);
        return;
    case Op::Global:
        m_globals[static_cast<std::size_t>(target.slot)] = std::move(v);
        return;
    case Op::GetProp: {
        // target.ref holds the member the resolver found for this property access.
        const auto* m = static_cast<const MemberRec*>(target.ref);
        Variant recv = eval(*target.kids[0]);
        checkReceiver(recv, *m, target);
        return setProperty(*m, recv, std::move(v));
    }
    case Op::GetIndexed: {
        const auto* m = static_cast<const MemberRec*>(target.ref);
        Variant recv = eval(*target.kids[0]);
        checkReceiver(recv, *m, target);
        return callIndexedSetter(*m, recv, target, std::move(v));
    }
    case Op::CallLate: {
        Variant recv = eval(*target.kids[0]);
        const MemberRec* m = lateMember(recv, target);
        // With index kids this is obj.Prop(i) := v, which must be a writable indexed property.
        if (target.kids.size() > 1) { // obj.Prop(i) = v
            if (m->kind != MemberKind::IndexedProperty)
                fail("Left side cannot be assigned to");
            if (m->readOnly)
                fail("Property is readonly: " + m->owner->name() + "." + m->name);
            return callIndexedSetter(*m, recv, target, std::move(v));
        }
        return setProperty(*m, recv, std::move(v));
    }
    case Op::Index:
        return assignIndex(target, std::move(v));
    default:
        fail("Left side cannot be assigned to");
    }
}

// Hands an indexed property's setter the indexes (kids after the receiver) and the new value.
void Interpreter::callIndexedSetter(const MemberRec& m, Variant& recv, const Ex& target, Variant v)
{
    // Setter arguments are the indexes followed by the value. Example: obj.Cells(1, 2) := x passes
    // [1, 2, x] under setName.
    std::vector<Variant> args;
    for (std::size_t i = 1; i < target.kids.size(); ++i)
        args.push_back(eval(*target.kids[i]));
    args.push_back(std::move(v));
    HostCall call{m_script, liveInstance(recv), recv, m.owner, m.setName, std::span<Variant>(args)};
    callHandler(m.handler, call);
}

// Assigns to a[...]. Targets are a late indexed property, an array item, a string character or an
// object's default property.
void Interpreter::assignIndex(const Ex& target, Variant v)
{
    const Ex& base = *target.kids[0];
    if (base.op == Op::CallLate && !base.site->parens) {
        Variant recv = eval(*base.kids[0]);
        const MemberRec* m = lateMember(recv, base);
        if (m->kind != MemberKind::IndexedProperty)
            fail("Left side cannot be assigned to");
        if (m->readOnly)
            fail("Property is readonly: " + m->owner->name() + "." + m->name);
        return callIndexedSetter(*m, recv, target, std::move(v));
    }
    // Indexes that could run script code are known before the storage is reached (see storage()).
    const bool pure = pureChain(target);
    std::vector<Variant> own;
    if (!pure)
        for (std::size_t i = 1; i < target.kids.size(); ++i)
            own.push_back(eval(*target.kids[i]));
    auto indexAt = [&](std::size_t i) { return pure ? eval(*target.kids[i + 1]) : own[i]; };
    Variant* slot = storage(base);
    Variant objectHolder;
    // A base with no storage, such as a call, can only be an object, whose default property is
    // then set through a local copy.
    if (!slot) {
        objectHolder = eval(base);
        if (!objectHolder.isObject())
            fail("Left side cannot be assigned to");
        slot = &objectHolder;
    }
    // All but the last index select nested arrays.
    for (std::size_t i = 0; i + 2 < target.kids.size(); ++i) {
        if (!slot->isArray())
            fail("Left side cannot be assigned to");
        slot = itemForWrite(*slot, indexAt(i).toInt());
    }
    Variant index = indexAt(target.kids.size() - 2);
    if (slot->isArray()) {
        const std::size_t at = itemAt(*slot, index.toInt());
        // v and the array holding it are both passed to hold.
        hold(v);
        slot->mutableItems()[at] = std::move(v);
        hold(*slot); // a copy made on the way counts as well
    } else if (slot->isString()) {
        // A string variable gets one character replaced at the index.
        setStringChar(*slot, index.toInt(), v);
    } else if (slot->isObject()) {
        const MemberRec* dp = nullptr;
        if (liveInstance(*slot)) {
            if (const TfsClassVariable* cls = runtimeClass(*slot->rawCell()))
                dp = m_lookup.findDefaultProperty(*cls);
        } else {
            // Nil and freed objects are told apart by whether a cell exists.
            fail(slot->rawCell() ? "Object was freed" : "Object is nil", "EAccessViolation");
        }
        if (!dp)
            fail("Class " + slot->rawCell()->className + " has no default property");
        if (dp->readOnly)
            fail("Property is readonly: " + dp->owner->name() + "." + dp->name);
        Variant recv = *slot;
        // The default property's setter receives the index, then the value.
        Variant args[2] = {std::move(index), std::move(v)};
        HostCall call{m_script, liveInstance(recv), recv, dp->owner, dp->setName, std::span<Variant>(args, 2)};
        callHandler(dp->handler, call);
    } else {
        fail(std::string("Cannot index a value of type ") + slot->typeName());
    }
}

} // namespace qv::engine
