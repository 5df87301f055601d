#pragma once
// The JScript and C++Script front-ends: source text to the dialect-neutral
// syntax tree. Both share the C statement and expression grammar; they differ
// in declarations (JScript "var" and "function", C++Script typed ones) and in
// how a unit is named ("import" against "#include").

#include "engine/front/c_lexer.h"
#include "engine/front/lowering.h"
#include "engine/front/parser_base.h"

namespace qv::engine {

enum class CFlavor : std::uint8_t {
    JScript,
    CppScript
};

class CParser : private ParserBase {
public:
    CParser(std::string_view source, std::int32_t firstLine, CFlavor flavor);
    // Throws SyntaxError at the first fault.
    NodePtr parseUnit();

private:
    bool isKeyword(std::string_view lower) const override;

    // Declarations
    bool atDeclaration() const;
    bool atFunction() const;
    void parseInclude(Node& unit);
    NodePtr parseFunction(bool typedResult);
    void parseParams(Node& routine);
    NodePtr parseTypeName();
    // Variables into the current scope; initial values become assignments.
    NodePtr parseVariables();

    // Statements
    NodePtr parseStatement();
    NodePtr parseBlock();
    NodePtr parseSimpleStatement();
    void refuseInnerStep() const;
    NodePtr parseOperand();
    NodePtr parseIf();
    NodePtr parseWhile();
    NodePtr parseDoWhile();
    NodePtr parseFor();
    NodePtr parseSwitch();
    NodePtr parseTry();
    NodePtr parseReturn();
    NodePtr parseThrow();

    // Expressions
    NodePtr parseExpr() override;
    NodePtr parseUnary() override;

    CLexer m_lexer;
    CFlavor m_flavor;
    bool m_stepAllowed = false;       // the next operand may be followed by ++ or -- (see refuseInnerStep)
    DeclaredNames* m_scope = nullptr; // where declarations go: the unit or the routine being read
};

} // namespace qv::engine
