/*
 * A recursive-descent parser for the Pascal dialect, built on ParserBase. parseUnit reads an
 * optional heading, then var, const, type, uses and routine sections in any order, then an
 * optional main block, all into one Unit node. A list of names in a declaration gives one node per
 * name, each with its own clone of the shared type and initializer. Statements are chosen by the
 * lower-cased leading word. Expressions take at most one relational operator over parseBinary's
 * additive and multiplicative levels. Some constructs, such as subranges and class declarations,
 * are refused with a refusal message, and parseTypedConstant backtracks by copying the Lexer and
 * the current token.
 */
#include "engine/front/pascal_parser.h"

#include "engine/front/refusals.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace qv::engine {

namespace {

// Words missing from this list, such as record, set, of, break, exit, true, forward, out, on and
// class, remain legal names. Where they matter they are checked as words.
constexpr std::array<std::string_view, 41> kKeywords = {
    "and",       "array",   "begin",    "case",   "const", "div",         "do",   "downto", "else", "end",  "except",
    "finally",   "for",     "function", "if",     "in",    "is",          "mod",  "nil",    "not",  "of",   "or",
    "procedure", "program", "raise",    "repeat", "shl",   "shr",         "then", "to",     "try",  "type", "until",
    "uses",      "var",     "while",    "with",   "xor",   "constructor", "unit", "as"};

} // namespace

bool isPascalKeyword(std::string_view lower)
{
    return std::find(kKeywords.begin(), kKeywords.end(), lower) != kKeywords.end();
}

// The base class keeps only a reference to m_lex, which is constructed after the base. The first
// token is read in the body, once m_lex exists.
PascalParser::PascalParser(std::string_view source, std::int32_t firstLine)
    : ParserBase(m_lex)
    , m_lex(source, firstLine)
{
    shift();
}

bool PascalParser::isKeyword(std::string_view lower) const
{
    return isPascalKeyword(lower);
}

// unit -> ['program' ident ';' | 'unit' ident ';'] {uses | var | const | routine} [block '.']
NodePtr PascalParser::parseUnit()
{
    auto unit = make(NodeKind::Unit);
    // The heading is optional, and its name is read and then dropped.
    if (acceptWord("program") || acceptWord("unit")) {
        expectIdent("a name");
        expect(";");
    }
    for (;;) {
        if (m_tok.isWord("uses")) {
            parseUses(*unit);
        } else if (m_tok.isWord("var")) {
            parseVarSection(*unit);
        } else if (m_tok.isWord("const")) {
            parseConstSection(*unit);
        } else if (m_tok.isWord("procedure") || m_tok.isWord("function")) {
            // A forward declaration returns null and adds nothing; its body is parsed later under
            // the same name.
            if (auto r = parseRoutine())
                unit->add(std::move(r));
        } else if (m_tok.isWord("type")) {
            parseTypeSection(*unit);
        } else {
            break;
        }
    }
    if (m_tok.isWord("begin")) {
        unit->add(parseBlock());
        expect(".");
    } else if (acceptWord("end")) {
        expect(".");
    }
    // Any tokens left over are an error, reported as a missing 'begin' because that is what could
    // still follow.
    if (m_tok.kind != TokKind::End)
        fail("'begin'");
    return unit;
}

// uses -> 'uses' (string | ident) {',' ...} ';'
void PascalParser::parseUses(Node& unit)
{
    shift();
    do {
        auto u = make(NodeKind::Uses);
        // There is no keyword check here, so any identifier or string names a unit.
        if (m_tok.kind == TokKind::Str || m_tok.kind == TokKind::Ident) {
            u->text = m_tok.text;
            shift();
        } else {
            fail("a unit name");
        }
        unit.add(std::move(u));
    } while (accept(","));
    expect(";");
}

// names -> ident {',' ident}, each with its position
std::vector<std::pair<std::string, SourcePos>> PascalParser::parseNames(const char* what)
{
    std::vector<std::pair<std::string, SourcePos>> names;
    do {
        SourcePos p = m_tok.pos;
        // The position is taken before expectIdent consumes the name.
        names.emplace_back(expectIdent(what), p);
    } while (accept(","));
    return names;
}

