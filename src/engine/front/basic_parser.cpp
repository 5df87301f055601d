/*
 * Parses BasicScript into the engine's shared node tree through ParserBase. parseUnit reads
 * top-level Imports, Option, Const, routines and statements, and the statement parsers turn Basic
 * forms into shared node kinds: For into a counted loop, Do into While or Repeat, Exit and
 * Continue into Exit, Break or Continue. Declarations go into the DeclaredNames scope that m_scope
 * points at, which is swapped for each routine and restored afterwards. Expressions climb two
 * operator tables with Not between them. Once the whole unit is read, calls on declared variables
 * become indexes.
 */
#include "engine/front/basic_parser.h"

#include "engine/front/lexer.h"
#include "engine/front/refusals.h"

#include <algorithm>
#include <functional>

namespace qv::engine {

namespace {

// Words that isKeyword finds by a linear search; parseTypeName refuses them as type names, and
// parseFor does not take them as the name after Next.
constexpr std::string_view kKeywords[] = {
    "addressof", "and",      "andalso",  "as",       "byref",   "byval",  "call",    "case",   "catch",
    "const",     "continue", "dim",      "do",       "each",    "else",   "elseif",  "end",    "exit",
    "finally",   "for",      "function", "if",       "imports", "is",     "isnot",   "loop",   "mod",
    "new",       "next",     "not",      "optional", "or",      "orelse", "private", "public", "return",
    "select",    "set",      "step",     "sub",      "then",    "throw",  "to",      "try",    "until",
    "wend",      "while",    "with",     "xor",      "static",  "option"};

// Operators below "Not", loosest first.
const OperatorLevel kLooseLevels[] = {
    {{{"or", "or"}, {"orelse", "or"}, {"xor", "xor"}}},
    {{{"and", "and"}, {"andalso", "and"}}},
};
// Operators above "Not".
const OperatorLevel kTightLevels[] = {
    {{{"=", "="}, {"<>", "<>"}, {"<", "<"}, {">", ">"}, {"<=", "<="}, {">=", ">="}, {"is", "="}, {"isnot", "<>"}}},
    {{{"<<", "shl"}, {">>", "shr"}}},
    {{{"&", "&"}}},
    {{{"+", "+"}, {"-", "-"}}},
    {{{"mod", "mod"}}},
    {{{"\\", "div"}}},
    {{{"*", "*"}, {"/", "/"}}},
};

// The compound assignment tokens, tried in this order by parseAssignOrCall, each with the binary
// operator it applies.
constexpr std::pair<std::string_view, std::string_view> kCompound[] = {
    {"+=", "+"}, {"-=", "-"}, {"*=", "*"}, {"/=", "/"}, {"&=", "&"}};

// BasicScript's type words for the engine's types; other names are kept.
std::string basicTypeName(const Token& t)
{
    // Several Basic widths map to one engine type: Long, Short and Byte all become Integer. A
    // match is made on the lowercased token, and an unmatched name keeps its original spelling.
    static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
        {"integer", "Integer"}, {"long", "Integer"},   {"short", "Integer"},   {"byte", "Integer"},
        {"single", "Double"},   {"double", "Double"},  {"decimal", "Double"},  {"boolean", "Boolean"},
        {"string", "String"},   {"object", "Variant"}, {"variant", "Variant"}, {"date", "TDateTime"}};
    for (const auto& [word, type] : kTypes)
        if (t.lower == word)
            return std::string(type);
    return t.text;
}

// "a(i)" of a declared variable is an index, as Basic writes both with parentheses.
void variableCallsToIndexes(Node& unit)
{
    // Names are collected from the whole unit without regard to case, so a parameter of one
    // routine also turns a call with the same name elsewhere into an index.
    std::set<std::string> variables;
    std::function<void(const Node&)> collect = [&](const Node& n) {
        if (n.kind == NodeKind::VarDecl || n.kind == NodeKind::Param)
            variables.insert(toLower(n.text));
        for (const auto& k : n.kids)
            collect(*k);
    };
    collect(unit);
    std::function<void(Node&)> rewrite = [&](Node& n) {
        for (auto& k : n.kids)
            rewrite(*k);
        // Only calls with at least one argument whose callee is a bare name are rewritten.
        // Children are rewritten first, so calls nested inside arguments are changed too.
        if (n.kind == NodeKind::Call && n.kids.size() > 1 && n.kids[0]->kind == NodeKind::Name
            && variables.count(toLower(n.kids[0]->text)))
            n.kind = NodeKind::Index;
    };
    rewrite(unit);
}

} // namespace

