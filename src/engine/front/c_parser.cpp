/*
 * Parses JScript or C++Script source, chosen by CFlavor, into the shared syntax tree. parseUnit
 * drives the top level: includes become Uses nodes, functions are added to the current scope's
 * owner, and loose statements gather into a main block. JScript units then get object-type
 * inference and text-joining +. m_scope names the DeclaredNames that variable declarations go to,
 * and is swapped while a function body is read. C constructs with no direct tree form are
 * rewritten: for through lowerLoop, do-while as a repeat of the negated condition, switch as a
 * Case node, and ++ or += as compound assignments.
 */
#include "engine/front/c_parser.h"

#include "engine/front/lexer.h"
#include "engine/front/refusals.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qv::engine {

namespace {

// These are words both flavors reserve; isKeyword adds each flavor's own on top.
constexpr std::array<std::string_view, 18> kSharedKeywords = {
    "if",       "else",   "while", "do",    "for",     "switch", "case", "default", "break",
    "continue", "return", "try",   "catch", "finally", "throw",  "new",  "delete",  "const"};
// These are JScript-only; C++Script reserves just "void" beyond the shared list.
constexpr std::array<std::string_view, 4> kJScriptKeywords = {"function", "var", "let", "import"};

// C operators by precedence, loosest first, as the tree names them.
const OperatorLevel kLevels[] = {
    {{{"||", "or"}}},
    {{{"&&", "and"}}},
    {{{"|", "or"}}},
    {{{"^", "xor"}}},
    {{{"&", "and"}}},
    {{{"==", "="}, {"===", "="}, {"!=", "<>"}, {"!==", "<>"}}},
    {{{"<", "<"}, {">", ">"}, {"<=", "<="}, {">=", ">="}}},
    {{{"<<", "shl"}, {">>", "shr"}}},
    {{{"+", "+"}, {"-", "-"}}},
    {{{"*", "*"}, {"/", "/"}, {"%", "mod"}}},
};

// "x op= v" and the tree's operator.
constexpr std::pair<std::string_view, std::string_view> kCompound[] = {
    {"+=", "+"},   {"-=", "-"},  {"*=", "*"},   {"/=", "/"},    {"%=", "mod"},
    {"&=", "and"}, {"|=", "or"}, {"^=", "xor"}, {"<<=", "shl"}, {">>=", "shr"}};

// C++Script's own type words for the engine's types; other names are kept.
std::string cppTypeName(const Token& t)
{
    // Lookup uses t.lower, but an unmatched name is returned as written (t.text), so "TStringList"
    // keeps its case.
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"int", "Integer"},   {"long", "Integer"}, {"short", "Integer"}, {"byte", "Integer"}, {"float", "Double"},
        {"double", "Double"}, {"bool", "Boolean"}, {"string", "String"}, {"char", "String"},  {"variant", "Variant"}};
    for (const auto& [word, type] : kTypes)
        if (t.lower == word)
            return std::string(type);
    return t.text;
}

// JScript's + joins when either side is text ("12" + 3 is "123"); Pascal's
// converts the text to a number. The tree names JScript's "join+".
void plusJoinsTexts(Node& n)
{
    // Children are visited first, so every Binary "+" in the subtree is renamed, nested ones
    // included.
    for (auto& k : n.kids)
        plusJoinsTexts(*k);
    if (n.kind == NodeKind::Binary && n.text == "+")
        n.text = "join+";
}

// True when the arm's last statement leaves it. Return appears as Exit and throw as Raise. An
// empty body gives false, so a bare label runs on into the next arm's statements.
bool endsArm(const std::vector<NodePtr>& body)
{
    if (body.empty())
        return false;
    NodeKind k = body.back()->kind;
    return k == NodeKind::Break || k == NodeKind::Exit || k == NodeKind::Raise || k == NodeKind::Continue;
}

} // namespace

CParser::CParser(std::string_view source, std::int32_t firstLine, CFlavor flavor)
    : ParserBase(m_lexer)
    , m_lexer(source, firstLine)
    , m_flavor(flavor)
{
    // This primes m_tok with the first token so every parse method can inspect it at once.
    shift();
}

bool CParser::isKeyword(std::string_view lower) const
{
    if (std::find(kSharedKeywords.begin(), kSharedKeywords.end(), lower) != kSharedKeywords.end())
        return true;
    if (m_flavor == CFlavor::JScript)
        return std::find(kJScriptKeywords.begin(), kJScriptKeywords.end(), lower) != kJScriptKeywords.end();
    // In C++Script "function", "var" and "let" are not keywords, so they can name types or
    // variables.
    return lower == "void";
}

