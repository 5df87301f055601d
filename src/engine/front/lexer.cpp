/*
 * Tokenizes PascalScript on top of LexCursor. Each next() first skips blanks, line ends and the
 * three comment forms. It then chooses a reader by the first character: identifier, decimal
 * number, $hex number, string, or operator symbol. Any other character is a SyntaxError. At the
 * end of the text it returns an End token.
 */
#include "engine/front/lexer.h"

namespace qv::engine {

void Lexer::skipBlanksAndComments()
{
    for (;;) {
        m_cur.skipBlanks(false);
        char c = m_cur.peek();
        // An open brace always starts a comment in this dialect, so "{" never appears as a symbol.
        if (c == '/' && m_cur.peek(1) == '/')
            m_cur.skipRestOfLine();
        else if (c == '{')
            m_cur.skipBlockComment("{", "}");
        else if (c == '(' && m_cur.peek(1) == '*')
            m_cur.skipBlockComment("(*", "*)");
        else
            return;
    }
}

Token Lexer::next()
{
    skipBlanksAndComments();
    if (m_cur.atEnd())
        return Token{TokKind::End, m_cur.here(), {}, {}, 0, 0};
    char c = m_cur.peek();
    if (m_cur.startsIdentifier())
        return m_cur.identifier();
    if (isDigitChar(c))
        return m_cur.decimalNumber();
    // "$" needs a hex digit after it; otherwise it falls through to the symbol table, which has no
    // "$" and so rejects it.
    if (c == '$' && isHexChar(m_cur.peek(1))) {
        SourcePos start = m_cur.here();
        m_cur.advance();
        return m_cur.radixNumber(start, 16);
    }
    // "#" starts a string only as a character code, e.g. #13 or #$0D.
    if (c == '\'' || (c == '#' && (isDigitChar(m_cur.peek(1)) || m_cur.peek(1) == '$')))
        return stringLiteral();
    Token t = m_cur.symbol({":=", "<=", ">=", "<>", "..", "+", "-", "*", "/", "=", "<",
                            ">",  "(",  ")",  "[",  "]",  ",", ".", ";", ":", "@", "^"});
    if (t.kind == TokKind::End)
        m_cur.unexpectedCharacter();
    return t;
}

// 'It''s'#13#10'next' is one string token.
Token Lexer::stringLiteral()
{
    Token t;
    t.pos = m_cur.here();
    t.kind = TokKind::Str;
    // Quoted pieces and #codes that touch each other join into one token: 'a'#9'b' gives "a", a
    // tab, then "b".
    for (;;) {
        if (m_cur.peek() == '\'') {
            m_cur.advance();
            for (;;) {
                char c = m_cur.peek();
                if (m_cur.atEnd() || c == '\n' || c == '\r')
                    throw SyntaxError("Unterminated string", t.pos);
                m_cur.advance();
                if (c == '\'') {
                    // A doubled quote inside a piece is one literal quote; a single quote ends the
                    // piece.
                    if (m_cur.peek() != '\'')
                        break;
                    m_cur.advance();
                }
                t.text += c;
            }
        } else if (m_cur.peek() == '#'
                   && (isDigitChar(m_cur.peek(1)) || (m_cur.peek(1) == '$' && isHexChar(m_cur.peek(2))))) {
            m_cur.advance();
            bool hex = m_cur.peek() == '$';
            if (hex)
                m_cur.advance();
            // Number faults in a code are reported at the start of the whole string.
            Token code = m_cur.radixNumber(t.pos, hex ? 16 : 10);
            // Negative values come from hex codes past the int64 maximum, such as
            // #$FFFFFFFFFFFFFFFF, which reads as -1.
            if (code.ival < 0 || code.ival > 0x10FFFF)
                throw SyntaxError("Invalid character code", t.pos);
            appendUtf8(t.text, static_cast<std::uint32_t>(code.ival));
        } else {
            // Anything other than a quote or a #code ends the token, including blanks between
            // pieces.
            return t;
        }
    }
}

} // namespace qv::engine
