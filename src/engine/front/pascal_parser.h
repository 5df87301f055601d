#pragma once
// PascalScript front-end: source text to the dialect-neutral syntax tree.

#include "engine/front/lexer.h"
#include "engine/syntax/node.h"

namespace qv::engine {

class PascalParser {
public:
    explicit PascalParser(std::string_view source, std::int32_t firstLine = 1);
    // Throws SyntaxError at the first fault.
    NodePtr parseUnit();

private:
    // Declarations
    void parseUses(Node& unit);
    std::vector<std::pair<std::string, SourcePos>> parseNames(const char* what);
    void parseVarSection(Node& owner);
    void parseConstSection(Node& owner);
    NodePtr parseRoutine();
    void parseParams(Node& routine);
    void parseTypeSection(Node& owner);
    NodePtr parseType();
    NodePtr parseRecord();
    NodePtr parseArrayType();
    NodePtr parseTypedConstant(bool outermost);

    // Statements
    NodePtr parseBlock();
    void parseStatementList(Node& into, std::initializer_list<std::string_view> enders);
    NodePtr parseStatement();
    NodePtr parseIf();
    NodePtr parseCase();
    NodePtr parseFor();
    NodePtr parseWhile();
    NodePtr parseRepeat();
    NodePtr parseTry();
    NodePtr parseWith();

    // Expressions, lowest precedence first
    NodePtr parseExpr();
    NodePtr parseSimple();
    NodePtr parseTerm();
    std::string binaryOperator(int level) const;
    NodePtr binaryNode(std::string op, NodePtr left, NodePtr (PascalParser::*right)());
    NodePtr parseOperatorChain(int level, NodePtr (PascalParser::*operand)());
    NodePtr parseFactor();
    NodePtr parseDesignator(NodePtr base);
    NodePtr parseRangeOrExpr();
    NodePtr parseSetLiteral();
    void parseArgs(Node& call, std::string_view closer);

    // Tokens
    void shift();
    bool accept(std::string_view sym);
    bool acceptWord(std::string_view kw);
    void expect(std::string_view sym);
    void expectWord(std::string_view kw);
    std::string expectIdent(const char* what);
    [[noreturn]] void fail(const std::string& expected) const;
    NodePtr make(NodeKind k) const { return std::make_unique<Node>(k, m_tok.pos); }

    struct DepthGuard {
        explicit DepthGuard(PascalParser& p);
        ~DepthGuard() { --m_p.m_depth; }
        PascalParser& m_p;
    };

    Lexer m_lex;
    Token m_tok;
    int m_depth = 0;
};

bool isPascalKeyword(std::string_view lower);

}  // namespace qv::engine