// unit -> {include | function | statement}; the statements are the main block.
NodePtr CParser::parseUnit()
{
    auto unit = make(NodeKind::Unit);
    // Top-level declarations are recorded in the unit through globals.
    DeclaredNames globals(*unit);
    m_scope = &globals;
    auto main = make(NodeKind::Block);
    while (m_tok.kind != TokKind::End) {
        if (m_tok.is("#") || (m_flavor == CFlavor::JScript && m_tok.isWord("import")))
            parseInclude(*unit);
        else
            main->add(parseStatement());
    }
    // An empty main block is left out, so a unit holding only functions has no Block child.
    if (!main->kids.empty())
        unit->add(std::move(main));
    // This runs only after every function has been added to the unit.
    routineNamesToReferences(*unit);
    if (m_flavor == CFlavor::JScript) {
        inferObjectTypes(*unit);
        plusJoinsTexts(*unit);
    }
    return unit;
}

// include -> '#' 'include' string | 'import' string [';']
void CParser::parseInclude(Node& unit)
{
    // '#' must be followed by "include"; otherwise the current token is "import" and is simply
    // skipped.
    if (accept("#"))
        expectWord("include");
    else
        shift();
    auto u = make(NodeKind::Uses);
    if (m_tok.kind != TokKind::Str)
        fail("a unit name");
    u->text = m_tok.text;
    shift();
    // The trailing ';' is optional.
    accept(";");
    unit.add(std::move(u));
}

// JScript: 'var' | 'let' | 'const'.  C++Script: ['const'] type ident, or 'void' ident.
bool CParser::atDeclaration() const
{
    if (m_flavor == CFlavor::JScript)
        return m_tok.isWord("var") || m_tok.isWord("let") || m_tok.isWord("const");
    if (m_tok.isWord("const") || m_tok.isWord("void"))
        return true;
    // C++Script has no declaration keyword. Two identifiers in a row, neither a keyword ("int x",
    // "TStringList l"), mark one. "x = 1" fails because '=' follows.
    if (m_tok.kind != TokKind::Ident || isKeyword(m_tok.lower))
        return false;
    Token next = m_lexer.peekToken();
    return next.kind == TokKind::Ident && !isKeyword(next.lower);
}

// JScript: 'function'.  C++Script: ('void' | type) ident '('.
bool CParser::atFunction() const
{
    if (m_flavor == CFlavor::JScript)
        return m_tok.isWord("function");
    // A leading "const" rules out a function. The copied lexer sits after m_tok, so its first
    // next() is the name and its second must be '(': "int f(" is a function, "int x;" is not.
    if (m_tok.isWord("const") || !atDeclaration())
        return false;
    CLexer ahead(m_lexer);
    return ahead.next().kind == TokKind::Ident && ahead.next().is("(");
}

// JScript: 'function' ident '(' params ')' block
// C++Script: ('void' | type) ident '(' params ')' block
NodePtr CParser::parseFunction(bool typedResult)
{
    DepthGuard guard(*this);
    auto r = make(NodeKind::Routine);
    NodePtr resultType;
    if (!typedResult)
        expectWord("function");
    else if (!acceptWord("void"))
        resultType = parseTypeName();
    r->text = expectIdent("a function name");
    expect("(");
    if (!m_tok.is(")"))
        parseParams(*r);
    expect(")");
    // ival 1 marks a value-returning routine. The result type is added after the params, so params
    // come first among the kids.
    if (resultType) {
        r->ival = 1;
        r->add(std::move(resultType));
    }
    DeclaredNames locals(*r);
    // Parameter names are registered in the body's scope before the body is read.
    for (const auto& k : r->kids)
        if (k->kind == NodeKind::Param)
            locals.reserve(k->text);
    // The enclosing scope is saved so it is restored after the body, including for functions
    // nested in functions.
    DeclaredNames* outer = m_scope;
    m_scope = &locals;
    NodePtr body = parseBlock();
    m_scope = outer;
    // JScript declares no result type, so returnsValue decides from the body whether any return
    // carries a value.
    if (!typedResult)
        r->ival = returnsValue(*body) ? 1 : 0;
    // Returns are rewritten to set the result. A declared "result" variable (any case) is dropped
    // because it would shadow the result itself.
    if (r->ival) {
        returnsToResult(*body);
        // A variable named "result" in a function is its result.
        std::erase_if(r->kids,
                      [](const NodePtr& k) { return k->kind == NodeKind::VarDecl && equalsNoCase(k->text, "result"); });
    }
    r->add(std::move(body));
    return r;
}