// var -> 'var' {ident {',' ident} ':' type ['=' expr] ';'}
void PascalParser::parseVarSection(Node& owner)
{
    shift();
    do {
        std::vector<std::pair<std::string, SourcePos>> names = parseNames("a variable name");
        expect(":");
        NodePtr type = parseType();
        NodePtr init;
        if (accept("="))
            init = parseExpr();
        expect(";");
        // "a, b: Integer = 0" gives two VarDecl nodes. Each holds its own clone of the TypeRef and
        // of the Int 0.
        for (auto& [name, pos] : names) {
            auto v = makeNode(NodeKind::VarDecl, pos);
            v->text = name;
            v->add(type->clone());
            if (init)
                v->add(init->clone());
            owner.add(std::move(v));
        }
    } while (m_tok.kind == TokKind::Ident && !isPascalKeyword(m_tok.lower));
}

// const -> 'const' {ident [':' type] '=' expr ';'}
void PascalParser::parseConstSection(Node& owner)
{
    shift();
    do {
        auto c = make(NodeKind::ConstDecl);
        c->text = expectIdent("a constant name");
        NodePtr type;
        if (accept(":"))
            type = parseType();
        expect("=");
        // The value is always the first child and the optional type the second. Only a typed
        // constant may be a parenthesized list.
        c->add(type ? parseTypedConstant(true) : parseExpr());
        if (type)
            c->add(std::move(type));
        expect(";");
        owner.add(std::move(c));
    } while (m_tok.kind == TokKind::Ident && !isPascalKeyword(m_tok.lower));
}

// typed -> '(' typed {',' typed} ')' | '(' ident ':' typed {';' ident ':' typed} ')' | expr
// An array constant becomes a set literal of its elements; a record constant
// a set literal of Range nodes pairing each field's name with its value.
NodePtr PascalParser::parseTypedConstant(bool outermost)
{
    DepthGuard guard(*this);
    if (!m_tok.is("("))
        return parseExpr();
    // "(1 + 2) * 3" is an expression: try that first, once (inner lists never
    // retry, so the time stays linear however deep they nest).
    if (outermost) {
        // The Lexer is copied by value, together with the token and the depth, so a failed attempt
        // can be undone.
        Lexer savedLexer = m_lex;
        Token savedToken = m_tok;
        int savedDepth = m_depth;
        try {
            NodePtr e = parseExpr();
            // "(1 + 2) * 3;" parses to ';' and is kept. "(1, 2)" throws at ',' because expect(")")
            // fails, and "(x: 1)" throws at ':'. Both fall back to the list forms.
            if (m_tok.is(";") || m_tok.is(",") || m_tok.is(")"))
                return e;
        } catch (const SyntaxError&) { }
        m_lex = savedLexer;
        m_tok = savedToken;
        // Restoring all three puts the retry at the same token, lexer position and depth as the
        // first attempt.
        m_depth = savedDepth;
    }
    auto list = make(NodeKind::SetLit);
    shift();
    // One token of lookahead separates a record constant "(x: 1; y: 2)" from an array constant
    // without consuming anything.
    if (m_tok.kind == TokKind::Ident && m_lex.peekToken().is(":")) {
        do {
            // Lets a ';' stand before the closing ')'.
            if (m_tok.is(")"))
                break;
            // A Range node pairs a Str holding the field name with the field's value.
            auto field = make(NodeKind::Range);
            auto name = make(NodeKind::Str);
            name->text = expectIdent("a field name");
            expect(":");
            field->add(std::move(name));
            field->add(parseTypedConstant(false));
            list->add(std::move(field));
        } while (accept(";"));
        expect(")");
        return list;
    }
    do {
        list->add(parseTypedConstant(false));
    } while (accept(","));
    expect(")");
    return list;
}

