/*
 * Turns C-dialect source into tokens one at a time. next() first skips blanks and both comment
 * forms, then picks the token kind from the leading characters. stringLiteral() reads quoted text
 * and hands each escape to appendEscape. All position tracking, and the identifier, number and
 * symbol readers, belong to the single LexCursor member.
 */
#include "engine/front/c_lexer.h"

namespace qv::engine {

Token CLexer::next()
{
    // This loops because a comment may be followed by more blanks and another comment; it stops
    // only when neither comment form starts here.
    for (;;) {
        m_cur.skipBlanks(false);
        if (m_cur.peek() == '/' && m_cur.peek(1) == '/')
            m_cur.skipRestOfLine();
        else if (m_cur.peek() == '/' && m_cur.peek(1) == '*')
            m_cur.skipBlockComment("/*", "*/");
        else
            break;
    }
    if (m_cur.atEnd())
        return Token{TokKind::End, m_cur.here(), {}, {}, 0, 0};
    char c = m_cur.peek();
    if (m_cur.startsIdentifier())
        return m_cur.identifier();
    // OR-ing with 0x20 folds 'X' to 'x', so 0X also counts. A hex digit must follow, or "0x" is
    // read as the decimal 0 and then an identifier.
    if (c == '0' && (m_cur.peek(1) | 0x20) == 'x' && isHexChar(m_cur.peek(2))) {
        SourcePos start = m_cur.here();
        m_cur.advance(2);
        return m_cur.radixNumber(start, 16);
    }
    if (isDigitChar(c))
        return m_cur.decimalNumber();
    if (c == '"' || c == '\'')
        return stringLiteral();
    // Each longer operator is listed ahead of its prefixes: "<<=" before "<<" before "<".
    Token t = m_cur.symbol({"===", "!==", "<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||", "++", "--",
                            "+=",  "-=",  "*=",  "/=",  "%=", "&=", "|=", "^=", "<<", ">>", "+",  "-",
                            "*",   "/",   "%",   "=",   "<",  ">",  "!",  "~",  "&",  "|",  "^",  "(",
                            ")",   "[",   "]",   "{",   "}",  ",",  ".",  ";",  ":",  "?",  "#"});
    // An End kind here means the character is in no list.
    if (t.kind == TokKind::End)
        m_cur.unexpectedCharacter();
    return t;
}

// "a\tb" or 'a\'b': the text up to the same quote on the same line.
Token CLexer::stringLiteral()
{
    Token t;
    t.pos = m_cur.here();
    t.kind = TokKind::Str;
    char quote = m_cur.peek();
    m_cur.advance();
    for (;;) {
        char c = m_cur.peek();
        // A string cannot span lines: a quote still open at a line break or at end of input is
        // reported at the opening quote.
        if (m_cur.atEnd() || c == '\n' || c == '\r')
            throw SyntaxError("Unterminated string", t.pos);
        m_cur.advance();
        if (c == quote)
            return t;
        // The backslash is already consumed, so appendEscape takes the escaped character. An
        // escaped quote such as \' therefore never reaches the closing-quote test.
        if (c == '\\')
            appendEscape(m_cur, t.text, t.pos);
        else
            t.text += c;
    }
}

} // namespace qv::engine