// JScript:   param -> ident ['=' expr]
// C++Script: param -> ['const'] type ['&'] ident ['=' expr]
void CParser::parseParams(Node& routine)
{
    do {
        auto p = make(NodeKind::Param);
        NodePtr type;
        if (m_flavor == CFlavor::CppScript) {
            // "const" gives Const mode, but a following '&' overwrites it with Var, so "const T&
            // x" ends up Var.
            if (acceptWord("const"))
                p->ival = static_cast<std::int64_t>(ParamMode::Const);
            type = parseTypeName();
            if (accept("&"))
                p->ival = static_cast<std::int64_t>(ParamMode::Var);
        }
        // The parameter's position is that of its name, not its type.
        p->pos = m_tok.pos;
        p->text = expectIdent("a parameter name");
        if (type)
            p->add(std::move(type));
        if (accept("="))
            p->add(parseExpr());
        routine.add(std::move(p));
    } while (accept(","));
}

NodePtr CParser::parseTypeName()
{
    auto t = make(NodeKind::TypeRef);
    // Since "void" is a C++Script keyword it is rejected here; parseFunction takes it before
    // calling this.
    if (m_tok.kind != TokKind::Ident || isKeyword(m_tok.lower))
        fail("a type name");
    t->text = cppTypeName(m_tok);
    shift();
    return t;
}

// JScript:   ('var'|'let'|'const') ident ['=' expr] {',' ...}
// C++Script: ['const'] type ident ['[' [expr] ']'] ['=' expr] {',' ...}
// The declarations go to the scope; the initial values come back as assignments.
NodePtr CParser::parseVariables()
{
    auto assigns = make(NodeKind::Block);
    NodePtr type;
    if (m_flavor == CFlavor::JScript) {
        // This skips var/let/const. Every JScript variable is declared Variant.
        shift();
    } else {
        // "const" is accepted and has no further effect on the declaration.
        acceptWord("const");
        type = parseTypeName();
    }
    do {
        SourcePos pos = m_tok.pos;
        std::string name = expectIdent("a variable name");
        // Each name gets its own clone, because "int a, b" shares one parsed type.
        NodePtr varType = type ? type->clone() : typeRefNode("Variant", pos);
        if (type && accept("[")) {
            // int a[10]: indexes 0 to 9; int a[]: sized later with SetLength
            auto array = makeNode(NodeKind::ArrayType, pos);
            array->add(std::move(varType));
            // "int a[10]" becomes ArrayType(Integer, 0, 10 - 1), indexes 0 to 9. The upper bound
            // stays a "-" node rather than being folded.
            if (!m_tok.is("]")) {
                array->add(intNode(0, pos));
                array->add(binaryNode("-", parseExpr(), intNode(1, pos)));
            }
            expect("]");
            varType = std::move(array);
        }
        // The declaration goes only to the scope. The returned block holds just the initialisers,
        // as assignments in source order.
        m_scope->variable(name, std::move(varType), pos);
        if (accept("="))
            assigns->add(assignNode(nameNode(name, pos), parseExpr()));
    } while (accept(","));
    return assigns;
}

NodePtr CParser::parseStatement()
{
    DepthGuard guard(*this);
    if (m_tok.is("{"))
        return parseBlock();
    if (m_tok.kind == TokKind::Ident) {
        const std::string& w = m_tok.lower;
        if (w == "if")
            return parseIf();
        if (w == "while")
            return parseWhile();
        if (w == "do")
            return parseDoWhile();
        if (w == "for")
            return parseFor();
        if (w == "switch")
            return parseSwitch();
        if (w == "try")
            return parseTry();
        if (w == "return")
            return parseReturn();
        if (w == "throw")
            return parseThrow();
        if (w == "class")
            throw SyntaxError(refusal::ClassDeclaration, m_tok.pos);
        if (w == "break" || w == "continue") {
            auto s = make(w == "break" ? NodeKind::Break : NodeKind::Continue);
            shift();
            expect(";");
            return s;
        }
        if (atFunction()) {
            // The function goes to the scope's owner, the unit or the enclosing routine. A Nop
            // takes its place in the statement list.
            m_scope->owner().add(parseFunction(m_flavor == CFlavor::CppScript));
            return make(NodeKind::Nop);
        }
    }
    if (accept(";"))
        return make(NodeKind::Nop);
    NodePtr s = atDeclaration() ? parseVariables() : parseSimpleStatement();
    // The ';' may be left off before '}' or at end of input.
    if (!m_tok.is("}") && m_tok.kind != TokKind::End)
        expect(";");
    return s;
}

