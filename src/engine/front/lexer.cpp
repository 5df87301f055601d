#include "engine/front/lexer.h"


namespace qv::engine {

std::string toLower(std::string_view s)
{
    std::string r(s);
    for (char& c : r) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

std::string toUpper(std::string_view s)
{
    std::string r(s);
    for (char& c : r) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return r;
}

bool equalsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

void appendUtf8(std::string& out, std::uint32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void Lexer::skipBlanksAndComments()
{
    for (;;) {
        m_cur.skipBlanks(false);
        char c = m_cur.peek();
        if (c == '/' && m_cur.peek(1) == '/') m_cur.skipRestOfLine();
        else if (c == '{') m_cur.skipBlockComment("{", "}");
        else if (c == '(' && m_cur.peek(1) == '*') m_cur.skipBlockComment("(*", "*)");
        else return;
    }
}

Token Lexer::next()
{
    skipBlanksAndComments();
    if (m_cur.atEnd()) return Token{TokKind::End, m_cur.here(), {}, {}, 0, 0};
    char c = m_cur.peek();
    if (m_cur.startsIdentifier()) return m_cur.identifier();
    if (isDigitChar(c)) return m_cur.decimalNumber();
    if (c == '$' && isHexChar(m_cur.peek(1))) {
        SourcePos start = m_cur.here();
        m_cur.advance();
        return m_cur.radixNumber(start, 16);
    }
    if (c == '\'' || (c == '#' && (isDigitChar(m_cur.peek(1)) || m_cur.peek(1) == '$'))) return stringLiteral();
    Token t = m_cur.symbol({":=", "<=", ">=", "<>", "..", "+", "-", "*", "/", "=", "<", ">", "(", ")", "[", "]", ",",
                            ".", ";", ":", "@", "^"});
    if (t.kind == TokKind::End) m_cur.unexpectedCharacter();
    return t;
}

// 'It''s'#13#10'next' is one string token.
Token Lexer::stringLiteral()
{
    Token t;
    t.pos = m_cur.here();
    t.kind = TokKind::Str;
    for (;;) {
        if (m_cur.peek() == '\'') {
            m_cur.advance();
            for (;;) {
                char c = m_cur.peek();
                if (m_cur.atEnd() || c == '\n' || c == '\r') throw SyntaxError("Unterminated string", t.pos);
                m_cur.advance();
                if (c == '\'') {
                    if (m_cur.peek() != '\'') break;
                    m_cur.advance();
                }
                t.text += c;
            }
        } else if (m_cur.peek() == '#' && (isDigitChar(m_cur.peek(1)) || (m_cur.peek(1) == '$' && isHexChar(m_cur.peek(2))))) {
            m_cur.advance();
            bool hex = m_cur.peek() == '$';
            if (hex) m_cur.advance();
            Token code = m_cur.radixNumber(t.pos, hex ? 16 : 10);
            if (code.ival < 0 || code.ival > 0x10FFFF) throw SyntaxError("Invalid character code", t.pos);
            appendUtf8(t.text, static_cast<std::uint32_t>(code.ival));
        } else {
            return t;
        }
    }
}

}  // namespace qv::engine