BasicParser::BasicParser(std::string_view source, std::int32_t firstLine)
    : ParserBase(m_lexer)
    , m_lexer(source, firstLine)
{
    // Loads the first token into m_tok, which every parse method reads before anything else.
    shift();
}

bool BasicParser::isKeyword(std::string_view lower) const
{
    return std::find(std::begin(kKeywords), std::end(kKeywords), lower) != std::end(kKeywords);
}

// unit -> {imports | ['Public'|'Private'] (sub | function | dim) | const | statement}
NodePtr BasicParser::parseUnit()
{
    auto unit = make(NodeKind::Unit);
    DeclaredNames globals(*unit);
    m_scope = &globals;
    auto main = make(NodeKind::Block);
    for (;;) {
        // Empty statements, meaning blank lines and lone colons, are skipped before each top-level
        // statement.
        while (accept("\n") || accept(":")) { }
        if (m_tok.kind == TokKind::End)
            break;
        if (m_tok.isWord("imports")) {
            parseImports(*unit);
        } else if (m_tok.isWord("option")) {
            // The words of an Option line are read up to its end and dropped.
            while (!atStatementEnd())
                shift(); // Option Explicit and the like: always so here
        } else if (m_tok.isWord("const")) {
            parseConst(*unit);
        } else {
            // A Public or Private word that is not followed by Sub or Function declares variables,
            // so parseDim is entered without a Dim word to skip.
            bool visibility = acceptWord("public") || acceptWord("private");
            if (m_tok.isWord("class"))
                throw SyntaxError(refusal::ClassDeclaration, m_tok.pos);
            if (m_tok.isWord("sub") || m_tok.isWord("function"))
                unit->add(parseRoutine());
            else if (visibility)
                main->add(parseDim());
            else
                main->add(parseStatement());
        }
        endStatement();
    }
    // The top-level statements form a single block, added after the routines and constants only
    // when it has statements.
    if (!main->kids.empty())
        unit->add(std::move(main));
    // This runs after parsing because collect walks the whole finished unit, so a variable
    // declared below its first use still counts.
    variableCallsToIndexes(*unit);
    return unit;
}

// imports -> 'Imports' string
void BasicParser::parseImports(Node& unit)
{
    shift();
    auto u = make(NodeKind::Uses);
    if (m_tok.kind != TokKind::Str)
        fail("a unit name");
    u->text = m_tok.text;
    shift();
    unit.add(std::move(u));
}

// routine -> ('Sub'|'Function') ident ['(' params ')'] ['As' type] statements 'End' ('Sub'|'Function')
NodePtr BasicParser::parseRoutine()
{
    auto r = make(NodeKind::Routine);
    bool function = m_tok.isWord("function");
    shift();
    r->text = expectIdent("a routine name");
    // ival 1 marks a Function and 0 a Sub.
    r->ival = function ? 1 : 0;
    if (accept("(")) {
        if (!m_tok.is(")"))
            parseParams(*r);
        expect(")");
    }
    // Only a Function reads an As type; it is added as a child after the parameters.
    if (function && acceptWord("as"))
        r->add(parseTypeName());
    // The parameters and, for a function, "result" are entered in the routine's scope before the
    // body is parsed.
    DeclaredNames locals(*r);
    for (const auto& k : r->kids)
        if (k->kind == NodeKind::Param)
            locals.reserve(k->text);
    if (function)
        locals.reserve("result");
    DeclaredNames* outer = m_scope;
    // While the body is parsed, Dim statements declare into locals; the outer scope is put back
    // after End.
    m_scope = &locals;
    auto body = make(NodeKind::Block);
    parseStatements(*body, {"end"});
    expectEnd(function ? "function" : "sub");
    if (function)
        returnsToResult(*body);
    m_scope = outer;
    r->add(std::move(body));
    return r;
}

// param -> ['Optional'] ['ByVal'|'ByRef'] ident ['As' type] ['=' expr]
void BasicParser::parseParams(Node& routine)
{
    do {
        acceptWord("optional");
        auto p = make(NodeKind::Param);
        // ByRef sets Var mode, while ByVal or no word leaves ival as it is. Optional is accepted
        // and dropped; a default value follows "=".
        if (acceptWord("byref"))
            p->ival = static_cast<std::int64_t>(ParamMode::Var);
        else
            acceptWord("byval");
        // The position recorded is the name's, not that of Optional or ByRef.
        p->pos = m_tok.pos;
        p->text = expectIdent("a parameter name");
        if (acceptWord("as"))
            p->add(parseTypeName());
        if (accept("="))
            p->add(parseExpr());
        routine.add(std::move(p));
    } while (accept(","));
}