// types -> 'type' {ident '=' (type | '(' ident {',' ident} ')') ';'}
void PascalParser::parseTypeSection(Node& owner)
{
    shift();
    do {
        auto t = make(NodeKind::TypeDecl);
        t->text = expectIdent("a type name");
        expect("=");
        if (m_tok.is("(")) {
            auto e = make(NodeKind::EnumType);
            shift();
            do {
                auto v = make(NodeKind::Name);
                v->text = expectIdent("an enumeration value");
                // Explicit ordinal values such as "(a = 1)" are refused.
                if (m_tok.is("="))
                    throw SyntaxError(refusal::EnumerationValues, m_tok.pos);
                e->add(std::move(v));
            } while (accept(","));
            expect(")");
            t->add(std::move(e));
        } else if (m_tok.isWord("class")) {
            throw SyntaxError(refusal::ClassDeclaration, m_tok.pos);
        } else {
            t->add(parseType());
        }
        expect(";");
        owner.add(std::move(t));
    } while (m_tok.kind == TokKind::Ident && !isPascalKeyword(m_tok.lower));
}

// type -> ident | 'array' ['[' expr '..' expr ']'] 'of' type | ['packed'] 'record' fields 'end' | 'set' 'of' type
NodePtr PascalParser::parseType()
{
    DepthGuard guard(*this);
    // 'packed' is accepted and ignored.
    acceptWord("packed");
    if (m_tok.isWord("record"))
        return parseRecord();
    if (m_tok.isWord("set")) {
        auto s = make(NodeKind::SetType);
        shift();
        expectWord("of");
        s->add(parseType());
        return s;
    }
    if (m_tok.isWord("array"))
        return parseArrayType();
    auto t = make(NodeKind::TypeRef);
    // A type that starts with a literal or a minus sign, such as "1..10", is a subrange and is
    // refused.
    const bool bound =
        m_tok.kind == TokKind::Int || m_tok.kind == TokKind::Float || m_tok.kind == TokKind::Str || m_tok.is("-");
    if (bound)
        throw SyntaxError(refusal::Subrange, m_tok.pos);
    if (m_tok.kind != TokKind::Ident)
        fail("a type name");
    t->text = m_tok.text;
    shift();
    if (m_tok.is("..")) // a range between named constants
        throw SyntaxError(refusal::Subrange, t->pos);
    return t;
}

// array -> 'array' ['[' bounds {',' bounds} ']'] 'of' (type | 'const')
// bounds -> expr '..' expr | ordinal type name
// "array[a, b] of T" is "array[a] of array[b] of T".
NodePtr PascalParser::parseArrayType()
{
    SourcePos pos = m_tok.pos;
    shift();
    std::vector<std::pair<NodePtr, NodePtr>> dims;
    if (accept("[")) {
        do {
            NodePtr lo = parseSimple();
            NodePtr hi;
            // Bounds are simple expressions, without relational operators. A single bound with no
            // '..' must be a name, which is taken as an index type.
            if (accept(".."))
                hi = parseSimple();
            else if (lo->kind != NodeKind::Name)
                fail("'..'");
            dims.emplace_back(std::move(lo), std::move(hi));
        } while (accept(","));
        expect("]");
    }
    expectWord("of");
    NodePtr element;
    if (m_tok.isWord("const")) { // "array of const" takes anything
        element = make(NodeKind::TypeRef);
        element->text = "Variant";
        shift();
    } else {
        element = parseType();
    }
    // With no brackets there is one dimension and no bounds, so the ArrayType holds only its
    // element type.
    if (dims.empty())
        dims.emplace_back(nullptr, nullptr);
    // Built from the last dimension outward. "array[1..2, 3..4] of T" first wraps T with 3..4,
    // then wraps that with 1..2. Each ArrayType's children are element, lo and hi.
    for (auto d = dims.rbegin(); d != dims.rend(); ++d) {
        auto a = makeNode(NodeKind::ArrayType, pos);
        a->add(std::move(element));
        if (d->first && d->second) {
            a->add(std::move(d->first));
            a->add(std::move(d->second));
        } else if (d->first) { // an index type: array[TColor] of ...
            auto t = makeNode(NodeKind::TypeRef, d->first->pos);
            t->text = d->first->text;
            a->add(std::move(t));
        }
        element = std::move(a);
    }
    return element;
}