// block -> '{' {statement} '}'
NodePtr CParser::parseBlock()
{
    auto b = make(NodeKind::Block);
    expect("{");
    while (!m_tok.is("}")) {
        if (m_tok.kind == TokKind::End)
            fail("'}'");
        b->add(parseStatement());
    }
    shift();
    return b;
}

// simple -> ('++'|'--') expr | expr ['=' expr | op'=' expr | '++' | '--'] | 'delete' expr
//           | 'Delete' '(' expr ',' expr ',' expr ')'   (the string routine)
NodePtr CParser::parseSimpleStatement()
{
    SourcePos pos = m_tok.pos;
    if (m_tok.is("++") || m_tok.is("--")) {
        // Only the '+' or '-' is kept: "++i" becomes i += 1 through compoundAssign.
        std::string op = m_tok.text.substr(0, 1);
        shift();
        return compoundAssign(parseUnary(), op, intNode(1, pos));
    }
    if (acceptWord("delete")) {
        auto s = makeNode(NodeKind::ExprStmt, pos);
        if (accept("(")) {
            // Delete(s, index, count) removes characters; "delete (obj)" frees obj.
            auto call = makeNode(NodeKind::Call, pos);
            call->add(nameNode("Delete", pos));
            parseArgs(*call, ")");
            // kids[0] is the "Delete" name. Any argument count other than one keeps the call;
            // exactly one argument, "delete (obj)", becomes obj.Free.
            if (call->kids.size() != 2) {
                s->add(std::move(call));
                return s;
            }
            NodePtr object = std::move(call->kids[1]);
            auto free = makeNode(NodeKind::Member, pos);
            free->text = "Free";
            free->add(std::move(object));
            s->add(std::move(free));
            return s;
        }
        auto free = make(NodeKind::Member);
        free->text = "Free";
        free->add(parseExpr());
        s->add(std::move(free));
        return s;
    }
    // This lets parseUnary accept a trailing ++ or -- on the first operand only, so "a++" reaches
    // the check below.
    m_stepAllowed = true; // "a++;": the statement's own step
    NodePtr target = parseExpr();
    // A plain '=' is tested before the compound forms. Each operator is a single token, so the
    // kCompound order does not matter.
    if (accept("="))
        return assignNode(std::move(target), parseExpr());
    if (m_tok.is("++") || m_tok.is("--")) {
        std::string op = m_tok.text.substr(0, 1);
        shift();
        return compoundAssign(std::move(target), op, intNode(1, pos));
    }
    for (const auto& [token, op] : kCompound) {
        if (accept(token))
            return compoundAssign(std::move(target), std::string(op), parseExpr());
    }
    auto s = makeNode(NodeKind::ExprStmt, pos);
    s->add(std::move(target));
    return s;
}

// "x = a++;", "f(++i)" and the like: a step inside an expression is refused
// with what to write instead.
void CParser::refuseInnerStep() const
{
    // A prefix or postfix step is refused unless parseUnary allowed it for the statement's first
    // operand.
    if (m_tok.is("++") || m_tok.is("--"))
        throw SyntaxError("'" + m_tok.text + "' inside an expression is not supported: make it a statement of its own ("
                              + "'i" + m_tok.text + ";') before or after the one that uses the value",
                          m_tok.pos);
}

// if -> 'if' '(' expr ')' statement ['else' statement]
NodePtr CParser::parseIf()
{
    auto n = make(NodeKind::If);
    shift();
    expect("(");
    n->add(parseExpr());
    expect(")");
    n->add(unwrapSingle(parseStatement()));
    if (acceptWord("else"))
        n->add(unwrapSingle(parseStatement()));
    return n;
}

// while -> 'while' '(' expr ')' statement
NodePtr CParser::parseWhile()
{
    auto n = make(NodeKind::While);
    shift();
    expect("(");
    n->add(parseExpr());
    expect(")");
    n->add(unwrapSingle(parseStatement()));
    return n;
}