NodePtr BasicParser::parseTypeName()
{
    auto t = make(NodeKind::TypeRef);
    if (m_tok.kind != TokKind::Ident || isKeyword(m_tok.lower))
        fail("a type name");
    t->text = basicTypeName(m_tok);
    shift();
    return t;
}

// dim -> ('Dim'|'Public'|'Private'|'Static') name ['(' [expr] ')'] ['As' ['New'] type] ['=' expr] {',' ...}
// Names without a type of their own take the next one given ("Dim a, b As Integer"), else Variant.
NodePtr BasicParser::parseDim()
{
    if (m_tok.isWord("dim") || m_tok.isWord("static"))
        shift();
    struct Entry {
        std::string name;
        SourcePos pos;
        bool array = false;
        NodePtr upper, type, init;
        bool create = false;
    };
    std::vector<Entry> entries;
    do {
        Entry e;
        e.pos = m_tok.pos;
        e.name = expectIdent("a variable name");
        if (accept("(")) {
            e.array = true;
            if (!m_tok.is(")"))
                e.upper = parseExpr();
            expect(")");
        }
        if (acceptWord("as")) {
            e.create = acceptWord("new");
            e.type = parseTypeName();
        }
        if (accept("="))
            e.init = parseExpr();
        entries.push_back(std::move(e));
    } while (accept(","));
    auto assigns = make(NodeKind::Block);
    // The type carried leftwards starts as Variant, positioned at the token after the declaration.
    NodePtr carried = typeRefNode("Variant", m_tok.pos);
    // Entries are walked backward so that each untyped name takes the type of the next typed name
    // to its right. In "Dim a, b As Integer, c", a gets Integer from b, while c, the last, gets
    // Variant.
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        if (e->type)
            carried = e->type->clone();
        NodePtr type = carried->clone();
        // "As New" becomes an initializer that creates an object of the type, and it replaces any
        // "= expr" given for that name.
        if (e->create)
            e->init = callNode(createNode(type->text, e->pos));
        if (e->array) {
            // Dim a(9): indexes 0 to 9; Dim a(): sized later with SetLength
            auto array = makeNode(NodeKind::ArrayType, e->pos);
            array->add(std::move(type));
            if (e->upper) {
                array->add(intNode(0, e->pos));
                array->add(std::move(e->upper));
            }
            type = std::move(array);
        }
        // Each name is declared in the current scope; the Dim statement itself yields only the
        // assignments of its initializers, in source order.
        m_scope->variable(e->name, std::move(type), e->pos);
    }
    for (auto& e : entries)
        if (e.init)
            assigns->add(assignNode(nameNode(e.name, e.pos), std::move(e.init)));
    return assigns;
}

// const -> 'Const' ident ['As' type] '=' expr {',' ...}
void BasicParser::parseConst(Node& owner)
{
    shift();
    do {
        auto c = make(NodeKind::ConstDecl);
        c->text = expectIdent("a constant name");
        NodePtr type;
        if (acceptWord("as"))
            type = parseTypeName();
        // A constant always needs "=". The optional type is added after the value.
        expect("=");
        c->add(parseExpr());
        if (type)
            c->add(std::move(type));
        owner.add(std::move(c));
    } while (accept(","));
}

bool BasicParser::atStatementEnd() const
{
    return m_tok.is("\n") || m_tok.is(":") || m_tok.kind == TokKind::End;
}

void BasicParser::endStatement()
{
    if (!atStatementEnd())
        fail("end of line");
}

void BasicParser::parseStatements(Node& into, std::initializer_list<std::string_view> enders)
{
    for (;;) {
        while (accept("\n") || accept(":")) { }
        if (m_tok.kind == TokKind::End)
            return;
        // Enders are checked only at the start of a statement and are not consumed; "End" stops
        // any block, and the caller's expectEnd then checks which word follows it.
        for (auto e : enders)
            if (m_tok.isWord(e))
                return;
        into.add(parseStatement());
        endStatement();
    }
}

// 'End' what
void BasicParser::expectEnd(std::string_view what)
{
    expectWord("end");
    expectWord(what);
}

