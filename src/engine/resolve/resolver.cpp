/*
 * Turns the parsed units into a Program of routines, global initial values and unit names. run
 * declares every unit's globals, constants, types and routine signatures first, going from the
 * last unit to the first, and then resolves routine bodies and joins each unit's main block into
 * one main routine. Bodies become Ex trees through statement, expr and their helpers, with m_scope
 * pointing at the current routine's scope, which holds locals, constants, loop depth and
 * with-slots. Assignments are rewritten where they fit into in-place forms such as AddLocalConst,
 * AppendPieces, AppendTo and AddToItem. Every error is a ScriptError thrown by fail with the
 * current unit's name, set through m_unit.
 */
#include "engine/resolve/resolver_p.h"
#include "engine/script.h"

#include "engine/value/object.h"
#include "engine/value/text.h"

#include <cmath>
#include <optional>

namespace qv::engine {

std::unique_ptr<Program> buildProgram(const std::vector<SyntaxUnit>& units, const Lookup& lookup)
{
    auto prog = std::make_unique<Program>();
    Resolver(units, lookup, *prog).run();
    return prog;
}

void Resolver::fail(const std::string& message, const Node& at) const
{
    // m_unit selects the unit name, so it must be set before any node of that unit is checked.
    throw ScriptError(message, m_prog.unitNames.at(m_unit), at.pos);
}

void Resolver::checkShape(const Node& n, std::size_t minKids, std::size_t maxKids) const
{
    // Both bounds are inclusive: checkShape(n, 1, 2) accepts one or two children.
    if (n.kids.size() < minKids || n.kids.size() > maxKids)
        fail(std::string("Damaged syntax tree: node ") + nodeKindName(n.kind) + " has " + std::to_string(n.kids.size())
                 + " children",
             n);
}

std::string Resolver::nameOf(const Node& n) const
{
    // Every symbol key is the lowercased, non-empty name, which makes lookups case-insensitive.
    if (n.text.empty())
        fail(std::string("Damaged syntax tree: node ") + nodeKindName(n.kind) + " has no name", n);
    return toLower(n.text);
}

void Resolver::run()
{
    // These basic records are built here apart from the basicNamed cache that resolveType fills.
    m_variant = basicType(TypeKind::Variant, "Variant");
    m_integer = basicType(TypeKind::Int, "Integer");
    m_char = basicType(TypeKind::Char, "Char");
    m_bool = basicType(TypeKind::Bool, "Boolean");
    m_double = basicType(TypeKind::Double, "Double");
    m_string = basicType(TypeKind::String, "String");
    // The standard sqrt and length functions are remembered only when the standard library
    // provides them.
    if (const LibraryItem* sqrt = standardLibrary()->find("sqrt"))
        m_standardSqrt = sqrt->function.get();
    if (const LibraryItem* length = standardLibrary()->find("length"))
        m_standardLength = length->function.get();
    for (const auto& u : m_units)
        m_prog.unitNames.push_back(u.name);
    // Used units first, so their names exist when the main unit is declared.
    for (std::size_t i = m_units.size(); i-- > 0;) {
        // m_unit is set before each unit so fail reports it and declared routines record it.
        m_unit = static_cast<std::uint16_t>(i);
        const Node& root = *m_units[i].root;
        if (root.kind != NodeKind::Unit)
            fail("Damaged syntax tree: the root is not a unit", root);
        declareUnit(root);
    }

    auto mainRoutine = std::make_unique<Routine>();
    mainRoutine->name = "(main)";
    RoutineScope mainScope;
    mainScope.routine = mainRoutine.get();
    auto mainBlock = m_prog.makeEx(Op::Block, SourcePos{}, 0);
    // Bodies are resolved only after every unit is declared, so a body may use names from any
    // unit; the main blocks are joined in the same last-to-first order.
    for (std::size_t i = m_units.size(); i-- > 0;) {
        m_unit = static_cast<std::uint16_t>(i);
        for (const auto& k : m_units[i].root->kids) {
            if (k->kind == NodeKind::Routine) {
                // The routine was registered in m_declared by declareUnit; at() throws if this
                // node was never declared.
                resolveRoutine(*k, *m_declared.at(k.get()), nullptr);
            } else if (k->kind == NodeKind::Block) {
                // m_scope is the main scope only while a main block is built; top-level routines
                // are resolved with no enclosing scope.
                m_scope = &mainScope;
                mainBlock->add(block(bodyOf(*k)));
                m_scope = nullptr;
            }
        }
    }
    mainRoutine->body = std::move(mainBlock);
    mainRoutine->seal();
    m_prog.mainRoutine = mainRoutine.get();
    // The main routine is added after every declared routine, so it is the last entry of routines.
    m_prog.routines.push_back(std::move(mainRoutine));
}

// A loaded unit's bodies are read as they are built (see LoadedUnit); the
// body stays valid until the next is read, so it is built at once.
const Node& Resolver::bodyOf(const Node& block)
{
    // A body that is not deferred is used as it stands.
    if (!isDeferredBody(block))
        return block;
    const Node& root = *m_units[m_unit].root;
    if (!root.loaded)
        fail("Damaged syntax tree: a block of a source is deferred", block);
    try {
        return root.loaded->deferredBody(block);
    } catch (ScriptError& e) {
        // The error keeps its message and position but takes the current unit's name before going
        // on.
        e.unit = m_units[m_unit].name;
        throw;
    }
}

void Resolver::declareUnit(const Node& unit)
{
    for (const auto& kp : unit.kids) {
        const Node& k = *kp;
        switch (k.kind) {
        case NodeKind::Uses:
            break; // loaded before building
        case NodeKind::VarDecl: {
            checkShape(k, 1, 2);
            std::string key = nameOf(k);
            if (m_globals.count(key))
                fail("Duplicate identifier '" + k.text + "'", k);
            TypePtr t = resolveType(k.kids[0].get(), false);
            // An initial value is a constant converted to the type's kind; without one the
            // variable starts at its type's zero.
            Variant init = k.kids.size() > 1 ? coerceTo(t->kind, constValue(*k.kids[1])) : zeroOfType(*t);
            // The slot is the index in globalInit where the initial value is pushed next.
            GlobalSym g{GlobalSym::Kind::Var, static_cast<std::int32_t>(m_prog.globalInit.size()), t, {}, nullptr};
            m_prog.globalInit.push_back(std::move(init));
            m_globals.emplace(key, std::move(g));
            break;
        }
        case NodeKind::ConstDecl: {
            checkShape(k, 1, 2);
            std::string key = nameOf(k);
            if (m_globals.count(key))
                fail("Duplicate identifier '" + k.text + "'", k);
            // A constant with a type takes that type's shape through typedConstValue; an untyped
            // one is typed as Variant.
            TypePtr t = k.kids.size() > 1 ? resolveType(k.kids[1].get(), false) : nullptr;
            Variant value = t ? typedConstValue(*k.kids[0], t) : constValue(*k.kids[0]);
            GlobalSym g{GlobalSym::Kind::Const, 0, t ? t : m_variant, std::move(value), nullptr};
            m_globals.emplace(key, std::move(g));
            break;
        }
        case NodeKind::Routine: {
            Routine* r = declareRoutine(k, nullptr);
            // Routines share the global namespace, keyed by lowercase name, and are also listed in
            // routineByName.
            std::string key = toLower(r->name);
            if (m_globals.count(key))
                fail("Duplicate identifier '" + k.text + "'", k);
            m_globals.emplace(key, GlobalSym{GlobalSym::Kind::Routine, 0, m_variant, {}, r});
            m_prog.routineByName[key] = r;
            break;
        }
        case NodeKind::TypeDecl:
            declareType(k, nullptr);
            break;
        case NodeKind::Block:
            break;
        default:
            fail(std::string("Damaged syntax tree: unexpected ") + nodeKindName(k.kind) + " in a unit", k);
        }
    }
}

Routine* Resolver::declareRoutine(const Node& r, RoutineScope* enclosing)
{
    if (r.kids.empty() || r.kids.back()->kind != NodeKind::Block)
        fail("Damaged syntax tree: routine without a body", r);
    auto routine = std::make_unique<Routine>();
    routine->name = r.text;
    // The result is unused; the call only rejects a routine without a name.
    nameOf(r);
    if (enclosing) {
        routine->parent = enclosing->routine;
        routine->level = enclosing->level + 1;
        // A nested routine's path joins the enclosing path with a dot, such as Outer.Inner,
        // registered lowercased; emplace keeps the first routine if a path repeats.
        routine->path = enclosing->routine->path + "." + r.text;
        // Nested routines are reached from outside (events) by their path.
        m_prog.routineByName.emplace(toLower(routine->path), routine.get());
    } else {
        routine->path = r.text;
    }
    // A non-zero ival marks a function.
    routine->isFunction = r.ival != 0;
    routine->unit = m_unit;
    routine->pos = r.pos;
    for (const auto& k : r.kids) {
        if (k->kind != NodeKind::Param)
            continue;
        checkShape(*k, 0, 2);
        const Node* typeNode = nullptr;
        const Node* def = nullptr;
        // A parameter's kids are sorted by kind: a type node gives its type and any other node its
        // default value.
        for (const auto& pk : k->kids) {
            if (isTypeNode(pk->kind))
                typeNode = pk.get();
            else
                def = pk.get();
        }
        // ival must be a ParamMode value from 0 to 3 before it is cast.
        if (k->ival < 0 || k->ival > 3)
            fail("Damaged syntax tree: bad parameter mode", *k);
        routine->modes.push_back(static_cast<ParamMode>(k->ival));
        if (routine->modes.back() == ParamMode::Var || routine->modes.back() == ParamMode::Out)
            routine->hasVarParams = true;
        TypePtr type = resolveType(typeNode, false);
        routine->paramTypes.push_back(type->kind);
        bool byReference = routine->modes.back() == ParamMode::Var || routine->modes.back() == ParamMode::Out;
        // A by-reference parameter keeps its full type only when the type is written out;
        // otherwise its entry is null.
        routine->varParamTypes.push_back(byReference && typeNode ? type : nullptr);
        // "out a: array of T" is an open array: it keeps the caller's length.
        const bool openArray = typeNode && typeNode->kind == NodeKind::ArrayType;
        // An out parameter of String, Variant or a named dynamic array type is reset to its type's
        // zero at its index; one written as "array of T" is not, so it keeps the caller's length.
        if (routine->modes.back() == ParamMode::Out && typeNode
            && (type->kind == TypeKind::String || type->kind == TypeKind::Variant
                || (isDynamicArray(type) && !openArray)))
            routine->outResets.emplace_back(static_cast<std::uint32_t>(routine->modes.size() - 1), zeroOfType(*type));
        routine->dynamicArrayParams.push_back(isDynamicArray(type));
        // The aliasing constructor with an empty owner gives a pointer that owns nothing, so the
        // default node stays owned by the syntax tree.
        routine->defaults.push_back(def ? std::shared_ptr<const Node>(std::shared_ptr<const Node>(), def) : nullptr);
    }
    routine->paramCount = routine->modes.size();
    routine->resultType = m_variant;
    if (routine->isFunction) {
        // Parameter types sit inside Param nodes, so a type node among the routine's own kids is
        // the result type; the last one found wins.
        for (const auto& k : r.kids)
            if (isTypeNode(k->kind))
                routine->resultType = resolveType(k.get(), false);
    }
    Routine* raw = routine.get();
    // m_declared lets resolveRoutine find this record from the same syntax node.
    m_declared[&r] = raw;
    m_prog.routines.push_back(std::move(routine));
    return raw;
}

void Resolver::resolveRoutine(const Node& r, Routine& routine, RoutineScope* enclosing)
{
    RoutineScope scope;
    scope.routine = &routine;
    scope.enclosing = enclosing;
    scope.level = routine.level;
    routine.frameInit.clear();
    std::size_t p = 0;
    for (const auto& k : r.kids) {
        if (k->kind != NodeKind::Param)
            continue;
        std::string key = nameOf(*k);
        if (scope.locals.count(key))
            fail("Duplicate identifier '" + k->text + "'", *k);
        // The type is read only when the first kid is a type node; without one the parameter is a
        // Variant.
        const Node* typeNode = k->kids.empty() || k->kids[0]->kind == NodeKind::Name ? nullptr : k->kids[0].get();
        TypePtr t = resolveType(typeNode && isTypeNode(typeNode->kind) ? typeNode : nullptr, false);
        const auto mode = static_cast<ParamMode>(k->ival);
        // Parameters take slots in declaration order, starting empty; the flag marks var and out
        // parameters.
        scope.locals.emplace(key,
                             LocalSym{scope.newSlot(Variant()), t, mode == ParamMode::Var || mode == ParamMode::Out});
        ++p;
    }
    if (routine.isFunction) {
        // Result gets the next slot, starts at the result type's zero and is filed under "result",
        // which assign looks up for a function-name target.
        routine.resultSlot = scope.newSlot(zeroOfType(*routine.resultType));
        scope.locals.emplace("result", LocalSym{routine.resultSlot, routine.resultType});
    }
    // The outer scope is saved so m_scope can be restored after this routine, which matters when
    // routines nest.
    RoutineScope* saved = m_scope;
    m_scope = &scope;
    // Locals come before nested routines are resolved, so nested bodies can see this routine's
    // locals, constants and types.
    declareLocals(r, scope);
    for (const auto& k : r.kids) {
        if (k->kind == NodeKind::Routine)
            resolveRoutine(*k, *m_declared.at(k.get()), &scope);
    }
    m_scope = &scope;
    routine.body = single(block(bodyOf(*r.kids.back())));
    m_scope = saved;
    // numericFrame is set only when the number of named number or Boolean locals equals the
    // frame's slot count.
    routine.numericFrame = numericSlots(scope) == routine.frameInit.size();
    routine.seal();
}

// The slots of named locals (parameters and Result among them) declared as numbers or Booleans.
std::size_t Resolver::numericSlots(const RoutineScope& scope)
{
    std::size_t count = 0;
    for (const auto& [name, local] : scope.locals) {
        // A local without a type counts as Variant and is not numeric.
        TypeKind k = local.type ? local.type->kind : TypeKind::Variant;
        if (isIntKind(k) || k == TypeKind::Double || k == TypeKind::Bool)
            ++count;
    }
    return count;
}

void Resolver::declareLocals(const Node& owner, RoutineScope& scope)
{
    // Declarations are taken in source order, so a later declaration can use an earlier one.
    for (const auto& kp : owner.kids) {
        const Node& k = *kp;
        if (k.kind == NodeKind::VarDecl) {
            checkShape(k, 1, 2);
            std::string key = nameOf(k);
            if (scope.locals.count(key) || scope.consts.count(key))
                fail("Duplicate identifier '" + k.text + "'", k);
            TypePtr t = resolveType(k.kids[0].get(), false);
            Variant init = k.kids.size() > 1 ? coerceTo(t->kind, constValue(*k.kids[1])) : zeroOfType(*t);
            // Locals and constants share one namespace for duplicate checks.
            scope.locals.emplace(key, LocalSym{scope.newSlot(std::move(init)), t});
        } else if (k.kind == NodeKind::ConstDecl) {
            checkShape(k, 1, 2);
            std::string key = nameOf(k);
            if (scope.locals.count(key) || scope.consts.count(key))
                fail("Duplicate identifier '" + k.text + "'", k);
            TypePtr t = k.kids.size() > 1 ? resolveType(k.kids[1].get(), false) : nullptr;
            Variant value = t ? typedConstValue(*k.kids[0], t) : constValue(*k.kids[0]);
            scope.consts.emplace(key, ConstSym{value, t ? t : m_variant});
        } else if (k.kind == NodeKind::TypeDecl) {
            declareType(k, &scope);
        } else if (k.kind == NodeKind::Routine) {
            Routine* nested = declareRoutine(k, &scope);
            scope.nested[toLower(nested->name)] = nested;
        }
    }
}

// Constant expressions: literals, constants, enumeration values, simple arithmetic.
Variant Resolver::constValue(const Node& expr)
{
    // The expression is resolved as usual and accepted only if it resolves to a Const node.
    Typed t = this->expr(expr);
    if (t.ex->op != Op::Const)
        fail("Constant expression expected", expr);
    return t.ex->k;
}

ExPtr Resolver::block(const Node& n)
{
    if (n.kind != NodeKind::Block)
        fail("Damaged syntax tree: block expected", n);
    // A deferred body reached here is outside a routine or main block, where bodyOf would have
    // loaded it.
    if (isDeferredBody(n)) // only a routine's body or a main block is stored apart (see bodyOf)
        fail("Damaged syntax tree: a body out of place", n);
    auto b = make(Op::Block, n);
    for (const auto& k : n.kids)
        b->add(statement(*k));
    return b;
}

// A block of one statement runs as that statement: one step less per run.
ExPtr Resolver::single(ExPtr block)
{
    // begin x := 1 end runs as the assignment itself; an empty block or one of several statements
    // stays a block.
    if (block->kids.size() != 1)
        return block;
    return std::move(block->kids[0]);
}

ExPtr Resolver::statement(const Node& n)
{
    switch (n.kind) {
    case NodeKind::Block:
        return single(block(n));
    case NodeKind::Assign:
        checkShape(n, 2, 2);
        return assign(n);
    case NodeKind::ExprStmt: {
        checkShape(n, 1, 1);
        Typed t = expr(*n.kids[0]);
        // Only calls, constructions, assignments, blocks and SetLength may stand as statements; a
        // bare value such as x + 1 is refused.
        switch (t.ex->op) {
        case Op::CallScript:
        case Op::CallHost:
        case Op::CallMethod:
        case Op::CallLate:
        case Op::Construct:
        case Op::Assign:
        case Op::Block:
        case Op::SetLength:
            break;
        default:
            fail("Statement expected, but expression found", n);
        }
        auto s = make(Op::ExprStmt, n);
        s->add(std::move(t.ex));
        return s;
    }
    case NodeKind::If: {
        checkShape(n, 2, 3);
        auto s = make(Op::If, n);
        s->add(expr(*n.kids[0]).ex);
        s->add(statement(*n.kids[1]));
        if (n.kids.size() > 2)
            s->add(statement(*n.kids[2]));
        return s;
    }
    case NodeKind::While:
    case NodeKind::Repeat: {
        checkShape(n, 2, 2);
        auto s = make(n.kind == NodeKind::While ? Op::While : Op::Repeat, n);
        s->add(expr(*n.kids[0]).ex);
        // loopDepth counts only around the body, which is where Break and Continue are accepted;
        // the condition is outside it.
        ++m_scope->loopDepth;
        s->add(statement(*n.kids[1]));
        --m_scope->loopDepth;
        return s;
    }
    case NodeKind::For:
        checkShape(n, 3, 3);
        return forLoop(n);
    case NodeKind::Case:
        checkShape(n, 1, 100000);
        return caseStatement(n);
    case NodeKind::TryExcept:
    case NodeKind::TryFinally: {
        checkShape(n, 2, 2);
        auto s = make(n.kind == NodeKind::TryExcept ? Op::TryExcept : Op::TryFinally, n);
        s->add(statement(*n.kids[0]));
        const Node& handler = *n.kids[1];
        // A handler whose first statement is an on clause is built as a chain of class tests; any
        // other handler is one statement.
        bool onClauses =
            n.kind == NodeKind::TryExcept && !handler.kids.empty() && handler.kids[0]->kind == NodeKind::ExceptOn;
        s->add(onClauses ? exceptHandler(handler) : statement(handler));
        return s;
    }
    case NodeKind::Raise: {
        checkShape(n, 0, 1);
        auto s = make(Op::Raise, n);
        if (!n.kids.empty())
            s->add(expr(*n.kids[0]).ex);
        return s;
    }
    case NodeKind::With:
        checkShape(n, 2, 64);
        return withStatement(n);
    case NodeKind::Break:
    case NodeKind::Continue:
        if (m_scope->loopDepth == 0)
            fail(std::string(n.kind == NodeKind::Break ? "Break" : "Continue") + " outside a loop", n);
        return make(n.kind == NodeKind::Break ? Op::Break : Op::Continue, n);
    case NodeKind::Exit:
        checkShape(n, 0, 1);
        return exitStatement(n);
    case NodeKind::Nop:
        return make(Op::Nop, n);
    default:
        fail(std::string("Damaged syntax tree: ") + nodeKindName(n.kind) + " is not a statement", n);
    }
}

ExPtr Resolver::assign(const Node& n)
{
    const Node& target = *n.kids[0];
    Typed lhs;
    // Inside a function, its own name on the left is its result.
    Routine* cur = m_scope ? m_scope->routine : nullptr;
    // Only the current routine's own name maps to its result, compared case-insensitively; an
    // enclosing function's name resolves as a normal expression.
    if (target.kind == NodeKind::Name && cur && cur->isFunction && equalsNoCase(target.text, cur->name)) {
        lhs.ex = make(Op::Local, target);
        lhs.ex->slot = cur->resultSlot;
        lhs.type = m_scope->locals.at("result").type;
    } else {
        lhs = expr(target);
    }
    TypePtr ltype = lhs.type;
    auto s = make(Op::Assign, n);
    // The target is resolved and checked before the value.
    s->add(lvalueCheck(std::move(lhs), target));
    Typed rhs = expr(*n.kids[1]);
    // "a := nil" empties a dynamic array; any other array stored in one becomes shared.
    bool dynamicArray = isDynamicArray(ltype);
    // nil is a constant object with no cell; for a dynamic array it becomes an empty Variant,
    // which empties the array.
    if (dynamicArray && rhs.ex->op == Op::Const && rhs.ex->k.isObject() && !rhs.ex->k.rawCell())
        rhs.ex->k = Variant();
    else if (dynamicArray)
        rhs.ex = shareArray(std::move(rhs.ex));
    // Records must share one type record; an alias shares it, while a Variant or untyped value is
    // let through.
    if (ltype && ltype->isRecord && rhs.type && rhs.type != ltype && rhs.type->kind != TypeKind::Variant)
        fail("Incompatible types: '" + ltype->name + "' and '" + rhs.type->name + "'", n);
    // Only scalar kinds are converted on store; Variant, class and array targets take the value as
    // is.
    if (ltype && ltype->kind != TypeKind::Variant && ltype->kind != TypeKind::Class && ltype->kind != TypeKind::Array)
        s->coerce = ltype->kind;
    s->add(std::move(rhs.ex));
    // The in-place item update is tried first, while both kids are still in the assignment.
    if (addsToItself(*s))
        return s;
    // The value is taken off so the shorter forms below can reuse its parts.
    rhs.ex = std::move(s->kids[1]);
    s->kids.pop_back();
    // Counter updates of a local integer ("i := i + 1") skip the generic path.
    Ex* l = s->kids[0].get();
    // i := i + 1 on an Integer local becomes AddLocalConst on i's slot with the constant 1; the
    // constant must be an Int32 and the same slot must be on both sides.
    if (l->op == Op::Local && s->coerce == TypeKind::Int && rhs.ex->op == Op::Add && rhs.ex->kids[0]->op == Op::Local
        && rhs.ex->kids[0]->slot == l->slot && rhs.ex->kids[1]->op == Op::Const
        && rhs.ex->kids[1]->k.type() == VType::Int32) {
        auto inc = make(Op::AddLocalConst, n);
        inc->slot = l->slot;
        inc->k = rhs.ex->kids[1]->k;
        return inc;
    }
    // Dynamic-array targets skip both append forms, as the value was wrapped by shareArray.
    if (!dynamicArray && (l->op == Op::Local || l->op == Op::Global)) {
        if (auto app = appendPieces(*s, *rhs.ex))
            return app;
    }
    // "s := s + x" appends in place instead of copying s each time.
    if (!dynamicArray && (l->op == Op::Local || l->op == Op::Global) && rhs.ex->op == Op::Add
        && rhs.ex->kids[0]->op == l->op && rhs.ex->kids[0]->slot == l->slot) {
        auto app = make(Op::AppendTo, n);
        app->coerce = s->coerce;
        app->joins = rhs.ex->joins;
        app->add(std::move(s->kids[0]));
        app->add(std::move(rhs.ex->kids[1]));
        return app;
    }
    // No shorter form fits, so the value goes back as the assignment's second kid.
    s->add(std::move(rhs.ex));
    return s;
}

// "s := s + a + b ..." into a text, or BasicScript's "s = s & a & b ...": the
// pieces are appended in place instead of copying s (see Interpreter::appendPieces).
ExPtr Resolver::appendPieces(Ex& assign, Ex& value)
{
    const Ex& target = *assign.kids[0];
    const bool concat = value.op == Op::Concat;
    // Concatenation chains are taken for any target; a chain of + only when the target is a
    // String.
    if (!concat && (value.op != Op::Add || assign.coerce != TypeKind::String))
        return nullptr;
    std::vector<Ex*> spine; // the last piece first
    Ex* x = &value;
    // For s := s + a + b the tree is Add(Add(s, a), b): the walk collects both Adds, outer first,
    // and stops at s; every link must have the same op and joins value.
    for (; x->op == value.op && x->joins == value.joins && x->kids.size() == 2; x = x->kids[0].get())
        spine.push_back(x);
    // The innermost operand must be the target itself; a + chain needs at least two pieces,
    // leaving s := s + a to the AppendTo form in assign.
    if (x->op != target.op || x->slot != target.slot || (!concat && spine.size() < 2))
        return nullptr;
    auto app = m_prog.makeEx(Op::AppendPieces, assign.pos, assign.unit);
    app->coerce = assign.coerce;
    app->joins = value.joins;
    app->concat = concat;
    app->add(std::move(assign.kids[0]));
    // Walking the spine backwards gives the pieces in source order, a then b.
    for (auto piece = spine.rbegin(); piece != spine.rend(); ++piece)
        app->add(std::move((*piece)->kids[1]));
    return app;
}

// Two trees that name the same item: variables, small integer constants and
// integer arithmetic over them, nothing that could differ between two readings.
static bool sameItemTree(const Ex& a, const Ex& b)
{
    // Slot and hops must match as well, so the same name in different routines is not the same
    // item.
    if (a.op != b.op || a.slot != b.slot || a.hops != b.hops || a.kids.size() != b.kids.size())
        return false;
    switch (a.op) {
    case Op::Local:
    case Op::Global:
        break;
    case Op::Const:
        // Only Int32 constants of equal value match; any other constant makes the trees differ.
        if (a.k.type() != VType::Int32 || b.k.type() != VType::Int32 || a.k.rawInt() != b.k.rawInt())
            return false;
        break;
    case Op::Index:
        // An index matches only when both are pure items, as marked by recordField.
        if (!a.pureItem || !b.pureItem)
            return false;
        break;
    default:
        // Any other node must be integer arithmetic on both sides.
        if (!a.intTree || !b.intTree)
            return false;
        break;
    }
    for (std::size_t i = 0; i < a.kids.size(); ++i)
        if (!sameItemTree(*a.kids[i], *b.kids[i]))
            return false;
    return true;
}

// "a[i].x := a[i].x + k" (or - k) of an integer item: one walk to the item, added in place.
bool Resolver::addsToItself(Ex& assign)
{
    const Ex& target = *assign.kids[0];
    const Ex& value = *assign.kids[1];
    // a[i].x := a[i].x - 3 becomes AddToItem with k -3; the target must be a pure item and the
    // value a sum or difference.
    if (target.op != Op::Index || !target.pureItem || (value.op != Op::Add && value.op != Op::Sub))
        return false;
    // The target must take an Integer or a Variant.
    if (assign.coerce != TypeKind::Int && assign.coerce != TypeKind::Variant)
        return false;
    const Ex& step = *value.kids[1];
    if (step.op != Op::Const || step.k.type() != VType::Int32 || !sameItemTree(target, *value.kids[0]))
        return false;
    assign.op = Op::AddToItem;
    assign.k = Variant(value.op == Op::Add ? step.k.rawInt() : -step.k.rawInt());
    return true;
}

ExPtr Resolver::lvalueCheck(Typed t, const Node& at)
{
    switch (t.ex->op) {
    case Op::Local:
    case Op::Outer:
    case Op::RefLocal:
    case Op::RefOuter:
    case Op::Global:
    case Op::Index:
    case Op::GetIndexed:
    case Op::CallLate:
        break;
    case Op::GetProp: {
        const auto* m = static_cast<const MemberRec*>(t.ex->ref);
        // Only a read-only property is refused; other members read through GetProp may be
        // assigned.
        if (m->kind == MemberKind::Property && m->readOnly)
            fail("Property is readonly: " + m->owner->name() + "." + m->name, at);
        break;
    }
    case Op::Const:
        // A constant named directly gets its own message; any other constant or expression gets
        // the general one.
        if (at.kind == NodeKind::Name)
            fail("Cannot assign to constant '" + at.text + "'", at);
        [[fallthrough]];
    default:
        fail("Left side cannot be assigned to", at);
    }
    if (t.ex->op == Op::GetIndexed && static_cast<const MemberRec*>(t.ex->ref)->readOnly) {
        const auto* m = static_cast<const MemberRec*>(t.ex->ref);
        fail("Property is readonly: " + m->owner->name() + "." + m->name, at);
    }
    // obj.Prop(i) of an untyped receiver: an indexed property, known at run time.
    if (t.ex->op == Op::CallLate && t.ex->kids.size() != 1 && !(t.ex->site && t.ex->site->parens))
        fail("Left side cannot be assigned to", at);
    return std::move(t.ex);
}

ExPtr Resolver::forLoop(const Node& n)
{
    auto s = make(Op::For, n);
    // A Name node is made from the loop's text so the variable resolves like any other name.
    auto var = makeNode(NodeKind::Name, n.pos);
    var->text = n.text;
    Typed v = expr(*var);
    if (v.ex->op != Op::Local && v.ex->op != Op::Outer && v.ex->op != Op::Global)
        fail("For loop variable must be a simple variable", n);
    TypeKind k = v.type->kind;
    if (!isIntKind(k) && k != TypeKind::Variant && k != TypeKind::Char && k != TypeKind::Bool)
        fail("For loop variable must be of an ordinal type", n);
    // Char and Boolean loop variables keep their kind for stepping; integer and Variant ones step
    // as Variant.
    s->coerce = k == TypeKind::Char || k == TypeKind::Bool ? k : TypeKind::Variant;
    s->downto = n.ival != 0;
    s->add(std::move(v.ex));
    // Kids are the variable, the start value, the end value and then the body.
    s->add(expr(*n.kids[0]).ex);
    s->add(expr(*n.kids[1]).ex);
    ++m_scope->loopDepth;
    s->add(statement(*n.kids[2]));
    --m_scope->loopDepth;
    return s;
}

// Case: kids = selector, then (labels, statement) pairs, then an optional else block.
ExPtr Resolver::caseStatement(const Node& n)
{
    auto s = make(Op::Case, n);
    s->add(expr(*n.kids[0]).ex);
    const Node* elseNode = nullptr;
    for (std::size_t i = 1; i < n.kids.size(); ++i) {
        const Node& arm = *n.kids[i];
        if (arm.kind == NodeKind::CaseElse) {
            // An else arm must come last, and any arms after it are refused.
            if (i + 1 != n.kids.size())
                fail("Damaged syntax tree: else must end a case", arm);
            elseNode = &arm;
            break;
        }
        if (arm.kind != NodeKind::CaseArm || arm.kids.size() < 2)
            fail("Damaged syntax tree: bad case arm", arm);
        auto labels = make(Op::SetLit, arm);
        for (std::size_t j = 0; j + 1 < arm.kids.size(); ++j) {
            const Node& l = *arm.kids[j];
            if (l.kind == NodeKind::Range) {
                checkShape(l, 2, 2);
                auto r = make(Op::Range, l);
                // Labels are folded to constants at resolve time; a range becomes a Range of two
                // constants.
                r->add(constant(constValue(*l.kids[0]), m_variant, l).ex);
                r->add(constant(constValue(*l.kids[1]), m_variant, l).ex);
                labels->add(std::move(r));
            } else {
                labels->add(constant(constValue(l), m_variant, l).ex);
            }
        }
        s->add(std::move(labels));
        s->add(statement(*arm.kids.back()));
    }
    if (elseNode) {
        auto b = make(Op::Block, *elseNode);
        for (const auto& k : elseNode->kids)
            b->add(statement(*k));
        s->add(std::move(b));
    }
    // When a table can be built it is kept with the case node; otherwise the case keeps only its
    // tree.
    if (auto table = CaseTable::build(*s))
        s->siteRef().caseTable = std::move(table);
    return s;
}

ExPtr Resolver::withStatement(const Node& n)
{
    auto b = make(Op::Block, n);
    std::size_t pushed = 0;
    // Each with object is evaluated once into a new local slot; the last kid is the body.
    for (std::size_t i = 0; i + 1 < n.kids.size(); ++i) {
        Typed obj = expr(*n.kids[i]);
        if (obj.type && obj.type->isRecord)
            fail("'with' needs an object; records are not supported", *n.kids[i]);
        std::int32_t slot = m_scope->newSlot(Variant());
        auto a = make(Op::Assign, *n.kids[i]);
        auto target = make(Op::Local, *n.kids[i]);
        target->slot = slot;
        a->add(std::move(target));
        a->add(std::move(obj.ex));
        b->add(std::move(a));
        // The slot and type are pushed for name lookup in the body and popped by count after it,
        // so nested with statements unwind in order.
        m_scope->withs.emplace_back(slot, obj.type);
        ++pushed;
    }
    b->add(statement(*n.kids.back()));
    m_scope->withs.resize(m_scope->withs.size() - pushed);
    return b;
}

// except on E1: C1 do s1; on C2 do s2; else s3 end: the first clause whose
// class the exception is (or inherits) runs; with no match and no else the
// exception goes on.
ExPtr Resolver::exceptHandler(const Node& handler)
{
    std::size_t clauses = 0;
    // The leading on clauses are counted; any statements after them form the else part.
    while (clauses < handler.kids.size() && handler.kids[clauses]->kind == NodeKind::ExceptOn)
        ++clauses;
    ExPtr otherwise;
    if (clauses < handler.kids.size()) {
        otherwise = make(Op::Block, handler);
        for (std::size_t i = clauses; i < handler.kids.size(); ++i)
            otherwise->add(statement(*handler.kids[i]));
    } else {
        // With no else, an unmatched exception is raised again.
        otherwise = make(Op::Raise, handler);
    }
    // The chain is built from the last clause back: on A then on B gives If(is A, A's body, If(is
    // B, B's body, else part)).
    for (std::size_t i = clauses; i-- > 0;) {
        checkShape(*handler.kids[i], 2, 2);
        otherwise = exceptOn(*handler.kids[i], std::move(otherwise));
    }
    return otherwise;
}

ExPtr Resolver::exceptOn(const Node& n, ExPtr otherwise)
{
    TypePtr t = resolveType(n.kids[0].get(), false);
    const TfsClassVariable* exception = m_lookup.findClass("Exception");
    if (!classOf(t) || !exception || !m_lookup.inherits(*classOf(t), *exception))
        fail("'" + n.kids[0]->text + "' is not an exception class", *n.kids[0]);
    auto test = make(Op::ExceptIs, n);
    test->ref = classOf(t);
    auto body = make(Op::Block, n);
    // The optional name gets a new slot holding the exception object; a local of the same name is
    // saved and put back after the clause body, so the binding exists only in that body.
    std::string key = n.text.empty() ? std::string() : toLower(n.text);
    std::optional<LocalSym> saved;
    if (!key.empty()) {
        std::int32_t slot = m_scope->newSlot(Variant());
        if (m_scope->locals.count(key))
            saved = m_scope->locals.at(key);
        m_scope->locals[key] = LocalSym{slot, t};
        auto assign = make(Op::Assign, n);
        auto target = make(Op::Local, n);
        target->slot = slot;
        assign->add(std::move(target));
        assign->add(make(Op::ExceptObject, n));
        body->add(std::move(assign));
    }
    body->add(statement(*n.kids[1]));
    if (saved)
        m_scope->locals[key] = *saved;
    else if (!key.empty())
        m_scope->locals.erase(key);
    auto s = make(Op::If, n);
    s->add(std::move(test));
    s->add(std::move(body));
    s->add(std::move(otherwise));
    return s;
}

ExPtr Resolver::exitStatement(const Node& n)
{
    if (n.kids.empty())
        return make(Op::Exit, n);
    // Exit with a value stores it in the function's result slot and then exits; a procedure cannot
    // take a value.
    Routine* cur = m_scope->routine;
    if (!cur->isFunction)
        fail("Exit with a value outside a function", n);
    auto b = make(Op::Block, n);
    auto a = make(Op::Assign, n);
    auto target = make(Op::Local, n);
    target->slot = cur->resultSlot;
    a->add(std::move(target));
    a->add(expr(*n.kids[0]).ex);
    b->add(std::move(a));
    b->add(make(Op::Exit, n));
    return b;
}

} // namespace qv::engine