// fields -> {ident {',' ident} ':' type ';'}, the last ';' optional
NodePtr PascalParser::parseRecord()
{
    auto r = make(NodeKind::RecordType);
    shift();
    // "record end" gives an empty record. If a field has no ';' after it, the loop stops, so the
    // last ';' is optional.
    while (!m_tok.isWord("end")) {
        std::vector<std::pair<std::string, SourcePos>> names = parseNames("a field name");
        expect(":");
        NodePtr type = parseType();
        for (auto& [name, pos] : names) {
            auto f = makeNode(NodeKind::Field, pos);
            f->text = name;
            f->add(type->clone());
            r->add(std::move(f));
        }
        if (!accept(";"))
            break;
    }
    expectWord("end");
    return r;
}

// routine -> ('procedure'|'function') ident ['(' params ')'] [':' type] ';' [forward ';'] {var|const|routine} block ';'
NodePtr PascalParser::parseRoutine()
{
    DepthGuard guard(*this);
    auto r = make(NodeKind::Routine);
    r->ival = m_tok.isWord("function") ? 1 : 0;
    shift();
    r->text = expectIdent("a routine name");
    if (accept("(")) {
        if (!m_tok.is(")"))
            parseParams(*r);
        expect(")");
    }
    if (accept(":")) {
        r->add(parseType());
        r->ival = 1;
    }
    expect(";");
    // 'forward' is not reserved, so it is checked as a word.
    if (acceptWord("forward")) {
        expect(";");
        return nullptr; // the body comes later under the same name
    }
    for (;;) {
        if (m_tok.isWord("var")) {
            parseVarSection(*r);
        } else if (m_tok.isWord("const")) {
            parseConstSection(*r);
        } else if (m_tok.isWord("type")) {
            parseTypeSection(*r);
        } else if (m_tok.isWord("procedure") || m_tok.isWord("function")) {
            if (auto nested = parseRoutine())
                r->add(std::move(nested));
        } else {
            break;
        }
    }
    // The children are the parameters, the result type, the local declarations and routines, and
    // the body last.
    r->add(parseBlock());
    expect(";");
    return r;
}

// params -> param {';' param}; param -> ['const'|'var'|'out'] ident {',' ident} [':' type] ['=' expr]
// "out" is no keyword: followed by ':' or ',' it is the parameter's name.
void PascalParser::parseParams(Node& routine)
{
    do {
        ParamMode mode = ParamMode::Value;
        if (acceptWord("const"))
            mode = ParamMode::Const;
        else if (acceptWord("var"))
            mode = ParamMode::Var;
        else if (m_tok.isWord("out") && m_lex.peekToken().kind == TokKind::Ident) {
            shift();
            mode = ParamMode::Out;
        }
        std::vector<std::pair<std::string, SourcePos>> names = parseNames("a parameter name");
        NodePtr type, def;
        if (accept(":"))
            type = parseType();
        if (accept("="))
            def = parseExpr();
        for (auto& [name, pos] : names) {
            auto p = makeNode(NodeKind::Param, pos);
            p->text = name;
            // The mode is stored as ParamMode's integer value. The type and the default are each
            // optional children.
            p->ival = static_cast<std::int64_t>(mode);
            if (type)
                p->add(type->clone());
            if (def)
                p->add(def->clone());
            routine.add(std::move(p));
        }
    } while (accept(";"));
}

NodePtr PascalParser::parseBlock()
{
    auto b = make(NodeKind::Block);
    expectWord("begin");
    parseStatementList(*b, {"end"});
    expectWord("end");
    return b;
}