NodePtr BasicParser::parseStatement()
{
    DepthGuard guard(*this);
    if (m_tok.kind == TokKind::Ident) {
        const std::string& w = m_tok.lower;
        if (w == "dim" || w == "static")
            return parseDim();
        if (w == "if")
            return parseIf();
        if (w == "for")
            return parseFor();
        if (w == "while")
            return parseWhile();
        if (w == "do")
            return parseDo();
        if (w == "select")
            return parseSelect();
        if (w == "try")
            return parseTry();
        if (w == "with")
            return parseWith();
        if (w == "exit" || w == "continue" || w == "return" || w == "throw")
            return parseJump();
        // Call and Set are dropped, so "Call f(x)" and "Set o = y" parse as a plain call and a
        // plain assignment.
        if (w == "call" || w == "set")
            shift();
    }
    return parseAssignOrCall();
}

// if -> 'If' expr 'Then' (statement {':' statement} ['Else' statement {':' statement}] | line block)
NodePtr BasicParser::parseIf()
{
    SourcePos pos = m_tok.pos;
    shift();
    NodePtr cond = parseExpr();
    expectWord("then");
    // When Then is followed by a line end or the end of input, the If is a block If.
    if (m_tok.is("\n") || m_tok.kind == TokKind::End)
        return parseIfBlock(std::move(cond));
    // The whole If on one line.
    auto n = makeNode(NodeKind::If, pos);
    n->add(std::move(cond));
    // There are two passes, one for the then-part and one for the else-part, each made of
    // ":"-separated statements. "If a Then x = 1 : y = 2 Else z = 3" gives a then-block of two
    // statements and an else of one.
    for (bool elsePart : {false, true}) {
        auto b = make(NodeKind::Block);
        do {
            // A statement end or Else right at the start leaves that part empty, so "If a Then
            // Else b" has an empty then-part.
            if (!atStatementEnd() && !m_tok.isWord("else"))
                b->add(parseStatement());
        } while (accept(":"));
        n->add(unwrapSingle(std::move(b)));
        if (elsePart || !acceptWord("else"))
            break;
    }
    return n;
}

// block -> statements {'ElseIf' expr 'Then' statements} ['Else' statements] 'End' 'If'
NodePtr BasicParser::parseIfBlock(NodePtr cond)
{
    auto n = makeNode(NodeKind::If, cond->pos);
    n->add(std::move(cond));
    auto then = make(NodeKind::Block);
    parseStatements(*then, {"else", "elseif", "end"});
    n->add(unwrapSingle(std::move(then)));
    // ElseIf nests, so "If a ... ElseIf b ... Else ... End If" becomes If(a, then, If(b, ...,
    // else)), and only the innermost call reads "End If".
    if (acceptWord("elseif")) {
        NodePtr next = parseExpr();
        expectWord("then");
        n->add(parseIfBlock(std::move(next)));
        return n; // the innermost branch reads "End If"
    }
    if (acceptWord("else")) {
        auto otherwise = make(NodeKind::Block);
        parseStatements(*otherwise, {"end"});
        n->add(unwrapSingle(std::move(otherwise)));
    }
    expectEnd("if");
    return n;
}

// for -> 'For' ident ['As' type] '=' expr 'To' expr ['Step' expr] statements 'Next' [ident]
NodePtr BasicParser::parseFor()
{
    SourcePos pos = m_tok.pos;
    shift();
    if (m_tok.isWord("each"))
        throw SyntaxError("'For Each' is not supported; count with 'For ... To'", m_tok.pos);
    NodePtr var = nameNode(expectIdent("a loop variable"), pos);
    // "For i As Integer" declares i in the current scope before the loop is built.
    if (acceptWord("as"))
        m_scope->variable(var->text, parseTypeName(), pos);
    expect("=");
    NodePtr from = parseExpr();
    expectWord("to");
    NodePtr to = parseExpr();
    NodePtr step;
    if (acceptWord("step"))
        step = parseExpr();
    auto body = make(NodeKind::Block);
    parseStatements(*body, {"next"});
    expectWord("next");
    // A name after Next is passed over without being compared to the loop variable.
    if (m_tok.kind == TokKind::Ident && !isKeyword(m_tok.lower))
        shift();
    return lowerCountedLoop(std::move(var), std::move(from), std::move(to), std::move(step), std::move(body), pos);
}

