#pragma once
// What the JScript, C++Script and BasicScript parsers share: reading tokens,
// the depth bound, binary operators from a precedence table, and the
// postfix chain of member access, indexing and calls.

#include "engine/front/lex_cursor.h"
#include "engine/syntax/node.h"

#include <functional>
#include <span>
#include <utility>

namespace qv::engine {

// One precedence level: each entry maps a token (a symbol, or a word in lower
// case) to the tree's operator.
struct OperatorLevel {
    std::initializer_list<std::pair<std::string_view, std::string_view>> ops;
};

class ParserBase {
protected:
    explicit ParserBase(TokenSource& lexer) : m_lex(lexer) {}
    virtual ~ParserBase() = default;

    virtual bool isKeyword(std::string_view lower) const = 0;
    // The operand below the loosest binary level: prefix operators, then a primary.
    virtual NodePtr parseUnary() = 0;

    void shift() { m_tok = m_lex.next(); }
    bool accept(std::string_view sym);
    bool acceptWord(std::string_view kw);
    void expect(std::string_view sym);
    void expectWord(std::string_view kw);
    std::string expectIdent(const char* what);
    [[noreturn]] void fail(const std::string& expected) const;
    NodePtr make(NodeKind k) const { return std::make_unique<Node>(k, m_tok.pos); }

    struct DepthGuard {
        explicit DepthGuard(ParserBase& p);
        ~DepthGuard() { --m_p.m_depth; }
        ParserBase& m_p;
    };

    // Left-associative levels, loosest first, over operands from parseUnary()
    // or the given routine.
    NodePtr parseBinary(std::span<const OperatorLevel> levels, const std::function<NodePtr()>& operand = {},
                        std::size_t level = 0);
    // base {'.' ident | '[' exprs ']' | '(' args ')'}
    NodePtr parseDesignator(NodePtr base);
    // '[' [expr {',' expr}] ']': an array literal
    NodePtr parseArrayLiteral();
    // A literal or a name as the current token, or null.
    NodePtr parseLiteralOrName();
    virtual NodePtr parseExpr() = 0;

    TokenSource& m_lex;
    Token m_tok;
    int m_depth = 0;

private:
    void parseArgs(Node& call, std::string_view closer);
};

}  // namespace qv::engine
