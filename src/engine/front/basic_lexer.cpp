/*
 * Turns BasicScript source into tokens through a LexCursor. next() first lets skipToToken() pass
 * blanks, comments and " _" continuations, and folds any run of line ends into one "\n" symbol.
 * Otherwise it reads a word (REM is dropped as a comment), an &H number, a decimal number, a
 * string literal or an operator.
 */
#include "engine/front/basic_lexer.h"

namespace qv::engine {

namespace {

bool isLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

} // namespace

bool BasicLexer::skipToToken()
{
    for (;;) {
        m_cur.skipBlanks(true);
        char c = m_cur.peek();
        // A ' comment runs to the end of the line; the loop then looks again, so the line end
        // after it is still reported.
        if (c == '\'') {
            m_cur.skipRestOfLine();
        } else if (c == '_') {
            // " _" at the end of a line continues the statement on the next one.
            std::size_t ahead = 1;
            while (m_cur.peek(ahead) == ' ' || m_cur.peek(ahead) == '\t')
                ++ahead;
            char after = m_cur.peek(ahead);
            // An underscore that is not followed by a line end is not a continuation and is left
            // for the identifier reader.
            if (!isLineEnd(after))
                return false;
            m_cur.advance(ahead);
            // "\r\n" counts as one line end, so the continuation passes both characters.
            if (after == '\r' && m_cur.peek(1) == '\n')
                m_cur.advance();
            m_cur.advance();
        } else {
            return isLineEnd(c);
        }
    }
}

Token BasicLexer::next()
{
    for (;;) {
        if (skipToToken()) {
            Token t{TokKind::Sym, m_cur.here(), "\n", {}, 0, 0};
            while (skipToToken())
                m_cur.advance(); // blank lines and comments make one line end
            return t;
        }
        if (m_cur.atEnd())
            return Token{TokKind::End, m_cur.here(), {}, {}, 0, 0};
        char c = m_cur.peek();
        if (m_cur.startsIdentifier()) {
            Token t = m_cur.identifier();
            if (t.lower != "rem")
                return t;
            m_cur.skipRestOfLine();
            continue;
        }
        // The | 0x20 accepts both "&H" and "&h"; "&" without a hex digit two places on stays the
        // concatenation operator.
        if (c == '&' && (m_cur.peek(1) | 0x20) == 'h' && isHexChar(m_cur.peek(2))) {
            SourcePos start = m_cur.here();
            m_cur.advance(2);
            return m_cur.radixNumber(start, 16);
        }
        if (isDigitChar(c))
            return m_cur.decimalNumber();
        if (c == '"')
            return stringLiteral();
        Token t = m_cur.symbol({"<<", ">>", "<>", "<=", ">=", "+=", "-=", "*=", "/=", "&=", "+", "-", "*",
                                "/",  "\\", "=",  "<",  ">",  "(",  ")",  "[",  "]",  ",",  ".", ":", "&"});
        // An End kind from symbol() means none of the listed symbols starts here.
        if (t.kind == TokKind::End)
            m_cur.unexpectedCharacter();
        return t;
    }
}

// "say ""hi""" is the text: say "hi"
Token BasicLexer::stringLiteral()
{
    Token t;
    t.pos = m_cur.here();
    t.kind = TokKind::Str;
    m_cur.advance();
    for (;;) {
        char c = m_cur.peek();
        if (m_cur.atEnd() || isLineEnd(c))
            throw SyntaxError("Unterminated string", t.pos);
        m_cur.advance();
        // A doubled quote puts one quote into the text and goes on; a single quote closes the
        // literal without being added.
        if (c == '"') {
            if (m_cur.peek() != '"')
                return t;
            m_cur.advance();
        }
        t.text += c;
    }
}

} // namespace qv::engine