// while -> 'While' expr statements ('Wend' | 'End' 'While')
NodePtr BasicParser::parseWhile()
{
    auto n = make(NodeKind::While);
    shift();
    n->add(parseExpr());
    auto body = make(NodeKind::Block);
    parseStatements(*body, {"wend", "end"});
    if (!acceptWord("wend"))
        expectEnd("while");
    n->add(unwrapSingle(std::move(body)));
    return n;
}

// do -> 'Do' [('While'|'Until') expr] statements 'Loop' [('While'|'Until') expr]
NodePtr BasicParser::parseDo()
{
    SourcePos pos = m_tok.pos;
    shift();
    auto test = [this]() -> NodePtr {
        bool until = m_tok.isWord("until");
        if (!acceptWord("while") && !acceptWord("until"))
            return nullptr;
        NodePtr c = parseExpr();
        // Until is negated, so test() always returns the condition for going on, or null when
        // there is no While or Until.
        return until ? notNode(std::move(c)) : std::move(c); // the condition to go on
    };
    NodePtr before = test();
    auto body = make(NodeKind::Block);
    parseStatements(*body, {"loop"});
    expectWord("loop");
    // A condition after Loop is read only when Do had none; "Do While a ... Loop Until b" leaves
    // "Until" to endStatement, which fails.
    NodePtr after = before ? nullptr : test();
    if (after) {
        auto n = makeNode(NodeKind::Repeat, pos);
        // Repeat takes a condition for stopping, so the going-on condition is negated again: "Loop
        // Until x" gives Repeat(Not Not x, body).
        n->add(notNode(std::move(after)));
        n->add(std::move(body));
        return n;
    }
    auto n = makeNode(NodeKind::While, pos);
    // A Do with no condition at all becomes While with a constant true condition.
    if (!before) {
        before = makeNode(NodeKind::Bool, pos);
        before->ival = 1;
    }
    n->add(std::move(before));
    n->add(std::move(body));
    return n;
}

// select -> 'Select' ['Case'] expr {'Case' (label {',' label} | 'Else') statements} 'End' 'Select'
// label -> expr ['To' expr]
NodePtr BasicParser::parseSelect()
{
    auto n = make(NodeKind::Case);
    shift();
    acceptWord("case");
    n->add(parseExpr());
    for (;;) {
        while (accept("\n") || accept(":")) { }
        if (!m_tok.isWord("case"))
            break;
        SourcePos pos = m_tok.pos;
        shift();
        if (acceptWord("else")) {
            // The statements of Case Else go directly into the CaseElse node rather than into a
            // Block.
            auto e = makeNode(NodeKind::CaseElse, pos);
            parseStatements(*e, {"case", "end"});
            n->add(std::move(e));
            continue;
        }
        auto arm = makeNode(NodeKind::CaseArm, pos);
        do {
            NodePtr label = parseExpr();
            // "Case 1 To 5" becomes a Range label, and comma-separated labels share one arm.
            if (acceptWord("to")) {
                auto r = makeNode(NodeKind::Range, label->pos);
                r->add(std::move(label));
                r->add(parseExpr());
                label = std::move(r);
            }
            arm->add(std::move(label));
        } while (accept(","));
        auto body = make(NodeKind::Block);
        parseStatements(*body, {"case", "end"});
        arm->add(unwrapSingle(std::move(body)));
        n->add(std::move(arm));
    }
    expectEnd("select");
    return n;
}

// try -> 'Try' statements ['Catch' [ident ['As' type]] statements] ['Finally' statements] 'End' 'Try'
NodePtr BasicParser::parseTry()
{
    SourcePos pos = m_tok.pos;
    shift();
    auto body = make(NodeKind::Block);
    parseStatements(*body, {"catch", "finally", "end"});
    NodePtr handler, last;
    if (m_tok.isWord("catch")) {
        SourcePos at = m_tok.pos;
        shift();
        std::string var, type;
        // A Catch with nothing after it leaves both the variable and the type empty.
        if (!atStatementEnd()) {
            var = expectIdent("an exception variable");
            if (acceptWord("as"))
                type = expectIdent("an exception class");
        }
        auto statements = make(NodeKind::Block);
        parseStatements(*statements, {"finally", "end"});
        handler = catchNode(var, type, std::move(statements), at);
    }
    if (acceptWord("finally")) {
        last = make(NodeKind::Block);
        parseStatements(*last, {"end"});
    }
    expectEnd("try");
    // This is checked after End Try, so the error points at the Try word.
    if (!handler && !last)
        throw SyntaxError("'Try' needs 'Catch' or 'Finally'", pos);
    return tryNode(std::move(body), std::move(handler), std::move(last), pos);
}