void PascalParser::parseStatementList(Node& into, std::initializer_list<std::string_view> enders)
{
    auto atEnd = [&] {
        for (auto e : enders)
            if (m_tok.isWord(e))
                return true;
        // The end of the text also stops the list, so the caller's expectWord reports a missing
        // closer.
        return m_tok.kind == TokKind::End;
    };
    while (!atEnd()) {
        // Stray ';' are skipped. A ';' is required between statements unless an ender follows, so
        // both "a; b" and "a; b;" are accepted.
        if (accept(";"))
            continue;
        into.add(parseStatement());
        if (!atEnd())
            expect(";");
    }
}

NodePtr PascalParser::parseStatement()
{
    DepthGuard guard(*this);
    if (m_tok.kind == TokKind::Ident) {
        // w is a reference into the current token, so each branch reads it before shift() replaces
        // the token.
        const std::string& w = m_tok.lower;
        if (w == "begin")
            return parseBlock();
        if (w == "if")
            return parseIf();
        if (w == "case")
            return parseCase();
        if (w == "for")
            return parseFor();
        if (w == "while")
            return parseWhile();
        if (w == "repeat")
            return parseRepeat();
        if (w == "try")
            return parseTry();
        if (w == "with")
            return parseWith();
        if (w == "raise") {
            auto r = make(NodeKind::Raise);
            shift();
            // A bare raise, followed by a terminator or a closing word, re-raises and has no
            // child.
            if (!m_tok.is(";") && !m_tok.isWord("end") && !m_tok.isWord("else") && !m_tok.isWord("until")
                && !m_tok.isWord("except") && !m_tok.isWord("finally"))
                r->add(parseExpr());
            return r;
        }
        if (w == "break" || w == "continue") {
            auto s = make(w == "break" ? NodeKind::Break : NodeKind::Continue);
            shift();
            return s;
        }
        if (w == "exit") {
            auto s = make(NodeKind::Exit);
            shift();
            // Exit takes an optional value in parentheses, and "Exit()" is the same as Exit.
            if (accept("(")) {
                if (!m_tok.is(")"))
                    s->add(parseExpr());
                expect(")");
            }
            return s;
        }
    }
    // An empty statement, as in a case arm "1: ;", becomes a Nop.
    if (m_tok.is(";") || m_tok.isWord("end") || m_tok.isWord("else") || m_tok.isWord("until"))
        return make(NodeKind::Nop);
    SourcePos pos = m_tok.pos;
    NodePtr target = parseExpr();
    // ':=' is not an operator at any level, so parseExpr stops before it and the parsed expression
    // becomes the assignment target.
    if (m_tok.is(":=")) {
        auto a = makeNode(NodeKind::Assign, pos);
        shift();
        a->add(std::move(target));
        a->add(parseExpr());
        return a;
    }
    auto s = makeNode(NodeKind::ExprStmt, pos);
    s->add(std::move(target));
    return s;
}

// if -> 'if' expr 'then' stmt ['else' stmt]
NodePtr PascalParser::parseIf()
{
    auto n = make(NodeKind::If);
    shift();
    n->add(parseExpr());
    expectWord("then");
    // "if c then else x" gets a Nop as its then-branch. An inner if takes the else first, so else
    // binds to the nearest if.
    n->add(m_tok.isWord("else") ? make(NodeKind::Nop) : parseStatement());
    if (acceptWord("else"))
        n->add(parseStatement());
    return n;
}

// case -> 'case' expr 'of' {label {',' label} ':' stmt ';'} ['else' stmts] 'end'
NodePtr PascalParser::parseCase()
{
    auto n = make(NodeKind::Case);
    shift();
    n->add(parseExpr());
    expectWord("of");
    // Arms stop at else, at end or at the end of the text. A missing ';' ends the arms, so the
    // last ';' is optional.
    while (!m_tok.isWord("end") && !m_tok.isWord("else") && m_tok.kind != TokKind::End) {
        auto arm = make(NodeKind::CaseArm);
        do {
            arm->add(parseRangeOrExpr());
        } while (accept(","));
        expect(":");
        arm->add(parseStatement());
        n->add(std::move(arm));
        if (!accept(";"))
            break;
    }
    if (m_tok.isWord("else")) {
        auto e = make(NodeKind::CaseElse);
        shift();
        parseStatementList(*e, {"end"});
        n->add(std::move(e));
    }
    expectWord("end");
    return n;
}

