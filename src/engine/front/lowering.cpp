/*
 * Builds syntax-tree nodes and rewrites dialect constructs into the common tree. C-style and
 * counted loops become a For when the counter is provably stepped by one against a bound the body
 * leaves alone; otherwise they become a While with the step appended. Try/catch/finally maps onto
 * the TryExcept and TryFinally nodes. Value returns become assignments to Result. Whole-unit
 * passes give created-object variables a class type and turn uncalled routine names into
 * references. DeclaredNames adds a VarDecl to its owner once per case-insensitive name.
 */
#include "engine/front/lowering.h"

#include "engine/front/lexer.h"

#include <functional>
#include <map>

namespace qv::engine {

NodePtr nameNode(std::string name, SourcePos pos)
{
    auto n = makeNode(NodeKind::Name, pos);
    n->text = std::move(name);
    return n;
}

NodePtr typeRefNode(std::string name, SourcePos pos)
{
    auto n = makeNode(NodeKind::TypeRef, pos);
    n->text = std::move(name);
    return n;
}

NodePtr intNode(std::int64_t value, SourcePos pos)
{
    auto n = makeNode(NodeKind::Int, pos);
    n->ival = value;
    return n;
}

NodePtr binaryNode(std::string op, NodePtr left, NodePtr right)
{
    auto b = makeNode(NodeKind::Binary, left->pos);
    b->text = std::move(op);
    b->add(std::move(left));
    b->add(std::move(right));
    return b;
}

NodePtr assignNode(NodePtr target, NodePtr value)
{
    auto a = makeNode(NodeKind::Assign, target->pos);
    a->add(std::move(target));
    a->add(std::move(value));
    return a;
}

NodePtr compoundAssign(NodePtr target, std::string op, NodePtr value)
{
    // The target occurs twice in the result, as the assigned place and as the left operand, so
    // anything inside it, such as an index call, is present in both copies.
    NodePtr again = target->clone();
    return assignNode(std::move(target), binaryNode(std::move(op), std::move(again), std::move(value)));
}

NodePtr notNode(NodePtr operand)
{
    auto u = makeNode(NodeKind::Unary, operand->pos);
    u->text = "not";
    u->add(std::move(operand));
    return u;
}

NodePtr unwrapSingle(NodePtr block)
{
    if (block->kind == NodeKind::Block && block->kids.size() == 1) return std::move(block->kids[0]);
    return block;
}

NodePtr callNode(NodePtr callee)
{
    auto c = makeNode(NodeKind::Call, callee->pos);
    c->add(std::move(callee));
    return c;
}

NodePtr createNode(std::string className, SourcePos pos)
{
    // The class name is the Member's only child; any call around it is added by the caller.
    auto m = makeNode(NodeKind::Member, pos);
    m->text = "Create";
    m->add(nameNode(std::move(className), pos));
    return m;
}

namespace {

bool isNamed(const Node* n, std::string_view name)
{
    return n && n->kind == NodeKind::Name && equalsNoCase(n->text, name);
}

bool isLoop(const Node& n)
{
    return n.kind == NodeKind::While || n.kind == NodeKind::For || n.kind == NodeKind::Repeat;
}

// Whether anything in the tree may change the variable: an assignment to it,
// Inc or Dec of it, or a for loop counting it.
bool assigns(const Node& n, std::string_view name)
{
    // Only a bare name as target counts; assigning a field or element of it does not. For Inc and
    // Dec, kid 1 is the first argument and kid 0 the callee.
    if (n.kind == NodeKind::Assign && isNamed(n.kids[0].get(), name)) return true;
    if (n.kind == NodeKind::For && equalsNoCase(n.text, name)) return true;
    if (n.kind == NodeKind::Call && n.kids.size() > 1 && isNamed(n.kids[1].get(), name) && n.kids[0]->kind == NodeKind::Name &&
        (equalsNoCase(n.kids[0]->text, "inc") || equalsNoCase(n.kids[0]->text, "dec")))
        return true;
    for (const auto& k : n.kids)
        if (assigns(*k, name)) return true;
    return false;
}

// A bound the body cannot change: literals and names the body leaves alone, joined by arithmetic.
bool isStable(const Node& n, const Node& body)
{
    // Anything not listed, such as a call or a division, counts as changeable. For example, "n -
    // 1" is stable unless the body assigns n.
    switch (n.kind) {
    case NodeKind::Int:
    case NodeKind::Float: return true;
    case NodeKind::Name: return !assigns(body, n.text);
    case NodeKind::Unary: return n.text == "-" && isStable(*n.kids[0], body);
    case NodeKind::Binary:
        return (n.text == "+" || n.text == "-" || n.text == "*") && isStable(*n.kids[0], body) && isStable(*n.kids[1], body);
    default: return false;
    }
}

// "continue" in a lowered loop runs the step first.
void stepBeforeContinue(Node& n, const Node& step)
{
    for (auto& k : n.kids) {
        // Each continue becomes {step; continue}, so the increment still runs when an iteration is
        // cut short.
        if (k->kind == NodeKind::Continue) {
            auto b = makeNode(NodeKind::Block, k->pos);
            b->add(step.clone());
            b->add(std::move(k));
            k = std::move(b);
        } else if (!isLoop(*k)) {
            stepBeforeContinue(*k, step);
        }
    }
}

NodePtr whileLoop(NodePtr init, NodePtr cond, NodePtr step, NodePtr body, SourcePos pos)
{
    auto outer = makeNode(NodeKind::Block, pos);
    if (init) outer->add(std::move(init));
    auto loop = makeNode(NodeKind::While, pos);
    if (!cond) {
        // A missing condition, as in for(;;), becomes the constant true.
        cond = makeNode(NodeKind::Bool, pos);
        cond->ival = 1;
    }
    loop->add(std::move(cond));
    if (step) {
        auto inner = makeNode(NodeKind::Block, body->pos);
        stepBeforeContinue(*body, *step);
        inner->add(std::move(body));
        inner->add(std::move(step));
        body = std::move(inner);
    }
    loop->add(unwrapSingle(std::move(body)));
    outer->add(std::move(loop));
    return outer;
}

// counter := from; for counter := counter to last do body; then the counter
// is left one step past last when the loop ran (with a bound that can be
// evaluated again), as a loop testing its condition leaves it.
NodePtr forLoop(const std::string& counter, NodePtr init, NodePtr last, bool down, NodePtr body, bool fixCounter, SourcePos pos)
{
    auto outer = makeNode(NodeKind::Block, pos);
    outer->add(std::move(init));
    // The bound is cloned before it is moved into the For, because the fix-up after the loop needs
    // its own copies.
    NodePtr lastAgain = fixCounter ? last->clone() : nullptr;
    auto f = makeNode(NodeKind::For, pos);
    f->text = counter;
    // ival 1 marks a downward For.
    f->ival = down ? 1 : 0;
    f->add(nameNode(counter, pos));
    f->add(std::move(last));
    f->add(unwrapSingle(std::move(body)));
    outer->add(std::move(f));
    // For "for (i = 0; i < 10; i = i + 1)", last is 10 - 1, and after the For "if i <= 10 - 1 then
    // i := 10 - 1 + 1" leaves i at 10. If the loop never ran (i started at 20), i is left
    // unchanged.
    if (fixCounter) {
        auto fix = makeNode(NodeKind::If, pos);
        fix->add(binaryNode(down ? ">=" : "<=", nameNode(counter, pos), lastAgain->clone()));
        fix->add(assignNode(nameNode(counter, pos), binaryNode(down ? "-" : "+", std::move(lastAgain), intNode(1, pos))));
        outer->add(std::move(fix));
    }
    return outer;
}

// +1 or -1 when the step statement is "v := v + 1" or "v := v - 1", else 0.
int unitStep(const Node* step, const std::string& counter)
{
    // Only a literal 1 qualifies: "i := i + 2" or "i := i + k" gives 0, and the loop stays a
    // While.
    if (!step || step->kind != NodeKind::Assign || !isNamed(step->kids[0].get(), counter)) return 0;
    const Node& v = *step->kids[1];
    if (v.kind != NodeKind::Binary || !isNamed(v.kids[0].get(), counter) || v.kids[1]->kind != NodeKind::Int ||
        v.kids[1]->ival != 1)
        return 0;
    return v.text == "+" ? 1 : v.text == "-" ? -1 : 0;
}

}  // namespace

NodePtr lowerLoop(NodePtr init, NodePtr cond, NodePtr step, NodePtr body, SourcePos pos)
{
    // The shape must be: init assigns a plain name, and cond compares that same name, on its left,
    // against a bound.
    if (init && init->kind == NodeKind::Assign && init->kids[0]->kind == NodeKind::Name && cond &&
        cond->kind == NodeKind::Binary && isNamed(cond->kids[0].get(), init->kids[0]->text)) {
        const std::string counter = init->kids[0]->text;
        const std::string& op = cond->text;
        int dir = unitStep(step.get(), counter);
        bool up = dir == 1 && (op == "<" || op == "<=");
        bool down = dir == -1 && (op == ">" || op == ">=");
        NodePtr& bound = cond->kids[1];
        // A break would stop the counter inside the range, where the fix-up after the For would
        // overwrite it, so loops containing one stay While loops. A bound that is the counter
        // itself would move with it.
        if ((up || down) && !assigns(*body, counter) && !leavesBy(*body, NodeKind::Break) && !isNamed(bound.get(), counter) &&
            isStable(*bound, *body)) {
            NodePtr last = std::move(bound);
            // A strict comparison becomes an inclusive For bound: "i < n" gives n - 1, and "i > n"
            // gives n + 1.
            if (op == "<") last = binaryNode("-", std::move(last), intNode(1, pos));
            if (op == ">") last = binaryNode("+", std::move(last), intNode(1, pos));
            return forLoop(counter, std::move(init), std::move(last), down, std::move(body), true, pos);
        }
    }
    return whileLoop(std::move(init), std::move(cond), std::move(step), std::move(body), pos);
}

NodePtr lowerCountedLoop(NodePtr var, NodePtr from, NodePtr to, NodePtr step, NodePtr body, SourcePos pos)
{
    std::int64_t by = 1;
    // Only an integer literal or a negated one gives a known step; a literal 0 also ends up on the
    // runtime-tested path below.
    if (step && step->kind == NodeKind::Int) by = step->ival;
    else if (step && step->kind == NodeKind::Unary && step->text == "-" && step->kids[0]->kind == NodeKind::Int) by = -step->kids[0]->ival;
    else if (step) by = 0;  // known only while running
    const std::string counter = var->text;
    NodePtr init = assignNode(var->clone(), std::move(from));
    if ((by == 1 || by == -1) && !assigns(*body, counter)) {
        // The counter fix-up after the For is added only when the bound can be evaluated again
        // with the same result.
        bool fix = isStable(*to, *body) && !isNamed(to.get(), counter);
        return forLoop(counter, std::move(init), std::move(to), by < 0, std::move(body), fix, pos);
    }
    if (!step) step = intNode(1, pos);
    NodePtr cond;
    // "For i = 10 To 1 Step -2" takes this branch with by -2, giving the condition "i >= 1" and
    // the step "i := i + -2".
    if (by > 0) {
        cond = binaryNode("<=", var->clone(), std::move(to));
    } else if (by < 0) {
        cond = binaryNode(">=", var->clone(), std::move(to));
    } else {
        // (step >= 0) and (v <= to) or (step < 0) and (v >= to)
        NodePtr ascending = binaryNode("and", binaryNode(">=", step->clone(), intNode(0, pos)),
                                       binaryNode("<=", var->clone(), to->clone()));
        NodePtr descending = binaryNode("and", binaryNode("<", step->clone(), intNode(0, pos)),
                                        binaryNode(">=", var->clone(), std::move(to)));
        cond = binaryNode("or", std::move(ascending), std::move(descending));
    }
    // var is moved here, so every var->clone() above must run first.
    NodePtr next = compoundAssign(std::move(var), "+", std::move(step));
    return whileLoop(std::move(init), std::move(cond), std::move(next), std::move(body), pos);
}

bool leavesBy(const Node& n, NodeKind kind)
{
    // The node itself counts, and so does every non-loop statement beneath it; loops are not
    // entered because their break or continue is their own.
    if (n.kind == kind) return true;
    for (const auto& k : n.kids)
        if (!isLoop(*k) && leavesBy(*k, kind)) return true;
    return false;
}

NodePtr catchNode(const std::string& var, const std::string& type, NodePtr body, SourcePos pos)
{
    // With no variable the handler is the plain body, catching every exception unnamed.
    if (var.empty()) return body;
    auto on = makeNode(NodeKind::ExceptOn, pos);
    on->text = var;
    on->add(typeRefNode(type.empty() ? "Exception" : type, pos));
    on->add(std::move(body));
    auto handler = makeNode(NodeKind::Block, pos);
    handler->add(std::move(on));
    return handler;
}

NodePtr tryNode(NodePtr body, NodePtr handler, NodePtr last, SourcePos pos)
{
    if (handler) {
        auto t = makeNode(NodeKind::TryExcept, pos);
        t->add(std::move(body));
        t->add(std::move(handler));
        if (!last) return t;
        // With both a handler and a finally part, the TryExcept sits inside the TryFinally, so the
        // finally part runs after the handler too.
        body = makeNode(NodeKind::Block, pos);
        body->add(std::move(t));
    }
    auto t = makeNode(NodeKind::TryFinally, pos);
    t->add(std::move(body));
    t->add(std::move(last));
    return t;
}

bool returnsValue(const Node& body)
{
    // The search covers every node under the body, at any depth.
    if (body.kind == NodeKind::Exit && !body.kids.empty()) return true;
    for (const auto& k : body.kids)
        if (returnsValue(*k)) return true;
    return false;
}

namespace {

bool isValueReturn(const Node& n) { return n.kind == NodeKind::Exit && n.kids.size() == 1; }

bool endsInValueReturn(const Node& n)
{
    // An empty block does not end in a return.
    if (n.kind == NodeKind::Block) return !n.kids.empty() && endsInValueReturn(*n.kids.back());
    return isValueReturn(n);
}

NodePtr setResult(NodePtr exit)
{
    // The returned value moves into the assignment and the Exit node is discarded.
    return assignNode(nameNode("Result", exit->pos), std::move(exit->kids[0]));
}

// A branch of an if at the end of a path: its own ends are ends too.
void branchToResult(NodePtr& branch)
{
    if (isValueReturn(*branch)) branch = setResult(std::move(branch));
    else if (branch->kind == NodeKind::Block) returnsToResult(*branch);
    else if (branch->kind == NodeKind::If) {
        // Kid 0 is the condition; the rest are the then and else branches, each handled as a path
        // end.
        for (std::size_t i = 1; i < branch->kids.size(); ++i) branchToResult(branch->kids[i]);
    }
}

}  // namespace

void returnsToResult(Node& body)
{
    auto& kids = body.kids;
    for (std::size_t i = 0; i < kids.size(); ++i) {
        Node& s = *kids[i];
        bool last = i + 1 == kids.size();
        // Only an if without an else takes the remaining statements. For "if (c) {return 1;} x();
        // return 2;", {x(); return 2;} becomes the else, and the rewrite below turns both returns
        // into Result := 1 and Result := 2.
        if (!last && s.kind == NodeKind::If && s.kids.size() == 2 && endsInValueReturn(*s.kids[1])) {
            auto rest = makeNode(NodeKind::Block, kids[i + 1]->pos);
            for (std::size_t j = i + 1; j < kids.size(); ++j) rest->add(std::move(kids[j]));
            // Once the remaining statements move into the if, it is the last statement and the
            // loop ends after it.
            kids.resize(i + 1);
            s.add(std::move(rest));
            last = true;
        }
        // Returns not at the end of a path are left as Exit nodes.
        if (last) branchToResult(kids[i]);
    }
}

void inferObjectTypes(Node& unit)
{
    // The class each variable is created from; "" once anything else is assigned to it.
    std::map<std::string, std::string> created;
    // Names are keyed in lower case across the whole unit, not per scope, so same-named variables
    // in different routines share one entry.
    std::function<void(const Node&)> collect = [&](const Node& n) {
        if (n.kind == NodeKind::Assign && n.kids[0]->kind == NodeKind::Name) {
            const Node* v = n.kids[1].get();
            // A Call around the Member is looked through, so "new TStringList()" counts like "new
            // TStringList".
            if (v->kind == NodeKind::Call && v->kids.size() >= 1) v = v->kids[0].get();
            bool create = v->kind == NodeKind::Member && equalsNoCase(v->text, "Create") &&
                          v->kids[0]->kind == NodeKind::Name;
            std::string key = toLower(n.kids[0]->text);
            std::string cls = create ? v->kids[0]->text : "";
            auto [it, fresh] = created.emplace(key, cls);
            // Any later assignment of another class, or of a non-create value, clears the entry
            // for good: "sl = new TStringList; sl = null" leaves it empty. Class names compare
            // case-insensitively.
            if (!fresh && !equalsNoCase(it->second, cls)) it->second.clear();
        }
        for (const auto& k : n.kids) collect(*k);
    };
    collect(unit);
    std::function<void(Node&)> retype = [&](Node& n) {
        // Only a variable declared as plain Variant is retyped; explicitly typed declarations stay
        // as written.
        if (n.kind == NodeKind::VarDecl && n.kids.size() == 1 && n.kids[0]->kind == NodeKind::TypeRef &&
            n.kids[0]->text == "Variant") {
            auto it = created.find(toLower(n.text));
            if (it != created.end() && !it->second.empty()) n.kids[0]->text = it->second;
        }
        for (auto& k : n.kids) retype(*k);
    };
    retype(unit);
}

void routineNamesToReferences(Node& unit)
{
    std::set<std::string> routines, variables;
    std::function<void(const Node&)> collect = [&](const Node& n) {
        if (n.kind == NodeKind::Routine) routines.insert(toLower(n.text));
        if (n.kind == NodeKind::VarDecl || n.kind == NodeKind::Param || n.kind == NodeKind::ConstDecl)
            variables.insert(toLower(n.text));
        for (const auto& k : n.kids) collect(*k);
    };
    collect(unit);
    // A routine whose name is also used for a variable, parameter or constant anywhere in the unit
    // is left alone, since the name may mean that instead.
    for (const auto& v : variables) routines.erase(v);
    if (routines.empty()) return;
    std::function<void(Node&)> rewrite = [&](Node& n) {
        for (std::size_t i = 0; i < n.kids.size(); ++i) {
            Node& k = *n.kids[i];
            // The callee of a Call, and any child of an ExprStmt, is a call by name rather than a
            // value.
            bool callee = (n.kind == NodeKind::Call && i == 0) || n.kind == NodeKind::ExprStmt;
            // The node keeps its text and only changes kind. A converted node is not searched
            // further.
            if (k.kind == NodeKind::Name && !callee && routines.count(toLower(k.text))) k.kind = NodeKind::AddrOf;
            else rewrite(k);
        }
    };
    rewrite(unit);
}

void DeclaredNames::reserve(const std::string& name) { m_declared.insert(toLower(name)); }

void DeclaredNames::variable(const std::string& name, NodePtr type, SourcePos pos)
{
    // A repeated name, case-insensitively, including one reserved as a parameter, is ignored and
    // its type is discarded; the first declaration stands.
    if (!m_declared.insert(toLower(name)).second) return;
    auto v = makeNode(NodeKind::VarDecl, pos);
    v->text = name;
    v->add(std::move(type));
    // The declaration is appended after the owner's existing children.
    m_owner->add(std::move(v));
}

}  // namespace qv::engine
