/*
 * Declares the parser for the Pascal dialect, which privately reuses ParserBase and overrides its
 * keyword test, its dereference test and its expression entry points. Declarations, statements and
 * expressions each have their own parse routines, and the expression routines run from lowest
 * precedence in parseExpr to highest in parseFactor.
 */
#pragma once
// PascalScript front-end: source text to the dialect-neutral syntax tree.

#include "engine/front/lexer.h"
#include "engine/front/parser_base.h"

namespace qv::engine {

class PascalParser : private ParserBase {
public:
    explicit PascalParser(std::string_view source, std::int32_t firstLine = 1);
    // Throws SyntaxError at the first fault.
    NodePtr parseUnit();

private:
    bool isKeyword(std::string_view lower) const override;
    // A pointer dereference is written with '^', so this override consumes that token.
    bool acceptDereference() override { return accept("^"); }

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
    NodePtr parseExpr() override;
    NodePtr parseSimple();
    // There is no separate unary level: the base's unary hook forwards straight to parseFactor.
    NodePtr parseUnary() override { return parseFactor(); }
    NodePtr parseFactor();
    NodePtr parseRangeOrExpr();
    NodePtr parseSetLiteral();

    Lexer m_lex;
};

bool isPascalKeyword(std::string_view lower);

} // namespace qv::engine
