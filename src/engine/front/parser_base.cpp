/*
 * Implements the parsing helpers that the dialect parsers share. All of them work on one lookahead
 * token, m_tok, which shift() replaces. The accept and expect helpers either consume a matching
 * token or throw a SyntaxError that names what was found. parseBinary builds left-associative
 * operator chains from a precedence table, and parseDesignator builds the postfix chain of member
 * access, indexing and calls. Derived parsers supply isKeyword, parseUnary and parseExpr, and may
 * supply acceptDereference. m_depth is checked against kMaxDepth: DepthGuard counts one level per
 * guarded call, while the loops here count one level per link of a chain.
 */
#include "engine/front/parser_base.h"

#include "engine/front/lowering.h"

namespace qv::engine {

namespace {

// Names the token that was found, for error messages. An Int shows its value, a Float or Str shows
// only its kind, and a newline symbol reads as "end of line".
std::string describe(const Token& t)
{
    switch (t.kind) {
    case TokKind::End:
        return "end of text";
    case TokKind::Ident:
        return "'" + t.text + "'";
    case TokKind::Int:
        return "number " + std::to_string(t.ival);
    case TokKind::Float:
        return "number";
    case TokKind::Str:
        return "string";
    case TokKind::Sym:
        return t.text == "\n" ? "end of line" : "'" + t.text + "'";
    }
    return "?";
}

// Restores the depth a loop raised step by step.
struct DepthRestore {
    int& depth;
    int saved;
    // Also runs when a SyntaxError leaves the loop, so the count always returns to its value at
    // the start of the chain.
    ~DepthRestore() { depth = saved; }
};

} // namespace

ParserBase::DepthGuard::DepthGuard(ParserBase& p)
    : m_p(p)
{
    // The count is raised before it is compared, so at kMaxDepth 500 the 501st nested level is the
    // one that throws.
    if (++m_p.m_depth > kMaxDepth)
        throw SyntaxError("Nesting too deep", m_p.m_tok.pos);
}

bool ParserBase::accept(std::string_view sym)
{
    if (!m_tok.is(sym))
        return false;
    shift();
    return true;
}

bool ParserBase::acceptWord(std::string_view kw)
{
    if (!m_tok.isWord(kw))
        return false;
    shift();
    return true;
}

void ParserBase::fail(const std::string& expected) const
{
    throw SyntaxError("Expected " + expected + " but found " + describe(m_tok), m_tok.pos);
}

void ParserBase::expect(std::string_view sym)
{
    if (!accept(sym))
        fail("'" + std::string(sym) + "'");
}

void ParserBase::expectWord(std::string_view kw)
{
    if (!acceptWord(kw))
        fail("'" + std::string(kw) + "'");
}

// A word the dialect reserves is refused even though the lexer calls it an Ident. The name is
// returned as it was written, not lower-cased.
std::string ParserBase::expectIdent(const char* what)
{
    if (m_tok.kind != TokKind::Ident || isKeyword(m_tok.lower))
        fail(what);
    std::string s = m_tok.text;
    shift();
    return s;
}

std::string_view ParserBase::operatorAt(const OperatorLevel& level) const
{
    // Each entry is matched either as a symbol or as a word, so one level can mix "+" with "or".
    // The first match wins, and an empty view means the current token is not an operator of this
    // level.
    for (const auto& [token, treeOp] : level.ops)
        if (m_tok.is(token) || m_tok.isWord(token))
            return treeOp;
    return {};
}

NodePtr ParserBase::binaryWith(std::string_view op, NodePtr left, const std::function<NodePtr()>& right)
{
    // make() reads m_tok before shift(), so the node takes the operator token's position; left is
    // attached before right() parses the operand that follows the operator.
    auto b = make(NodeKind::Binary);
    b->text = std::string(op);
    shift();
    b->add(std::move(left));
    b->add(right());
    return b;
}

NodePtr ParserBase::parseBinary(std::span<const OperatorLevel> levels, const std::function<NodePtr()>& operand,
                                std::size_t level)
{
    // Past the tightest level, parse an operand: from the given routine if there is one, otherwise
    // from the dialect's parseUnary.
    if (level == levels.size())
        return operand ? operand() : parseUnary();
    auto next = [&] { return parseBinary(levels, operand, level + 1); };
    NodePtr left = next();
    // Each operator in "a+b+c" nests the tree one level deeper on its left side. The loop
    // therefore counts one level per operator, and the guard restores the count when the chain
    // ends.
    DepthRestore restore{m_depth, m_depth};
    for (;;) {
        std::string_view op = operatorAt(levels[level]);
        if (op.empty())
            return left;
        if (++m_depth > kMaxDepth)
            throw SyntaxError("Expression too deep", m_tok.pos);
        // Left-associative: "a - b - c" becomes Binary(-, Binary(-, a, b), c).
        left = binaryWith(op, std::move(left), next);
    }
}

NodePtr ParserBase::parseDesignator(NodePtr base)
{
    DepthRestore restore{m_depth, m_depth};
    for (;;) {
        // Only '.', '[' and '(' add a level, because each one wraps base in a new node.
        // Short-circuiting leaves the count alone for any other token.
        if ((m_tok.is(".") || m_tok.is("[") || m_tok.is("(")) && ++m_depth > kMaxDepth)
            throw SyntaxError("Expression too deep", m_tok.pos);
        if (m_tok.is(".")) {
            auto m = make(NodeKind::Member);
            shift();
            if (m_tok.kind != TokKind::Ident)
                fail("a member name"); // keywords are fine after "."
            m->pos = m_tok.pos;
            m->text = m_tok.text;
            shift();
            m->add(std::move(base));
            base = std::move(m);
        } else if (acceptDereference()) {
            continue;
        } else if (m_tok.is("[") || m_tok.is("(")) {
            bool index = m_tok.is("[");
            auto n = make(index ? NodeKind::Index : NodeKind::Call);
            shift();
            n->pos = base->pos; // a call or an index is placed where its callee starts
            n->add(std::move(base));
            parseArgs(*n, index ? "]" : ")");
            base = std::move(n);
        } else {
            return base;
        }
    }
}

void ParserBase::parseArgs(Node& call, std::string_view closer)
{
    // A closer that comes at once gives an empty list. Otherwise every comma must be followed by
    // an expression, so a trailing comma fails.
    if (!accept(closer)) {
        do {
            call.add(parseExpr());
        } while (accept(","));
        expect(closer);
    }
}

NodePtr ParserBase::parseArrayLiteral()
{
    auto s = make(NodeKind::SetLit);
    expect("[");
    parseArgs(*s, "]");
    return s;
}

NodePtr ParserBase::parseLiteralOrName()
{
    NodePtr n;
    switch (m_tok.kind) {
    case TokKind::Int:
        n = make(NodeKind::Int);
        n->ival = m_tok.ival;
        break;
    case TokKind::Float:
        n = make(NodeKind::Float);
        n->fval = m_tok.fval;
        break;
    case TokKind::Str:
        n = make(NodeKind::Str);
        n->text = m_tok.text;
        break;
    case TokKind::Ident:
        // Compared in lower case, so TRUE and True are literals too; ival holds 1 or 0.
        if (m_tok.lower == "true" || m_tok.lower == "false") {
            n = make(NodeKind::Bool);
            n->ival = m_tok.lower == "true";
        } else if (m_tok.lower == "null" || m_tok.lower == "nil" || m_tok.lower == "nothing"
                   || m_tok.lower == "nullptr") {
            n = make(NodeKind::Nil);
        } else if (!isKeyword(m_tok.lower)) {
            n = make(NodeKind::Name);
            n->text = m_tok.text;
        } else {
            // Any other reserved word gives null, so callers can try other forms. parsePrimary
            // turns this into "Expected an expression".
            return nullptr;
        }
        break;
    default:
        return nullptr;
    }
    shift();
    return n;
}

NodePtr ParserBase::parsePrimary()
{
    if (accept("(")) {
        NodePtr e = parseExpr();
        expect(")");
        return parseDesignator(std::move(e));
    }
    if (m_tok.is("["))
        return parseDesignator(parseArrayLiteral());
    NodePtr n = parseLiteralOrName();
    if (!n)
        fail("an expression");
    return parseDesignator(std::move(n));
}

NodePtr ParserBase::parseNew()
{
    // The position is taken before shift(), so the node sits at 'new'.
    SourcePos pos = m_tok.pos;
    shift();
    NodePtr create = createNode(expectIdent("a class name"), pos);
    // Without '(' the creation is passed to callNode. With '(' the postfix chain parses the
    // arguments as a call on the create node.
    return parseDesignator(m_tok.is("(") ? std::move(create) : callNode(std::move(create)));
}

NodePtr ParserBase::parsePrefix(std::string op)
{
    auto u = make(NodeKind::Unary);
    u->text = std::move(op);
    // The node is made before shift(), so it sits at the operator. The operand comes from
    // parseUnary, so "- - x" nests two Unary nodes.
    shift();
    u->add(parseUnary());
    return u;
}

} // namespace qv::engine