// do -> 'do' statement 'while' '(' expr ')' ';'   (a repeat until the condition fails)
NodePtr CParser::parseDoWhile()
{
    // Repeat loops until its condition holds, so the condition is negated: "do {…} while (i < 3)"
    // repeats until not (i < 3).
    auto n = make(NodeKind::Repeat);
    shift();
    auto body = make(NodeKind::Block);
    body->add(parseStatement());
    expectWord("while");
    expect("(");
    // The condition is added before the body, the child order Repeat uses here.
    n->add(notNode(parseExpr()));
    expect(")");
    expect(";");
    n->add(std::move(body));
    return n;
}

// for -> 'for' '(' [declaration | simple] ';' [expr] ';' [simple] ')' statement
NodePtr CParser::parseFor()
{
    SourcePos pos = m_tok.pos;
    shift();
    expect("(");
    NodePtr init, cond, step;
    if (!m_tok.is(";"))
        init = unwrapSingle(atDeclaration() ? parseVariables() : parseSimpleStatement());
    expect(";");
    if (!m_tok.is(";"))
        cond = parseExpr();
    expect(";");
    if (!m_tok.is(")"))
        step = parseSimpleStatement();
    expect(")");
    NodePtr body = parseStatement();
    // lowerLoop builds the loop from the pieces; any of init, cond and step may be null.
    return lowerLoop(std::move(init), std::move(cond), std::move(step), std::move(body), pos);
}

// switch -> 'switch' '(' expr ')' '{' {('case' expr | 'default') ':' {statement}} '}'
// An arm that does not end in break, return, throw or continue runs on into the next.
NodePtr CParser::parseSwitch()
{
    auto n = make(NodeKind::Case);
    shift();
    expect("(");
    n->add(parseExpr());
    expect(")");
    expect("{");
    struct Arm {
        std::vector<NodePtr> labels; // none: the default arm
        std::vector<NodePtr> body;
        SourcePos pos;
    };
    std::vector<Arm> arms;
    while (!accept("}")) {
        SourcePos pos = m_tok.pos;
        if (acceptWord("case")) {
            NodePtr label = parseExpr();
            expect(":");
            // "case 1: case 2:" makes one arm with two labels. A label joins the previous arm only
            // while that arm is labelled and still has no statements, so default is never shared.
            bool sharesArm = !arms.empty() && arms.back().body.empty() && !arms.back().labels.empty();
            if (!sharesArm)
                arms.push_back(Arm{{}, {}, pos});
            arms.back().labels.push_back(std::move(label));
        } else if (acceptWord("default")) {
            expect(":");
            arms.push_back(Arm{{}, {}, pos});
        } else {
            // Statements before the first case or default are refused.
            if (arms.empty())
                fail("'case'");
            arms.back().body.push_back(parseStatement());
        }
    }
    bool breaksInside = false;
    for (std::size_t i = 0; i < arms.size(); ++i) {
        auto stmts = makeNode(arms[i].labels.empty() ? NodeKind::CaseElse : NodeKind::Block, arms[i].pos);
        // Fall-through is flattened. Each arm gets its own body, then copies of following bodies
        // up to the first that endsArm accepts. "case 1: a(); case 2: b(); break;" gives arm 1
        // {a(); b(); break} and arm 2 {b(); break}. Clones are used because later arms still need
        // their own statements.
        for (std::size_t j = i; j < arms.size(); ++j) {
            for (const auto& s : arms[j].body)
                stmts->add(s->clone());
            if (endsArm(arms[j].body))
                break;
        }
        // A trailing break is dropped because the Case arm ends there anyway.
        if (!stmts->kids.empty() && stmts->kids.back()->kind == NodeKind::Break)
            stmts->kids.pop_back();
        // Any break still left after that sits mid-arm and must leave the whole switch.
        breaksInside = breaksInside || leavesBy(*stmts, NodeKind::Break);
        if (arms[i].labels.empty()) {
            n->add(std::move(stmts));
            continue;
        }
        auto arm = makeNode(NodeKind::CaseArm, arms[i].pos);
        for (auto& label : arms[i].labels)
            arm->add(std::move(label));
        arm->add(std::move(stmts));
        n->add(std::move(arm));
    }
    // The else arm comes last in the tree.
    std::stable_partition(n->kids.begin() + 1, n->kids.end(),
                          [](const NodePtr& k) { return k->kind == NodeKind::CaseArm; });
    if (!breaksInside)
        return n;
    // A break in the middle of an arm leaves the switch: run it as a loop of one round.
    if (leavesBy(*n, NodeKind::Continue))
        throw SyntaxError("A switch with 'break' inside an arm cannot also 'continue'", n->pos);
    auto once = makeNode(NodeKind::Repeat, n->pos);
    // A true condition ends the Repeat after its first round, so break jumps out of the switch and
    // nothing is repeated.
    auto always = makeNode(NodeKind::Bool, n->pos);
    always->ival = 1;
    once->add(std::move(always));
    auto body = makeNode(NodeKind::Block, n->pos);
    body->add(std::move(n));
    once->add(std::move(body));
    return once;
}

