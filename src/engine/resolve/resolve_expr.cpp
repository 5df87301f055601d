/*
 * Turns parsed expression nodes into executable expression trees, each paired with a static type.
 * expr dispatches on the node kind. A name goes through findName, which searches typed
 * with-objects, then the routine scopes outward, then globals, then late-bound with-objects and
 * finally the library; symbolValue then turns the symbol found into a read, a constant or a call.
 * Members and calls bind early against a registered class when the receiver's type is known, and
 * otherwise become late calls that are looked up at run time. Along the way, constant operands are
 * folded, Inc, Dec, Low, High, Length and SetLength are built inline where their shape allows, and
 * nodes over plain variables and constants are marked so the interpreter can run them through
 * specialised kernels.
 */
#include "engine/exec/kernels.h"
#include "engine/exec/operators.h"
#include "engine/resolve/resolver_p.h"
#include "engine/script.h"
#include "engine/value/object.h"
#include "engine/value/text.h"
#include "engine/value/utf8.h"

namespace qv::engine {

namespace {

struct OpName {
    std::string_view text;
    Op op;
};

// Looked up by exact text. "as", "is" and "&" are handled before this table is searched, and
// "join+" maps to Add but folds through addJoining.
constexpr OpName kBinary[] = {
    {"+", Op::Add},    {"join+", Op::Add}, {"-", Op::Sub},   {"*", Op::Mul},   {"/", Op::FDiv},
    {"div", Op::IDiv}, {"mod", Op::Mod},   {"shl", Op::Shl}, {"shr", Op::Shr}, {"and", Op::And},
    {"or", Op::Or},    {"xor", Op::Xor},   {"=", Op::Eq},    {"<>", Op::Ne},   {"<", Op::Lt},
    {">", Op::Gt},     {"<=", Op::Le},     {">=", Op::Ge},   {"in", Op::In},
};

// The item type of indexing t once: an array's element, a string's character.
TypePtr indexedType(const TypePtr& t, const TypePtr& variant, const TypePtr& character)
{
    // A record is excluded even when its kind is Array, so it falls through to Variant.
    if (t && t->kind == TypeKind::Array && t->element && !t->isRecord)
        return t->element;
    if (t && t->kind == TypeKind::String)
        return character;
    return variant;
}

} // namespace

const TfsClassVariable* Resolver::classOf(const TypePtr& t) const
{
    return t && t->kind == TypeKind::Class ? t->cls : nullptr;
}

bool Resolver::lateBound(const TypePtr& t) const
{
    const auto* cls = classOf(t);
    // Late binding applies when the type is no class at all (Variant, arrays, records, unknown) or
    // is TObject itself; the members are then looked up at run time.
    return !cls || equalsNoCase(cls->name(), "TObject");
}

TypePtr Resolver::typeOfMember(const MemberRec& m)
{
    switch (m.kind) {
    case MemberKind::Method:
    case MemberKind::Constructor:
        return resolveType(m.sig.result.get(), true);
    case MemberKind::Property:
    case MemberKind::IndexedProperty:
        return resolveType(m.type.get(), true);
    case MemberKind::Event:
        break;
    }
    // Events have no value type here and read as Variant.
    return m_variant;
}

Typed Resolver::constant(Variant v, TypePtr type, const Node& at)
{
    auto e = make(Op::Const, at);
    e->k = std::move(v);
    // A null type is taken as Variant.
    return {std::move(e), type ? std::move(type) : m_variant};
}

Typed Resolver::expr(const Node& n)
{
    switch (n.kind) {
    case NodeKind::Int:
        return constant(Variant(n.ival), m_integer, n);
    case NodeKind::Float:
        return constant(Variant(n.fval), m_double, n);
    case NodeKind::Str:
        // A one-character literal types as Char, so 'a' can index a character-indexed array or
        // count as a character. Longer and empty literals are strings.
        return constant(Variant(n.text), n.text.size() == 1 ? m_char : m_string, n);
    case NodeKind::Bool:
        return constant(Variant(n.ival != 0), m_bool, n);
    case NodeKind::Nil:
        return constant(Variant::nil(), m_variant, n);
    case NodeKind::Name:
        return name(n);
    case NodeKind::Member:
        checkShape(n, 1, 1);
        return member(n, nullptr);
    case NodeKind::Index:
        checkShape(n, 2, 64);
        return index(n);
    case NodeKind::Call:
        checkShape(n, 1, 256);
        return call(n);
    case NodeKind::Binary:
        checkShape(n, 2, 2);
        return binary(n);
    case NodeKind::Unary:
        checkShape(n, 1, 1);
        return unary(n);
    case NodeKind::SetLit:
        return setLiteral(n);
    case NodeKind::AddrOf: {
        // @Name gives the routine's identity as a constant. That is a nested routine's path, found
        // in the nearest enclosing scope that declares it, or else a global routine's name.
        std::string key = nameOf(n);
        for (RoutineScope* s = m_scope; s; s = s->enclosing)
            if (s->nested.count(key))
                return constant(Variant(s->nested.at(key)->path), m_variant, n);
        auto it = m_globals.find(key);
        if (it == m_globals.end() || it->second.kind != GlobalSym::Kind::Routine)
            fail("Unknown routine '" + n.text + "'", n);
        return constant(Variant(it->second.routine->name), m_variant, n);
    }
    default:
        fail(std::string("Damaged syntax tree: ") + nodeKindName(n.kind) + " is not an expression", n);
    }
}

// The search order decides shadowing. First come the typed with-objects of the current routine
// (innermost first), then each scope's locals, constants and nested routines outward, then
// globals, then late-bound with-objects, then the library.
NameSym Resolver::findName(const Node& n)
{
    std::string key = nameOf(n);
    for (RoutineScope* s = m_scope; s; s = s->enclosing) {
        // With-objects are searched only in the current routine, not in enclosing ones.
        if (s == m_scope) {
            for (auto w = s->withs.rbegin(); w != s->withs.rend(); ++w) {
                const auto* cls = classOf(w->second);
                // A typed with-object claims a name only when its class really has that member, so
                // other names fall through to the variables.
                if (cls && !lateBound(w->second) && m_lookup.findMember(*cls, key))
                    return NameSym{NameSym::Kind::WithMember, w->first, w->second, {}, nullptr, nullptr};
            }
        }
        auto l = s->locals.find(key);
        if (l != s->locals.end()) {
            if (s == m_scope)
                return NameSym{NameSym::Kind::Local, l->second.slot, l->second.type, {}, nullptr, nullptr, 0,
                               l->second.byRef};
            // An outer local is reached by climbing scope levels, and hops is the difference: a
            // routine nested directly in the owner of the variable gets 1.
            auto hops = static_cast<std::int16_t>(m_scope->level - s->level);
            return NameSym{NameSym::Kind::Outer, l->second.slot, l->second.type, {}, nullptr, nullptr, hops,
                           l->second.byRef};
        }
        auto c = s->consts.find(key);
        if (c != s->consts.end())
            return NameSym{NameSym::Kind::Const, 0, c->second.type, c->second.value, nullptr, nullptr};
        auto r = s->nested.find(key);
        if (r != s->nested.end())
            return NameSym{NameSym::Kind::Routine, 0, m_variant, {}, r->second, nullptr};
    }
    auto g = m_globals.find(key);
    if (g != m_globals.end()) {
        switch (g->second.kind) {
        case GlobalSym::Kind::Var:
            return NameSym{NameSym::Kind::Global, g->second.slot, g->second.type, {}, nullptr, nullptr};
        case GlobalSym::Kind::Const:
            return NameSym{NameSym::Kind::Const, 0, g->second.type, g->second.value, nullptr, nullptr};
        case GlobalSym::Kind::Routine:
            return NameSym{NameSym::Kind::Routine, 0, m_variant, {}, g->second.routine, nullptr};
        }
    }
    // Reached only after every scope and global has missed. The innermost late-bound with-object
    // then takes any name, before a library item of that name is tried.
    if (m_scope) {
        for (auto w = m_scope->withs.rbegin(); w != m_scope->withs.rend(); ++w) {
            if (lateBound(w->second))
                return NameSym{NameSym::Kind::LateWith, w->first, w->second, {}, nullptr, nullptr};
        }
    }
    if (const auto* item = m_lookup.find(key))
        return NameSym{NameSym::Kind::LibItem, 0, m_variant, {}, nullptr, item};
    fail("Unknown identifier '" + n.text + "'", n);
}

Typed Resolver::name(const Node& n)
{
    return symbolValue(findName(n), n, nullptr);
}

// The value of a name, or a call of it when it names a routine (args may be null).
Typed Resolver::symbolValue(const NameSym& s, const Node& n, const Node* args)
{
    // Reads the hidden local slot that holds a with-object, which becomes the receiver of the
    // member access.
    auto local = [&](std::int32_t slot) {
        auto e = make(Op::Local, n);
        e->slot = slot;
        return e;
    };
    switch (s.kind) {
    case NameSym::Kind::Local:
    case NameSym::Kind::Outer:
    case NameSym::Kind::Global: {
        if (args)
            fail("'" + n.text + "' is not a routine", n);
        // Locals and outer locals that are var parameters get the by-reference read, so reads go
        // through the reference.
        auto e = make(s.kind == NameSym::Kind::Local   ? (s.byRef ? Op::RefLocal : Op::Local)
                      : s.kind == NameSym::Kind::Outer ? (s.byRef ? Op::RefOuter : Op::Outer)
                                                       : Op::Global,
                      n);
        e->slot = s.slot;
        e->hops = s.hops;
        // Outer reads also keep the written name in their site.
        if (s.kind == NameSym::Kind::Outer)
            e->siteRef().name = n.text;
        return {std::move(e), s.type};
    }
    case NameSym::Kind::Const:
        if (args)
            fail("'" + n.text + "' is not a routine", n);
        return constant(s.value, s.type, n);
    case NameSym::Kind::Routine:
        return scriptCall(*s.routine, args, 1, n);
    case NameSym::Kind::WithMember:
    case NameSym::Kind::LateWith:
        return memberAccess({local(s.slot), s.type}, n.text, args, n);
    case NameSym::Kind::LibItem:
        break;
    }
    const LibraryItem& item = *s.item;
    switch (item.kind) {
    case ItemKind::Constant: {
        if (args)
            fail("'" + n.text + "' is not a routine", n);
        // Only enumeration constants keep their type; other library constants type as Variant.
        TypePtr t = item.type && item.type->isEnum ? item.type : m_variant;
        return constant(item.value, t, n);
    }
    case ItemKind::Object: {
        if (args)
            fail("'" + n.text + "' is not a routine", n);
        auto e = make(Op::LibObject, n);
        e->ref = &item;
        // The object's class comes from its type's name. A type that isn't a registered class
        // leaves the object late-bound.
        const auto* cls = item.type ? m_lookup.findClass(item.type->name) : nullptr;
        return {std::move(e), cls ? classType(*cls) : m_variant};
    }
    case ItemKind::Function:
        return hostFunctionCall(*item.function, args, 1, n);
    case ItemKind::Class: {
        if (args) {
            // TButton(Sender): a checked typecast.
            if (args->kids.size() != 2)
                fail("A typecast takes one value", n);
            auto e = make(Op::ClassCast, n);
            e->ref = item.cls.get();
            e->add(expr(*args->kids[1]).ex);
            return {std::move(e), classType(*item.cls)};
        }
        // A bare class name is a class reference typed Variant. memberAccess later turns
        // ClassRef.Create(...) into a construction.
        auto e = make(Op::ClassRef, n);
        e->ref = item.cls.get();
        return {std::move(e), m_variant};
    }
    case ItemKind::Type: {
        if (!args)
            fail("'" + n.text + "' is a type, not a value", n);
        if (args->kids.size() != 2)
            fail("A typecast takes one value", n);
        Typed v = expr(*args->kids[1]);
        // Casts to Variant, array and class types only retype the value. Other kinds get a
        // run-time Cast whose slot holds the target kind.
        if (item.type->kind == TypeKind::Variant || item.type->kind == TypeKind::Array
            || item.type->kind == TypeKind::Class)
            return {std::move(v.ex), item.type};
        auto e = make(Op::Cast, n);
        e->slot = static_cast<std::int32_t>(item.type->kind);
        e->add(std::move(v.ex));
        return {std::move(e), item.type};
    }
    }
    fail("Unknown identifier '" + n.text + "'", n);
}

Typed Resolver::member(const Node& n, const Node* args)
{
    Typed recv = expr(*n.kids[0]);
    return memberAccess(std::move(recv), n.text, args, n);
}

Typed Resolver::memberAccess(Typed recv, const std::string& memberName, const Node* args, const Node& at)
{
    if (memberName.empty())
        fail("Damaged syntax tree: member without a name", at);
    std::string key = toLower(memberName);
    // A class reference as the receiver can only call a constructor, found through the class and
    // its ancestors.
    if (recv.ex->op == Op::ClassRef) {
        const auto* cls = static_cast<const TfsClassVariable*>(recv.ex->ref);
        const MemberRec* m = m_lookup.findMember(*cls, key);
        if (!m || m->kind != MemberKind::Constructor)
            fail("Class " + cls->name() + " has no constructor '" + memberName + "'", at);
        auto e = make(Op::Construct, at);
        e->ref = m;
        e->siteRef().name = cls->name();
        hostArguments(*e, m->sig, args, 1, at);
        return {std::move(e), classType(*cls)};
    }
    // Record fields are resolved by recordField before any class lookup.
    if (recv.type && recv.type->isRecord)
        return recordField(std::move(recv), memberName, args, at);
    if (lateBound(recv.type)) {
        // A late call keeps the member's name both as written and in upper case.
        auto e = make(Op::CallLate, at);
        ExSite& site = e->siteRef();
        site.name = memberName; // as written, for messages; looked up without case
        site.upperName = toUpper(memberName);
        e->add(std::move(recv.ex));
        if (args) {
            // Which parameters are var is known only at run time: every argument keeps its type.
            site.writeBack.push_back(0);
            for (std::size_t i = 1; i < args->kids.size(); ++i) {
                Typed a = expr(*args->kids[i]);
                site.writeBack.push_back(writeBackCode(a.type));
                e->add(std::move(a.ex));
            }
            // parens marks a written argument list, even an empty one, which tells the call apart
            // from a plain member read.
            site.parens = true;
        }
        return {std::move(e), m_variant};
    }
    const auto* cls = classOf(recv.type);
    // cls is not null here, because lateBound is false only for a registered class other than
    // TObject.
    const MemberRec* m = m_lookup.findMember(*cls, key);
    if (!m)
        fail("Class " + cls->name() + " has no member '" + memberName + "'", at);
    switch (m->kind) {
    case MemberKind::Method:
    case MemberKind::Constructor: {
        auto e = make(Op::CallMethod, at);
        e->ref = m;
        e->add(std::move(recv.ex));
        hostArguments(*e, m->sig, args, 1, at);
        return {std::move(e), typeOfMember(*m)};
    }
    case MemberKind::Property:
    case MemberKind::Event: {
        if (args)
            fail("'" + memberName + "' is not a method", at);
        auto e = make(Op::GetProp, at);
        e->siteRef(); // caches the receiver's class
        e->ref = m;
        e->add(std::move(recv.ex));
        return {std::move(e), typeOfMember(*m)};
    }
    case MemberKind::IndexedProperty: {
        // Basic writes an indexed property with parentheses: obj.Prop(i).
        if (!args || args->kids.size() < 2)
            fail("Property '" + memberName + "' needs an index", at);
        auto e = make(Op::GetIndexed, at);
        e->siteRef(); // caches the receiver's class
        e->ref = m;
        e->add(std::move(recv.ex));
        // Index arguments start at 1 because kids[0] is the callee.
        for (std::size_t i = 1; i < args->kids.size(); ++i)
            e->add(expr(*args->kids[i]).ex);
        return {std::move(e), typeOfMember(*m)};
    }
    }
    fail("Class " + cls->name() + " has no member '" + memberName + "'", at);
}

Typed Resolver::call(const Node& n)
{
    const Node& callee = *n.kids[0];
    if (callee.kind == NodeKind::Name) {
        std::string key = nameOf(callee);
        // Inline forms are built only when no global and no local of the current routine shadows
        // the name.
        bool shadowed = m_globals.count(key) || (m_scope && m_scope->locals.count(key));
        if (!shadowed) {
            Typed t;
            if (key == "inc" || key == "dec")
                t = intrinsic(n, key);
            else if (key == "low" || key == "high" || key == "length")
                t = typeBound(n, key);
            else if (key == "setlength")
                t = setLength(n);
            // An intrinsic returns an empty Typed when the call doesn't fit its shape, and
            // ordinary resolution then continues.
            if (t.ex)
                return t;
        }
        // Integer(x), string(x), Byte(x), Char(x), TColor(x): conversions.
        TypeKind basic;
        // A script-declared type is tried before the basic names. A basic name makes a cast only
        // when the library has no item of that name.
        if (TypePtr own = shadowed ? nullptr : findType(key))
            return scriptTypeCast(own, n);
        if (basicTypeKind(key, basic) && !shadowed && !m_lookup.find(key)) {
            // Variant(x) makes no conversion: the value comes back as it is.
            if (basic == TypeKind::Variant) {
                if (n.kids.size() != 2)
                    fail("A typecast takes one value", n);
                return expr(*n.kids[1]);
            }
            return scriptTypeCast(basicNamed(basic, callee.text), n);
        }
        Typed t = symbolValue(findName(callee), callee, &n);
        // When SetLength resolves to the library function (because the inline form declined it)
        // and has one length, a typed array still gets its element zero appended as an extra
        // argument.
        if (key == "setlength" && t.ex->op == Op::CallHost && n.kids.size() == 3)
            growWithZeros(*t.ex, *n.kids[1]);
        return t;
    }
    if (callee.kind == NodeKind::Member) {
        checkShape(callee, 1, 1);
        return member(callee, &n);
    }
    fail("This expression cannot be called", n);
}

// SetLength of a typed array fills new items with the element type's zero:
// records and static arrays then take their fields' values.
void Resolver::growWithZeros(Ex& call, const Node& arrayArg)
{
    Typed a = expr(arrayArg);
    // Sets, records, untyped arrays and arrays whose element zero is empty get no fill argument.
    if (!a.type || a.type->kind != TypeKind::Array || a.type->isSet || a.type->isRecord || !a.type->element)
        return;
    Variant zero = zeroOfType(*a.type->element);
    if (zero.isEmpty())
        return;
    call.add(constant(std::move(zero), nullptr, arrayArg).ex);
    // The extra argument gets write-back code 0, which keeps writeBack aligned with the call's
    // kids.
    call.siteRef().writeBack.push_back(0);
}

// Inc(x [, n]) and Dec of an integer variable: an assignment that wraps to
// the variable's width; a local Integer with a constant step, one in-place step.
Typed Resolver::intrinsic(const Node& callNode, const std::string& key)
{
    // An empty Typed hands the call back to ordinary resolution. That happens, for example, for
    // Inc of a non-integer variable or with a wrong argument count.
    if (callNode.kids.size() < 2 || callNode.kids.size() > 3)
        return {};
    if (callNode.kids[1]->kind == NodeKind::Index || callNode.kids[1]->kind == NodeKind::Member)
        return itemIntrinsic(callNode, key);
    if (callNode.kids[1]->kind != NodeKind::Name)
        return {};
    const Node& var = *callNode.kids[1];
    NameSym s = findName(var);
    bool variable = s.kind == NameSym::Kind::Local || s.kind == NameSym::Kind::Outer || s.kind == NameSym::Kind::Global;
    if (!variable || !isIntKind(s.type->kind))
        return {};
    Typed step = callNode.kids.size() == 3 ? expr(*callNode.kids[2]) : constant(Variant(1), m_integer, callNode);
    auto wrap = make(Op::Block, callNode); // ExprStmt takes a Block as a statement
    // Fast path: a local Integer that isn't a var parameter, stepped by an Int32 constant, becomes
    // a single AddLocalConst. Dec(x, 3) stores -3.
    if (s.kind == NameSym::Kind::Local && !s.byRef && s.type->kind == TypeKind::Int && step.ex->op == Op::Const
        && step.ex->k.type() == VType::Int32) {
        auto e = make(Op::AddLocalConst, callNode);
        e->slot = s.slot;
        e->k = Variant(key == "inc" ? step.ex->k.rawInt() : -step.ex->k.rawInt());
        wrap->add(std::move(e));
        return {std::move(wrap), m_variant};
    }
    // Otherwise x := x + step is built, reading x twice through symbolValue. The Assign's coerce
    // wraps the result to x's width, so Inc of a Byte holding 255 gives 0.
    auto sum = make(key == "inc" ? Op::Add : Op::Sub, callNode);
    sum->add(symbolValue(s, var, nullptr).ex);
    sum->add(std::move(step.ex));
    markIntTree(*sum);
    auto a = make(Op::Assign, callNode);
    a->coerce = s.type->kind;
    a->add(symbolValue(s, var, nullptr).ex);
    a->add(std::move(sum));
    wrap->add(std::move(a));
    return {std::move(wrap), m_variant};
}

// Inc and Dec of an integer item of arrays held by a variable (Inc(a[i]),
// Inc(r.Count, 2)): "item := item + step", which reads and writes one item.
Typed Resolver::itemIntrinsic(const Node& callNode, const std::string& key)
{
    const Node& var = *callNode.kids[1];
    Typed target = expr(var);
    // Anything that doesn't resolve to a pure integer Index item, such as a property, is left to
    // ordinary call resolution.
    if (target.ex->op != Op::Index || !target.ex->pureItem || !target.type || !isIntKind(target.type->kind))
        return {};
    Typed step = callNode.kids.size() == 3 ? expr(*callNode.kids[2]) : constant(Variant(1), m_integer, callNode);
    auto sum = make(key == "inc" ? Op::Add : Op::Sub, callNode);
    sum->add(expr(var).ex); // the same item again: its indexes only read variables and constants
    sum->add(std::move(step.ex));
    markIntTree(*sum);
    markNumTree(*sum);
    auto a = make(Op::Assign, callNode);
    a->coerce = target.type->kind;
    a->add(std::move(target.ex));
    a->add(std::move(sum));
    addsToItself(*a);
    auto wrap = make(Op::Block, callNode); // ExprStmt takes a Block as a statement
    wrap->add(std::move(a));
    return {std::move(wrap), m_variant};
}

// SetLength(a, n [, m ...]) of a variable or an array item resizes it in
// place: kids target, the lengths (slot of them), then the fill of new items.
Typed Resolver::setLength(const Node& callNode)
{
    // Between one and eight lengths are accepted: the kids are the callee, the target, then the
    // lengths.
    if (callNode.kids.size() < 3 || callNode.kids.size() > 10)
        return {};
    Typed target = expr(*callNode.kids[1]);
    Op op = target.ex->op;
    // Only variables, var parameters and array items are resized in place; other targets fall back
    // to the library call.
    if (op != Op::Local && op != Op::Outer && op != Op::Global && op != Op::Index && op != Op::RefLocal
        && op != Op::RefOuter)
        return {};
    auto e = make(Op::SetLength, callNode);
    e->add(std::move(target.ex));
    TypePtr t = target.type;
    for (std::size_t i = 2; i < callNode.kids.size(); ++i) {
        e->add(expr(*callNode.kids[i]).ex);
        // Each length after the first descends one array level, so the fill is the innermost
        // element's zero. SetLength(m, 3, 4) on an array of array of Integer fills with an Integer
        // zero.
        if (i + 1 < callNode.kids.size())
            t = indexedType(t, m_variant, m_char);
    }
    // slot counts the lengths, which tells them apart from the optional fill that may follow.
    e->slot = static_cast<std::int32_t>(callNode.kids.size() - 2);
    if (t && t->kind == TypeKind::Array && !t->isSet && !t->isRecord && t->element) {
        Variant zero = zeroOfType(*t->element);
        if (!zero.isEmpty())
            e->add(constant(std::move(zero), nullptr, callNode).ex);
    }
    return {std::move(e), m_variant};
}

// A type named by n (a basic, registered or script type), or null.
TypePtr Resolver::typeNamed(const Node& n)
{
    if (n.kind != NodeKind::Name)
        return nullptr;
    std::string key = toLower(n.text);
    // A global name, or a local or constant of the current routine, is a value and not a type.
    if (m_globals.count(key) || (m_scope && (m_scope->locals.count(key) || m_scope->consts.count(key))))
        return nullptr;
    TypeKind basic;
    if (basicTypeKind(key, basic))
        return basicNamed(basic, n.text);
    if (TypePtr own = findType(key))
        return own;
    const LibraryItem* item = m_lookup.find(key);
    return item && item->kind == ItemKind::Type ? item->type : nullptr;
}

// Low, High and Length known while building: of an ordinal type (Low(TColor),
// High(Byte)), of a static array or its type. Others are left to the run.
Typed Resolver::typeBound(const Node& callNode, const std::string& key)
{
    if (callNode.kids.size() != 2)
        return {};
    const Node& arg = *callNode.kids[1];
    // The argument is first tried as a type name, then as an expression whose static type is a
    // static array. Anything else is left to the run-time function.
    TypePtr t = typeNamed(arg);
    if (!t) {
        t = expr(arg).type;
        if (!t || t->kind != TypeKind::Array || t->staticCount < 0 || t->isRecord)
            return {};
    }
    std::int64_t low = 0, high = 0;
    if (t->kind == TypeKind::Array && t->staticCount >= 0 && !t->isRecord) {
        low = t->low;
        // For array[5..9]: low is 5, staticCount is 5, high is 5 + 5 - 1 = 9, and Length is 5.
        high = t->low + t->staticCount - 1;
        if (key == "length")
            return constant(Variant(t->staticCount), m_integer, callNode);
        // A character-indexed array reports its bounds as Char constants, so array['a'..'z'] gives
        // 'a' and 'z'.
        if (t->charIndex)
            return constant(coerceTo(TypeKind::Char, Variant(key == "low" ? low : high)), m_char, callNode);
        return constant(Variant(key == "low" ? low : high), m_integer, callNode);
    }
    // Length of an ordinal type has no meaning here and is left to the run.
    if (key == "length")
        return {};
    if (t->isEnum) {
        // Enumerations run from 0 (low keeps its initial value) to enumCount - 1.
        high = t->enumCount - 1;
    } else if (!ordinalRange(t->kind, low, high)) {
        fail("'" + arg.text + "' has no bounds", arg);
    }
    std::int64_t v = key == "low" ? low : high;
    // Cardinal's bounds are built directly as uint32; every other kind goes through coerceTo, so
    // High(Byte) is an Int32 255.
    if (t->kind == TypeKind::UInt)
        return constant(Variant(static_cast<std::uint32_t>(v)), t, callNode);
    return constant(coerceTo(t->kind, Variant::int64(v)), t, callNode);
}

void Resolver::hostArguments(Ex& call, const Signature& sig, const Node* args, std::size_t firstArg, const Node& at)
{
    // given counts the written arguments; the values are args->kids[firstArg] onward.
    std::size_t given = args ? args->kids.size() - firstArg : 0;
    if (given > sig.params.size())
        fail("Too many actual parameters for '" + sig.name + "'", at);
    std::size_t base = call.kids.size();
    // writeBack covers the children already present (a method's receiver) plus every declared
    // parameter. All entries are 0 until a var argument sets its own.
    call.siteRef().writeBack.assign(base + sig.params.size(), 0);
    for (std::size_t i = 0; i < sig.params.size(); ++i) {
        const ParamDecl& p = sig.params[i];
        if (i < given) {
            const Node& argNode = *args->kids[firstArg + i];
            Typed a = expr(argNode);
            if (p.mode == ParamMode::Var || p.mode == ParamMode::Out) {
                checkVarArgument(a.type, p.type ? resolveType(p.type.get(), true) : nullptr, true, i, sig.name,
                                 argNode);
                call.site->writeBack[base + i] = writeBackCode(a.type);
                call.site->anyWriteBack = true;
                // The argument expression itself goes in, not a copy, so the host can write back
                // into it.
                call.add(lvalueCheck(std::move(a), argNode));
            } else {
                // The host receives its declared types: a text where a number is declared fails here, in the script.
                TypeKind k = argumentKind(p);
                // A string variable always holds a string: nothing to convert.
                const Op op = a.ex->op;
                bool stringVariable = k == TypeKind::String && a.type && a.type->kind == TypeKind::String
                                      && (op == Op::Local || op == Op::Global || op == Op::Outer);
                // A non-constant argument of a basic declared type gets a run-time Cast. A
                // constant is converted right away, so a bad constant fails at resolve time, at
                // the argument's position.
                if (k != TypeKind::Variant && op != Op::Const && !stringVariable) {
                    auto cast = make(Op::Cast, argNode);
                    cast->slot = static_cast<std::int32_t>(k);
                    cast->add(std::move(a.ex));
                    a.ex = std::move(cast);
                } else if (k != TypeKind::Variant) {
                    try {
                        a.ex->k = coerceTo(k, a.ex->k);
                    } catch (const ScriptError& e) {
                        fail(e.what(), argNode);
                    }
                }
                call.add(std::move(a.ex));
            }
        } else if (p.defaultValue) {
            // Defaults are written in the declaration: constants of the host's own types.
            try {
                TypeKind k = argumentKind(p);
                // A default is converted to the parameter's kind when the call is built, and a
                // failure names both the parameter and the routine.
                call.add(constant(coerceTo(k, constValue(*p.defaultValue)), m_variant, at).ex);
            } catch (const ScriptError& e) {
                fail("Bad default of parameter '" + p.name + "' of '" + sig.name + "': " + e.what(), at);
            }
        } else {
            fail("Not enough actual parameters for '" + sig.name + "'", at);
        }
    }
}

Typed Resolver::hostFunctionCall(const FunctionRec& f, const Node* args, std::size_t firstArg, const Node& at)
{
    // The standard Sqrt and Length run inline.
    if ((&f == m_standardSqrt || &f == m_standardLength) && args && args->kids.size() == firstArg + 1) {
        auto e = make(&f == m_standardSqrt ? Op::Sqrt : Op::Length, at);
        e->add(expr(*args->kids[firstArg]).ex);
        // Length gives an Integer. Sqrt gives a Double and may itself become part of a number
        // tree.
        if (e->op == Op::Length)
            return {std::move(e), m_integer};
        markNumTree(*e);
        return {std::move(e), m_double};
    }
    auto e = make(Op::CallHost, at);
    e->ref = &f;
    hostArguments(*e, f.sig, args, firstArg, at);
    return {std::move(e), resolveType(f.sig.result.get(), true)};
}

Typed Resolver::scriptCall(Routine& r, const Node* args, std::size_t firstArg, const Node& at)
{
    std::size_t given = args ? args->kids.size() - firstArg : 0;
    if (given > r.paramCount)
        fail("Too many actual parameters for '" + r.name + "'", at);
    auto e = make(Op::CallScript, at);
    e->ref = &r;
    // A nested routine works in its enclosing routine's frame, found this many levels up from the caller's.
    e->hops = r.parent ? static_cast<std::int16_t>((m_scope ? m_scope->level : 0) - (r.level - 1)) : -1;
    e->siteRef().writeBack.assign(r.paramCount, 0);
    for (std::size_t i = 0; i < r.paramCount; ++i) {
        if (i < given) {
            const Node& argNode = *args->kids[firstArg + i];
            Typed a = expr(argNode);
            if (r.modes[i] == ParamMode::Var || r.modes[i] == ParamMode::Out) {
                checkVarArgument(a.type, r.varParamTypes[i], false, i, r.name, argNode);
                e->site->writeBack[i] = writeBackCode(a.type);
                e->add(lvalueCheck(std::move(a), argNode));
            } else {
                e->add(r.dynamicArrayParams[i] ? shareArray(std::move(a.ex)) : std::move(a.ex));
            }
        } else if (r.defaults[i]) {
            // A default expression is evaluated in the unit where the routine was declared, so its
            // names resolve as they did at the declaration. m_unit is restored afterwards.
            std::uint16_t saved = m_unit;
            m_unit = r.unit;
            auto c = constant(constValue(*r.defaults[i]), m_variant, at);
            m_unit = saved;
            e->add(std::move(c.ex));
        } else {
            fail("Not enough actual parameters for '" + r.name + "'", at);
        }
    }
    // intArgs marks a call with no var parameters whose arguments are all integer trees going to
    // Integer or Variant parameters. kids[i] lines up with parameter i because a script call has
    // no receiver child.
    e->intArgs = !r.hasVarParams;
    for (std::size_t i = 0; i < r.paramCount; ++i)
        e->intArgs = e->intArgs && e->kids[i]->intTree
                     && (r.paramTypes[i] == TypeKind::Int || r.paramTypes[i] == TypeKind::Variant);
    return {std::move(e), r.resultType ? r.resultType : m_variant};
}

// A character's code, for indexes and casts: Ord(value).
ExPtr Resolver::ordinalOf(ExPtr value, const Node& at)
{
    const LibraryItem* ord = m_lookup.find("ord");
    if (!ord || ord->kind != ItemKind::Function)
        fail("The standard library lacks Ord", at);
    // A constant string folds to its first code point at resolve time, and otherwise the library's
    // Ord runs on each evaluation. The check for Ord comes first, so even a constant needs it.
    if (value->op == Op::Const && value->k.isString()) {
        value->k = Variant(static_cast<std::int64_t>(firstCodePoint(value->k.stringView())));
        return value;
    }
    auto e = make(Op::CallHost, at);
    e->ref = ord->function.get();
    e->add(std::move(value));
    return e;
}

// A static array counts its items from its first bound: the index shifts to 0.
ExPtr Resolver::arrayIndex(Typed index, const TypePtr& t, const Node& at)
{
    // Only static arrays shift their index; dynamic arrays, strings and Variants keep the index as
    // written.
    if (!t || t->kind != TypeKind::Array || t->staticCount < 0 || t->isRecord)
        return std::move(index.ex);
    ExPtr ix = std::move(index.ex);
    // A Char index is turned into its code first. For array['a'..'z'], the index 'c' becomes 99 -
    // 97 = 2.
    if (t->charIndex || (index.type && index.type->kind == TypeKind::Char))
        ix = ordinalOf(std::move(ix), at);
    if (t->low == 0)
        return ix;
    // A constant index shifts now, so array[1..10] indexed by 3 gives 2. Otherwise a Sub node is
    // built and marked as an integer tree.
    if (ix->op == Op::Const) {
        ix->k = Variant(ix->k.toInt() - t->low);
        return ix;
    }
    auto sub = make(Op::Sub, at);
    sub->add(std::move(ix));
    sub->add(constant(Variant(t->low), m_integer, at).ex);
    markIntTree(*sub);
    return sub;
}

// Adds the indexes n.kids[1..] to e, each shifted for the array it selects in; the type reached.
TypePtr Resolver::addIndexes(Ex& e, TypePtr t, const Node& n)
{
    for (std::size_t i = 1; i < n.kids.size(); ++i) {
        // A level with no static type means that level's bounds are known only at run time.
        if (!t || t->kind == TypeKind::Variant)
            e.lateBounds = true;
        e.add(arrayIndex(expr(*n.kids[i]), t, *n.kids[i]));
        t = indexedType(t, m_variant, m_char);
    }
    markPureItem(e);
    return t;
}

// a[i].x[j] over pure indexes becomes one node (a, i, x, j): the interpreter
// walks it in one loop. Several indexes of one node select nested arrays in
// turn, so the meaning is the same.
void Resolver::markPureItem(Ex& e)
{
    Ex& base = *e.kids[0];
    // An item is pure when its base is a plain variable (or an item that is already pure) and
    // every index is a variable, a constant or an integer tree.
    bool pure = base.op == Op::Local || base.op == Op::Global || (base.op == Op::Index && base.pureItem);
    for (std::size_t i = 1; pure && i < e.kids.size(); ++i) {
        const Ex& k = *e.kids[i];
        pure = k.op == Op::Local || k.op == Op::Global || k.op == Op::Const || k.intTree;
    }
    e.pureItem = pure;
    if (!pure)
        return;
    // Flattening puts the base's kids (the array and its indexes) first, followed by this node's
    // indexes, so a[i][j] becomes one node (a, i, j). The base's lateBounds carries over.
    if (base.op == Op::Index) {
        e.lateBounds = e.lateBounds || base.lateBounds;
        auto flat = std::move(base.kids);
        for (std::size_t i = 1; i < e.kids.size(); ++i)
            flat.push_back(std::move(e.kids[i]));
        e.kids = std::move(flat);
    }
    chooseItemKernels(e);
}

// An item of one or two indexes, each a variable, a constant or an integer tree, is reached by a kernel.
void Resolver::chooseItemKernels(Ex& e)
{
    // The place is the slot of a variable or the value of a constant. An Int32 constant is the
    // only constant kind a kernel takes.
    auto place = [](const Ex& k, std::int32_t& where) {
        where = k.op == Op::Const ? static_cast<std::int32_t>(k.k.rawInt()) : k.slot;
        switch (k.op) {
        case Op::Local:
            return IntOperand::Local;
        case Op::Global:
            return IntOperand::Global;
        default:
            return k.op == Op::Const && k.k.type() == VType::Int32 ? IntOperand::Const : IntOperand::Other;
        }
    };
    // Kernels exist only for one or two indexes, which means two or three kids after flattening.
    if (e.kids.size() != 2 && e.kids.size() != 3)
        return;
    IntOperand root = place(*e.kids[0], e.slot);
    IntOperand first = place(*e.kids[1], e.slotB);
    IntOperand second = e.kids.size() == 3 ? place(*e.kids[2], e.slotC) : IntOperand::Other;
    // The array itself must sit in a local or global slot.
    if (root == IntOperand::Const || root == IntOperand::Other)
        return;
    e.itemRead = itemReadKernelFor(root, first, second, e.kids.size() == 3, e.lateBounds);
    e.itemWrite = itemWriteKernelFor(root, first, second, e.kids.size() == 3, e.lateBounds);
}

Typed Resolver::index(const Node& n)
{
    const Node& base = *n.kids[0];
    // obj.Prop[i] on a typed class with an indexed property becomes one GetIndexed. Otherwise the
    // member is read first and the result is indexed.
    if (base.kind == NodeKind::Member && base.kids.size() == 1) {
        Typed recv = expr(*base.kids[0]);
        if (recv.ex->op != Op::ClassRef && !lateBound(recv.type) && !recv.type->isRecord) {
            const auto* cls = classOf(recv.type);
            const MemberRec* m = m_lookup.findMember(*cls, toLower(base.text));
            if (m && m->kind == MemberKind::IndexedProperty) {
                auto e = make(Op::GetIndexed, n);
                e->siteRef(); // caches the receiver's class
                e->ref = m;
                e->add(std::move(recv.ex));
                for (std::size_t i = 1; i < n.kids.size(); ++i)
                    e->add(expr(*n.kids[i]).ex);
                return {std::move(e), typeOfMember(*m)};
            }
        }
        Typed b = memberAccess(std::move(recv), base.text, nullptr, base);
        auto e = make(Op::Index, n);
        e->add(std::move(b.ex));
        TypePtr t = addIndexes(*e, b.type, n);
        return {std::move(e), t};
    }
    if (base.kind == NodeKind::Name) {
        // Inside "with List do Strings[0]": an indexed property of the with object.
        NameSym s = findName(base);
        if (s.kind == NameSym::Kind::WithMember) {
            const MemberRec* m = m_lookup.findMember(*classOf(s.type), toLower(base.text));
            if (m && m->kind == MemberKind::IndexedProperty) {
                auto e = make(Op::GetIndexed, n);
                e->siteRef(); // caches the receiver's class
                e->ref = m;
                // The with-object is read from its hidden local slot as the receiver.
                auto recv = make(Op::Local, base);
                recv->slot = s.slot;
                e->add(std::move(recv));
                for (std::size_t i = 1; i < n.kids.size(); ++i)
                    e->add(expr(*n.kids[i]).ex);
                return {std::move(e), typeOfMember(*m)};
            }
        }
    }
    Typed b = expr(base);
    if (b.type && b.type->isRecord)
        fail("Cannot index a record", n);
    // Indexing a typed object uses its class's default property, searched up through the
    // ancestors: List[0] reads that property with index 0.
    if (!lateBound(b.type)) {
        const auto* cls = classOf(b.type);
        const MemberRec* dp = m_lookup.findDefaultProperty(*cls);
        if (!dp)
            fail("Class " + cls->name() + " has no default property", n);
        auto e = make(Op::GetIndexed, n);
        e->siteRef(); // caches the receiver's class
        e->ref = dp;
        e->add(std::move(b.ex));
        for (std::size_t i = 1; i < n.kids.size(); ++i)
            e->add(expr(*n.kids[i]).ex);
        return {std::move(e), typeOfMember(*dp)};
    }
    auto e = make(Op::Index, n);
    e->add(std::move(b.ex));
    TypePtr t = addIndexes(*e, b.type, n);
    return {std::move(e), t};
}

// Pure integer arithmetic over variables and constants may take the interpreter's shortcut.
void Resolver::markIntTree(Ex& e) const
{
    // Leaves: variables, integer constants, and array items or fields whose indexes read only those.
    auto pureIndex = [](const Ex& k) {
        return k.op == Op::Local || k.op == Op::Global || (k.op == Op::Const && k.k.type() == VType::Int32)
               || k.intTree;
    };
    // An item qualifies when every Index level, down to a base variable, has only pure indexes.
    auto item = [&](const Ex& k) {
        const Ex* x = &k;
        for (; x->op == Op::Index; x = x->kids[0].get())
            for (std::size_t i = 1; i < x->kids.size(); ++i)
                if (!pureIndex(*x->kids[i]))
                    return false;
        return x->op == Op::Local || x->op == Op::Global;
    };
    auto intLeaf = [&](const Ex& k) { return pureIndex(k) || (k.op == Op::Index && item(k)); };
    bool arithmetic = e.op == Op::Add || e.op == Op::Sub || e.op == Op::Mul || e.op == Op::IDiv || e.op == Op::Mod
                      || e.op == Op::And || e.op == Op::Or || e.op == Op::Xor;
    bool comparison = e.op >= Op::Eq && e.op <= Op::Ge;
    bool intOperands = e.kids.size() == 2 && intLeaf(*e.kids[0]) && intLeaf(*e.kids[1]);
    // Comparisons may get a kernel but never set intTree, so a Boolean result is never taken as an
    // integer leaf of a larger tree.
    e.intTree = arithmetic && intOperands;
    if (intOperands && (arithmetic || comparison))
        chooseIntKernel(e);
}

// The kernel for the places of the two operands, which it then reads from the node itself.
void Resolver::chooseIntKernel(Ex& e)
{
    auto place = [&e](const Ex& k, std::int32_t& slot) {
        switch (k.op) {
        case Op::Local:
        case Op::Global:
            slot = k.slot;
            return k.op == Op::Local ? IntOperand::Local : IntOperand::Global;
        case Op::Const:
            // A constant operand is kept in imm, and a variable operand's slot goes into slot or
            // slotB.
            e.imm = k.k.rawInt();
            return IntOperand::Const;
        default:
            return IntOperand::Other;
        }
    };
    IntOperand a = place(*e.kids[0], e.slot);
    IntOperand b = place(*e.kids[1], e.slotB);
    e.intKernel = intKernelFor(e.op, a, b);
    if (e.op >= Op::Eq && e.op <= Op::Ge)
        chooseItemCompare(e);
}

// A comparison of an item of one index with a variable or a constant takes a
// kernel that reads all three in one function; an item on the right is
// compared the other way round.
void Resolver::chooseItemCompare(Ex& e)
{
    auto item = [](const Ex& k) {
        return k.op == Op::Index && k.pureItem && k.kids.size() == 2 && k.itemRead
               && (k.kids[0]->op == Op::Local || k.kids[0]->op == Op::Global);
    };
    auto otherPlace = [](const Ex& k) {
        return k.op == Op::Local                                 ? IntOperand::Local
               : k.op == Op::Global                              ? IntOperand::Global
               : k.op == Op::Const && k.k.type() == VType::Int32 ? IntOperand::Const
                                                                 : IntOperand::Other;
    };
    const bool left = item(*e.kids[0]);
    // This needs a single-index item over a local or global array on one side, and a variable or
    // an Int32 constant on the other.
    if (!left && !item(*e.kids[1]))
        return;
    const Ex& it = *e.kids[left ? 0 : 1];
    const Ex& other = *e.kids[left ? 1 : 0];
    const IntOperand otherAt = otherPlace(other);
    if (otherAt == IntOperand::Other)
        return;
    const Ex& ix = *it.kids[1];
    ItemIndex index = ItemIndex::Tree;
    std::int32_t indexSlot = 0;
    std::int64_t indexConst = 0;
    if (ix.op == Op::Local || ix.op == Op::Global) {
        index = ix.op == Op::Local ? ItemIndex::Local : ItemIndex::Global;
        indexSlot = ix.slot;
    } else if (ix.op == Op::Const && ix.k.type() == VType::Int32) {
        index = ItemIndex::Const;
        indexConst = ix.k.rawInt();
    } else if ((ix.op == Op::Add || ix.op == Op::Sub) && ix.intTree && ix.kids[0]->op == Op::Local
               && ix.kids[1]->op == Op::Const && ix.kids[1]->k.type() == VType::Int32) {
        index = ItemIndex::LocalPlusConst;
        indexSlot = ix.kids[0]->slot;
        indexConst = ix.op == Op::Add ? ix.kids[1]->k.rawInt() : -ix.kids[1]->k.rawInt();
    } else if (!ix.intTree) {
        return;
    }
    // Mirrored: other < a[i] is a[i] > other.
    Op op = e.op;
    if (!left)
        op = op == Op::Lt ? Op::Gt : op == Op::Gt ? Op::Lt : op == Op::Le ? Op::Ge : op == Op::Ge ? Op::Le : op;
    IntKernel k = itemCompareKernelFor(op, it.kids[0]->op == Op::Local ? IntOperand::Local : IntOperand::Global, index,
                                       otherAt, it.lateBounds);
    // When no such kernel exists, the integer kernel chosen before stays in place.
    if (!k)
        return;
    e.intKernel = k;
    e.slot = it.kids[0]->slot;
    e.slotB = indexSlot;
    e.imm = indexConst;
    // slotC holds the other operand's slot, or its value when it is a constant.
    e.slotC = otherAt == IntOperand::Const ? static_cast<std::int32_t>(other.k.rawInt()) : other.slot;
    e.ref = index == ItemIndex::Tree ? &ix : nullptr;
}

Typed Resolver::binary(const Node& n)
{
    if (n.text == "as") {
        // Obj as TClass: a checked typecast (nil passes).
        Typed l = expr(*n.kids[0]);
        Typed r = expr(*n.kids[1]);
        if (r.ex->op != Op::ClassRef)
            fail("'as' needs a class on its right", n);
        const auto* cls = static_cast<const TfsClassVariable*>(r.ex->ref);
        auto e = make(Op::ClassCast, n);
        e->ref = cls;
        e->add(std::move(l.ex));
        return {std::move(e), classType(*cls)};
    }
    if (n.text == "is") {
        Typed l = expr(*n.kids[0]);
        Typed r = expr(*n.kids[1]);
        if (r.ex->op != Op::ClassRef)
            fail("'is' needs a class on its right", n);
        // The class to test against is kept in ref; the node's only child is the object tested.
        auto e = make(Op::Is, n);
        e->ref = r.ex->ref;
        e->add(std::move(l.ex));
        return {std::move(e), m_bool};
    }
    if (n.text == "&")
        return concatenation(n);
    Op op = Op::Nop;
    for (const auto& b : kBinary)
        if (b.text == n.text)
            op = b.op;
    if (op == Op::Nop)
        fail("Damaged syntax tree: unknown operator '" + n.text + "'", n);
    Typed l = expr(*n.kids[0]);
    Typed r = expr(*n.kids[1]);
    TypePtr t = m_variant;
    // Comparisons and in give Boolean, / gives Double, two integer kinds give Integer, + with a
    // text side gives string, and a set side gives that set's type. Everything else gives Variant.
    if (op >= Op::Eq && op <= Op::In) {
        t = m_bool;
    } else if (op == Op::FDiv) {
        t = m_double;
    } else if (isIntKind(l.type->kind) && isIntKind(r.type->kind)) {
        t = m_integer;
    } else if (op == Op::Add && (isTextKind(l.type->kind) || isTextKind(r.type->kind))) {
        t = m_string;
    } else if (l.type->isSet || r.type->isSet) {
        t = l.type->isSet ? l.type : r.type;
    }
    // = and <> with a set on either side become SetEq and SetNe.
    if ((op == Op::Eq || op == Op::Ne) && (l.type->isSet || r.type->isSet))
        op = op == Op::Eq ? Op::SetEq : Op::SetNe;
    const bool joins = n.text == "join+";
    // Two constant operands fold now, except for in. A folding error is reported at the operator's
    // position.
    if (l.ex->op == Op::Const && r.ex->op == Op::Const && op != Op::In) {
        try {
            return constant(joins ? addJoining(l.ex->k, r.ex->k) : binaryOp(op, l.ex->k, r.ex->k), t, n);
        } catch (const ScriptError& e) {
            fail(e.what(), n);
        }
    }
    auto e = make(op, n);
    e->joins = joins;
    // logic marks Boolean conditions: comparisons, and and/or over conditions. and/or over plain
    // integers is not a condition, so it never forms a chain.
    e->logic = (op >= Op::Eq && op <= Op::Ge) || ((op == Op::And || op == Op::Or) && l.ex->logic && r.ex->logic);
    if (e->logic && l.ex->op == op) {
        // "a and b and c" is one chain of conditions, tried in turn (see Interpreter::evalBoolOther).
        e->kids = std::move(l.ex->kids);
    } else {
        e->add(std::move(l.ex));
    }
    e->add(std::move(r.ex));
    markIntTree(*e);
    markNumTree(*e);
    // A chain of and/or conditions gets the chain kernel, which tries its kids in turn.
    if (e->logic && (op == Op::And || op == Op::Or))
        e->intKernel = chainKernel();
    return {std::move(e), t};
}

// BasicScript's a & b: the texts of both sides (as VarToStr gives them) joined.
Typed Resolver::concatenation(const Node& n)
{
    Typed l = expr(*n.kids[0]);
    Typed r = expr(*n.kids[1]);
    // Two constants are joined now with varText, the text each side would give at run time.
    if (l.ex->op == Op::Const && r.ex->op == Op::Const)
        return constant(Variant(varText(l.ex->k) + varText(r.ex->k)), m_string, n);
    auto e = make(Op::Concat, n);
    e->add(std::move(l.ex));
    e->add(std::move(r.ex));
    return {std::move(e), m_string};
}

// Number arithmetic over variables and constants may take the interpreter's
// shortcut that makes no Variant on the way (see Interpreter::evalNum).
void Resolver::markNumTree(Ex& e)
{
    auto leaf = [](const Ex& k) {
        return k.op == Op::Local || k.op == Op::Global || (k.op == Op::Index && k.pureItem) || k.intTree || k.numTree
               || (k.op == Op::Const && (k.k.type() == VType::Int32 || k.k.type() == VType::Double));
    };
    bool binary = e.op == Op::Add || e.op == Op::Sub || e.op == Op::Mul || e.op == Op::FDiv;
    // Neg and Sqrt are the only unary operations that can form a number tree.
    bool unary = e.op == Op::Neg || e.op == Op::Sqrt;
    e.numTree = (binary && e.kids.size() == 2 && leaf(*e.kids[0]) && leaf(*e.kids[1]))
                || (unary && e.kids.size() == 1 && leaf(*e.kids[0]));
    if (!e.numTree)
        return;
    // A constant operand is kept in the node, a variable's slot too.
    auto place = [&e](const Ex& k, std::int32_t& slot) {
        if (k.op == Op::Local || k.op == Op::Global) {
            slot = k.slot;
            return k.op == Op::Local ? IntOperand::Local : IntOperand::Global;
        }
        if (k.op == Op::Const) {
            e.k = k.k;
            return IntOperand::Const;
        }
        return IntOperand::Other;
    };
    IntOperand a = place(*e.kids[0], e.slot);
    IntOperand b = binary ? place(*e.kids[1], e.slotB) : IntOperand::Other;
    e.numKernel = numKernelFor(e.op, a, b);
}

Typed Resolver::unary(const Node& n)
{
    Typed v = expr(*n.kids[0]);
    // Unary plus returns the operand untouched, with its type.
    if (n.text == "+")
        return v;
    Op op = n.text == "-" ? Op::Neg : n.text == "not" ? Op::Not : Op::Nop;
    if (op == Op::Nop)
        fail("Damaged syntax tree: unknown operator '" + n.text + "'", n);
    if (v.ex->op == Op::Const) {
        try {
            // A constant operand folds now and keeps its type. A failure is reported at the
            // operator.
            return constant(unaryOp(op, v.ex->k), v.type, n);
        } catch (const ScriptError& e) {
            fail(e.what(), n);
        }
    }
    auto e = make(op, n);
    // not over a condition stays a condition; not over anything else does not.
    e->logic = op == Op::Not && v.ex->logic;
    e->add(std::move(v.ex));
    markNumTree(*e);
    return {std::move(e), v.type};
}

Typed Resolver::setLiteral(const Node& n)
{
    auto e = make(Op::SetLit, n);
    bool allConst = true;
    for (const auto& k : n.kids) {
        // A range a..b inside a set literal keeps the whole set from folding to a constant.
        if (k->kind == NodeKind::Range) {
            checkShape(*k, 2, 2);
            auto r = make(Op::Range, *k);
            r->add(expr(*k->kids[0]).ex);
            r->add(expr(*k->kids[1]).ex);
            e->add(std::move(r));
            allConst = false;
        } else {
            Typed v = expr(*k);
            allConst = allConst && v.ex->op == Op::Const;
            e->add(std::move(v.ex));
        }
    }
    auto arrayType = std::make_shared<TypeInfo>();
    arrayType->kind = TypeKind::Array;
    arrayType->name = "set";
    arrayType->isSet = true;
    // When every item is a constant, the set becomes a constant array of those values, so [1, 3,
    // 5] folds to three items.
    if (allConst) {
        std::vector<Variant> items;
        for (auto& k : e->kids)
            items.push_back(k->k);
        return constant(Variant(std::move(items)), arrayType, n);
    }
    return {std::move(e), arrayType};
}

} // namespace qv::engine
