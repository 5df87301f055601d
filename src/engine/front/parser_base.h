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
    explicit ParserBase(TokenSource& lexer)
        : m_tokens(lexer)
    { }
    virtual ~ParserBase() = default;

    virtual bool isKeyword(std::string_view lower) const = 0;
    // The operand below the loosest binary level: prefix operators, then a primary.
    virtual NodePtr parseUnary() = 0;

    void shift() { m_tok = m_tokens.next(); }
    bool accept(std::string_view sym);
    bool acceptWord(std::string_view kw);
    void expect(std::string_view sym);
    void expectWord(std::string_view kw);
    std::string expectIdent(const char* what);
    [[noreturn]] void fail(const std::string& expected) const;
    NodePtr make(NodeKind k) const { return makeNode(k, m_tok.pos); }

    struct DepthGuard {
        explicit DepthGuard(ParserBase& p);
        ~DepthGuard() { --m_p.m_depth; }
        ParserBase& m_p;
    };

    // Bounds the depth of the tree (nesting and operator chains alike), so that
    // every recursive walk over it stays well inside a thread's stack.
    static constexpr int kMaxDepth = 500;

    // The tree's operator when the current token is one of the level's, else "".
    std::string_view operatorAt(const OperatorLevel& level) const;
    // Takes the operator token and joins left with the operand that follows.
    NodePtr binaryWith(std::string_view op, NodePtr left, const std::function<NodePtr()>& right);
    // Left-associative levels, loosest first, over operands from parseUnary()
    // or the given routine.
    NodePtr parseBinary(std::span<const OperatorLevel> levels, const std::function<NodePtr()>& operand = {},
                        std::size_t level = 0);
    // base {'.' ident | '[' exprs ']' | '(' args ')' | dereference}
    NodePtr parseDesignator(NodePtr base);
    // A postfix dereference the dialect writes (PascalScript's '^'); objects are references already.
    virtual bool acceptDereference() { return false; }
    // '[' [expr {',' expr}] ']': an array literal
    NodePtr parseArrayLiteral();
    // A literal or a name as the current token, or null.
    NodePtr parseLiteralOrName();
    // primary -> literal | name | '(' expr ')' | '[' [expr {',' expr}] ']', then the postfix chain
    NodePtr parsePrimary();
    // 'new' ident ['(' args ')']: the class's Create
    NodePtr parseNew();
    // op operand, with the operator as the tree names it
    NodePtr parsePrefix(std::string op);
    virtual NodePtr parseExpr() = 0;

    // Arguments up to the closer (already past the opener), each added to call.
    void parseArgs(Node& call, std::string_view closer);

    TokenSource& m_tokens;
    Token m_tok;
    int m_depth = 0;
};

} // namespace qv::engine
