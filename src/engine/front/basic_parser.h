#pragma once
// The BasicScript front-end: source text to the dialect-neutral syntax tree.
// Statements end with the line or ':'; blocks close with "End If", "Next",
// "Loop" and the like; a function's result is set by assigning to its name
// (as in PascalScript) or by Return.

#include "engine/front/basic_lexer.h"
#include "engine/front/lowering.h"
#include "engine/front/parser_base.h"

namespace qv::engine {

class BasicParser : private ParserBase {
public:
    BasicParser(std::string_view source, std::int32_t firstLine);
    // Throws SyntaxError at the first fault.
    NodePtr parseUnit();

private:
    bool isKeyword(std::string_view lower) const override;

    // Declarations
    void parseImports(Node& unit);
    NodePtr parseRoutine();
    void parseParams(Node& routine);
    NodePtr parseTypeName();
    NodePtr parseDim();
    void parseConst(Node& owner);

    // Statements
    bool atStatementEnd() const;
    void endStatement();
    void parseStatements(Node& into, std::initializer_list<std::string_view> enders);
    void expectEnd(std::string_view what);
    NodePtr parseStatement();
    NodePtr parseIf();
    NodePtr parseIfBlock(NodePtr cond);
    NodePtr parseFor();
    NodePtr parseWhile();
    NodePtr parseDo();
    NodePtr parseSelect();
    NodePtr parseTry();
    NodePtr parseWith();
    NodePtr parseJump();
    NodePtr parseAssignOrCall();

    // Expressions
    NodePtr parseExpr() override;
    NodePtr parseNot();
    NodePtr parseUnary() override;
    NodePtr parseTarget();

    BasicLexer m_lexer;
    DeclaredNames* m_scope = nullptr; // where Dim puts its variables: the unit or the routine being read
};

} // namespace qv::engine