// with -> 'With' expr statements 'End' 'With'
NodePtr BasicParser::parseWith()
{
    auto n = make(NodeKind::With);
    shift();
    n->add(parseExpr());
    auto body = make(NodeKind::Block);
    parseStatements(*body, {"end"});
    expectEnd("with");
    n->add(std::move(body));
    return n;
}

// jump -> 'Exit' ('Sub'|'Function'|'For'|'Do'|'While') | 'Continue' ('For'|'Do'|'While')
//       | 'Return' [expr] | 'Throw' [expr]
NodePtr BasicParser::parseJump()
{
    std::string word = m_tok.lower;
    // Exit Sub and Exit Function keep the kind Exit; Exit For, Do or While becomes Break, and
    // Continue becomes Continue. The loop word is consumed but not kept.
    auto n = make(NodeKind::Exit);
    shift();
    if (word == "exit" || word == "continue") {
        bool routine = m_tok.isWord("sub") || m_tok.isWord("function");
        if (!routine && !m_tok.isWord("for") && !m_tok.isWord("do") && !m_tok.isWord("while"))
            fail("'Sub', 'Function', 'For', 'Do' or 'While'");
        shift();
        if (word == "continue")
            n->kind = NodeKind::Continue;
        else if (!routine)
            n->kind = NodeKind::Break;
        return n;
    }
    if (word == "throw")
        n->kind = NodeKind::Raise;
    // Return and Throw take an expression unless the statement ends or Else follows, as it does in
    // a one-line If.
    if (!atStatementEnd() && !m_tok.isWord("else"))
        n->add(parseExpr());
    return n;
}

// assign -> target ('=' | '+=' | '-=' | '*=' | '/=' | '&=') expr
// call   -> target [expr {',' expr}]   (a routine called without parentheses)
NodePtr BasicParser::parseAssignOrCall()
{
    SourcePos pos = m_tok.pos;
    NodePtr target = parseTarget();
    // At the start of a statement, "=" after a target is always an assignment; an equality test
    // can only occur inside an expression.
    if (accept("="))
        return assignNode(std::move(target), parseExpr());
    for (const auto& [token, op] : kCompound)
        if (accept(token))
            return compoundAssign(std::move(target), std::string(op), parseExpr());
    // Anything else left on the line makes the statement a call without parentheses: "Print a, b"
    // becomes a call of Print with a and b.
    if (!atStatementEnd() && !m_tok.isWord("else")) {
        target = callNode(std::move(target));
        do {
            target->add(parseExpr());
        } while (accept(","));
    }
    auto s = makeNode(NodeKind::ExprStmt, pos);
    s->add(std::move(target));
    return s;
}

NodePtr BasicParser::parseExpr()
{
    DepthGuard guard(*this);
    // The loose levels are Or and then And, and their operands come from parseNot. So Not binds
    // more loosely than a comparison: "Not a = b" is Not (a = b).
    return parseBinary(kLooseLevels, [this] { return parseNot(); });
}

// not -> 'Not' not | the comparisons and everything tighter
NodePtr BasicParser::parseNot()
{
    DepthGuard guard(*this);
    if (m_tok.isWord("not")) {
        shift();
        // The recursion lets Not repeat, as in "Not Not x".
        return notNode(parseNot());
    }
    return parseBinary(kTightLevels);
}

// unary -> ('-'|'+') unary | 'AddressOf' ident | 'New' ident ['(' args ')'] | member | primary
NodePtr BasicParser::parseUnary()
{
    DepthGuard guard(*this);
    if (m_tok.is("-") || m_tok.is("+"))
        return parsePrefix(m_tok.text);
    if (m_tok.isWord("addressof")) {
        auto a = make(NodeKind::AddrOf);
        shift();
        a->text = expectIdent("a routine name");
        return a;
    }
    if (m_tok.isWord("new"))
        return parseNew();
    return parseTarget();
}

// target -> '.' ident | primary, then the postfix chain
// ".Add" inside "With" is the With object's member, as a bare name is in PascalScript.
NodePtr BasicParser::parseTarget()
{
    // With a leading dot, the member is parsed as a bare name and parseDesignator adds the postfix
    // chain after it.
    if (!accept("."))
        return parsePrimary();
    if (m_tok.kind != TokKind::Ident)
        fail("a member name");
    NodePtr member = nameNode(m_tok.text, m_tok.pos);
    shift();
    return parseDesignator(std::move(member));
}

} // namespace qv::engine