// for -> 'for' ident ':=' expr ('to'|'downto') expr 'do' stmt
NodePtr PascalParser::parseFor()
{
    auto n = make(NodeKind::For);
    shift();
    n->text = expectIdent("a loop variable");
    // for-in loops are refused.
    if (m_tok.isWord("in"))
        throw SyntaxError(refusal::ForIn, n->pos);
    expect(":=");
    n->add(parseExpr());
    // ival 1 marks downto.
    if (acceptWord("downto"))
        n->ival = 1;
    else
        expectWord("to");
    n->add(parseExpr());
    expectWord("do");
    n->add(parseStatement());
    return n;
}

NodePtr PascalParser::parseWhile()
{
    auto n = make(NodeKind::While);
    shift();
    n->add(parseExpr());
    expectWord("do");
    n->add(parseStatement());
    return n;
}

NodePtr PascalParser::parseRepeat()
{
    auto n = make(NodeKind::Repeat);
    shift();
    auto body = make(NodeKind::Block);
    parseStatementList(*body, {"until"});
    expectWord("until");
    // Repeat stores its condition before its body, the reverse of source order.
    n->add(parseExpr());
    n->add(std::move(body));
    return n;
}

// try -> 'try' stmts ('except' stmts | 'finally' stmts) 'end'
NodePtr PascalParser::parseTry()
{
    SourcePos pos = m_tok.pos;
    shift();
    auto body = make(NodeKind::Block);
    parseStatementList(*body, {"except", "finally"});
    NodeKind kind = NodeKind::TryExcept;
    if (acceptWord("finally"))
        kind = NodeKind::TryFinally;
    else
        expectWord("except");
    auto handler = make(NodeKind::Block);
    // 'on' handlers are parsed only after except. An else part after them takes a plain statement
    // list.
    if (kind == NodeKind::TryExcept && m_tok.isWord("on")) {
        // on [E:] TypeName do statement; ... [else statements]
        while (m_tok.isWord("on")) {
            auto on = make(NodeKind::ExceptOn);
            shift();
            std::string first = expectIdent("an exception class");
            // "on E: Exception do" sets text to E and the type to Exception. "on Exception do"
            // leaves text unset.
            if (accept(":")) {
                on->text = first;
                first = expectIdent("an exception class");
            }
            auto type = make(NodeKind::TypeRef);
            type->text = first;
            on->add(std::move(type));
            expectWord("do");
            on->add(parseStatement());
            handler->add(std::move(on));
            // The ';' between handlers is optional.
            accept(";");
        }
        if (acceptWord("else"))
            parseStatementList(*handler, {"end"});
    } else {
        parseStatementList(*handler, {"end"});
    }
    expectWord("end");
    // The node is placed at 'try' through the position saved before shift().
    auto n = makeNode(kind, pos);
    n->add(std::move(body));
    n->add(std::move(handler));
    return n;
}

NodePtr PascalParser::parseWith()
{
    auto n = make(NodeKind::With);
    shift();
    do {
        n->add(parseExpr());
    } while (accept(","));
    expectWord("do");
    n->add(parseStatement());
    return n;
}

namespace {

// Binary operators by precedence level, as the tree names them.
const OperatorLevel kRelations = {
    {{"=", "="}, {"<>", "<>"}, {"<", "<"}, {">", ">"}, {"<=", "<="}, {">=", ">="}, {"in", "in"}, {"is", "is"}}};
// Listed loosest first, so '+' and 'or' bind looser than '*', 'and' and 'as'.
const OperatorLevel kSimpleLevels[] = {
    {{{"+", "+"}, {"-", "-"}, {"or", "or"}, {"xor", "xor"}}},
    {{{"*", "*"},
      {"/", "/"},
      {"div", "div"},
      {"mod", "mod"},
      {"and", "and"},
      {"shl", "shl"},
      {"shr", "shr"},
      {"as", "as"}}},
};

} // namespace