// try -> 'try' block ['catch' ['(' (ident | type ['&'] ident | '...') ')'] block] ['finally' block]
NodePtr CParser::parseTry()
{
    SourcePos pos = m_tok.pos;
    shift();
    NodePtr body = parseBlock();
    NodePtr handler, last;
    if (m_tok.isWord("catch")) {
        SourcePos at = m_tok.pos;
        shift();
        std::string type, var;
        if (accept("(")) {
            // "catch (...)" is three '.' tokens. It leaves type and var empty, which catches
            // anything.
            if (accept(".")) {
                expect(".");
                expect(".");
            } else {
                var = expectIdent("an exception variable");
                // An identifier or '&' after the first name shows that name was the type: "catch
                // (Exception& e)" gives type Exception and var e.
                if (m_tok.kind == TokKind::Ident || m_tok.is("&")) {
                    accept("&");
                    type = var;
                    var = expectIdent("an exception variable");
                }
            }
            expect(")");
        }
        handler = catchNode(var, type, parseBlock(), at);
    }
    if (acceptWord("finally"))
        last = parseBlock();
    // A bare "try" block needs at least one of catch or finally.
    if (!handler && !last)
        fail("'catch' or 'finally'");
    return tryNode(std::move(body), std::move(handler), std::move(last), pos);
}

// return -> 'return' [expr] ';'
NodePtr CParser::parseReturn()
{
    auto n = make(NodeKind::Exit);
    shift();
    if (!m_tok.is(";"))
        n->add(parseExpr());
    expect(";");
    return n;
}

// throw -> 'throw' [expr] ';'   (without a value: raise the handled exception again)
NodePtr CParser::parseThrow()
{
    auto n = make(NodeKind::Raise);
    shift();
    if (!m_tok.is(";"))
        n->add(parseExpr());
    expect(";");
    return n;
}

NodePtr CParser::parseExpr()
{
    DepthGuard guard(*this);
    NodePtr e = parseBinary(kLevels);
    // The conditional operator is refused explicitly; otherwise the '?' would only surface later
    // as an unexpected token.
    if (m_tok.is("?"))
        throw SyntaxError(refusal::ConditionalOperator, m_tok.pos);
    return e;
}

// unary -> ('!'|'~'|'-'|'+') unary | '&' ident | 'new' ident ['(' args ')'] | primary
NodePtr CParser::parseUnary()
{
    DepthGuard guard(*this);
    // Only the first operand of a statement may carry its step ("a++;").
    const bool stepAllowed = std::exchange(m_stepAllowed, false);
    // A prefix step is always refused here; statement-level "++x" is taken in parseSimpleStatement
    // before this is reached.
    refuseInnerStep();
    NodePtr operand = parseOperand();
    if (!stepAllowed)
        refuseInnerStep();
    return operand;
}

NodePtr CParser::parseOperand()
{
    // Both "!" and "~" map to "not".
    if (m_tok.is("!") || m_tok.is("~"))
        return parsePrefix("not");
    if (m_tok.is("-") || m_tok.is("+"))
        return parsePrefix(m_tok.text);
    // In JScript '&' is not taken here and falls through to parsePrimary.
    if (m_flavor == CFlavor::CppScript && m_tok.is("&")) {
        auto a = make(NodeKind::AddrOf);
        shift();
        a->text = expectIdent("a function name");
        return a;
    }
    if (m_tok.isWord("new"))
        return parseNew(); // new TStringList(...) is TStringList.Create(...)
    return parsePrimary();
}

} // namespace qv::engine