// expr -> simple [('='|'<>'|'<'|'>'|'<='|'>='|'in'|'is') simple]
NodePtr PascalParser::parseExpr()
{
    DepthGuard guard(*this);
    NodePtr left = parseSimple();
    // At most one relational operator is taken. In "a = b = c" parsing stops after "a = b" and
    // leaves "= c" to the caller.
    std::string_view op = operatorAt(kRelations);
    if (op.empty())
        return left;
    return binaryWith(op, std::move(left), [this] { return parseSimple(); });
}

// simple -> term {('+'|'-'|'or'|'xor') term}
// term   -> factor {('*'|'/'|'div'|'mod'|'and'|'shl'|'shr'|'as') factor}
NodePtr PascalParser::parseSimple()
{
    // Operands come from parseUnary, because no operand routine is passed.
    return parseBinary(kSimpleLevels);
}

// factor -> 'not' factor | '-' factor | '+' factor | '@' ident | literal | '(' expr ')' | '[' set ']' | designator
NodePtr PascalParser::parseFactor()
{
    DepthGuard guard(*this);
    // A prefix operator applies to a single factor, so "-a*b" is (-a)*b and "not a = b" is (not a)
    // = b.
    if (m_tok.isWord("not") || m_tok.is("-") || m_tok.is("+")) {
        auto u = make(NodeKind::Unary);
        // A word operator is stored lower-cased; a symbol is stored as written.
        u->text = m_tok.kind == TokKind::Ident ? m_tok.lower : m_tok.text;
        shift();
        u->add(parseFactor());
        return u;
    }
    // '@' takes a bare routine name and no postfix chain.
    if (m_tok.is("@")) {
        auto a = make(NodeKind::AddrOf);
        shift();
        a->text = expectIdent("a routine name");
        return a;
    }
    NodePtr base;
    switch (m_tok.kind) {
    case TokKind::Int:
        base = make(NodeKind::Int);
        base->ival = m_tok.ival;
        shift();
        // A number returns at once; only strings, names and parenthesized expressions reach the
        // postfix chain.
        return base;
    case TokKind::Float:
        base = make(NodeKind::Float);
        base->fval = m_tok.fval;
        shift();
        return base;
    case TokKind::Str:
        base = make(NodeKind::Str);
        base->text = m_tok.text;
        shift();
        break; // a string may be indexed: 'abc'[2]
    case TokKind::Ident:
        if (m_tok.lower == "nil") {
            base = make(NodeKind::Nil);
            shift();
            return base;
        }
        // A reserved word cannot start a factor. true and false are not reserved, so they become
        // Name nodes.
        if (isPascalKeyword(m_tok.lower))
            fail("an expression");
        base = make(NodeKind::Name);
        base->text = m_tok.text;
        shift();
        break;
    case TokKind::Sym:
        if (m_tok.is("(")) {
            shift();
            base = parseExpr();
            expect(")");
            break;
        }
        // A set literal runs its own postfix chain in parseSetLiteral.
        if (m_tok.is("["))
            return parseSetLiteral();
        // Any other symbol, like the end of the text, means no expression is here.
        [[fallthrough]];
    case TokKind::End:
        fail("an expression");
    }
    return parseDesignator(std::move(base));
}

// elem -> expr ['..' expr]   (case labels and set elements)
NodePtr PascalParser::parseRangeOrExpr()
{
    // A case label or set element such as "1..5" becomes a Range node; a plain expression is
    // returned unchanged.
    NodePtr lo = parseExpr();
    if (!m_tok.is(".."))
        return lo;
    auto r = make(NodeKind::Range);
    shift();
    r->add(std::move(lo));
    r->add(parseExpr());
    return r;
}

// set -> '[' [elem {',' elem}] ']'
NodePtr PascalParser::parseSetLiteral()
{
    auto s = make(NodeKind::SetLit);
    shift();
    if (!accept("]")) {
        do {
            s->add(parseRangeOrExpr());
        } while (accept(","));
        expect("]");
    }
    return parseDesignator(std::move(s));
}

} // namespace qv::engine
