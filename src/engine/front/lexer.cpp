#include "engine/front/lexer.h"

#include <charconv>

namespace qv::engine {

namespace {
bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
}  // namespace

Lexer::Lexer(std::string_view source, std::int32_t firstLine) : m_src(source), m_line(firstLine) {}

void Lexer::advance()
{
    if (m_at >= m_src.size()) return;
    char c = m_src[m_at++];
    if (c == '\n' || (c == '\r' && peek() != '\n')) {
        ++m_line;
        m_col = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
        ++m_col;  // columns count code points, not bytes
    }
}

void Lexer::skipBlanksAndComments()
{
    for (;;) {
        char c = peek();
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            advance();
        } else if (c == '/' && peek(1) == '/') {
            while (m_at < m_src.size() && peek() != '\n' && peek() != '\r') advance();
        } else if (c == '{') {
            SourcePos start = here();
            while (m_at < m_src.size() && peek() != '}') advance();
            if (m_at >= m_src.size()) throw SyntaxError("Unterminated comment", start);
            advance();
        } else if (c == '(' && peek(1) == '*') {
            SourcePos start = here();
            advance();
            advance();
            while (m_at < m_src.size() && !(peek() == '*' && peek(1) == ')')) advance();
            if (m_at >= m_src.size()) throw SyntaxError("Unterminated comment", start);
            advance();
            advance();
        } else if (static_cast<unsigned char>(c) == 0xEF && static_cast<unsigned char>(peek(1)) == 0xBB &&
                   static_cast<unsigned char>(peek(2)) == 0xBF) {
            m_at += 3;  // a byte-order mark
        } else {
            return;
        }
    }
}

Token Lexer::next()
{
    skipBlanksAndComments();
    Token t;
    t.pos = here();
    if (m_at >= m_src.size()) return t;
    char c = peek();
    if (isIdentStart(c)) {
        std::size_t start = m_at;
        while (isIdentChar(peek())) advance();
        t.kind = TokKind::Ident;
        t.text = std::string(m_src.substr(start, m_at - start));
        t.lower = toLower(t.text);
        return t;
    }
    if (isDigit(c) || (c == '$' && isHex(peek(1)))) return number();
    if (c == '\'' || (c == '#' && (isDigit(peek(1)) || peek(1) == '$'))) return stringLiteral();
    static constexpr std::string_view kTwo[] = {":=", "<=", ">=", "<>", ".."};
    for (auto two : kTwo) {
        if (c == two[0] && peek(1) == two[1]) {
            advance();
            advance();
            t.kind = TokKind::Sym;
            t.text = std::string(two);
            return t;
        }
    }
    static constexpr std::string_view kOne = "+-*/=<>()[],.;:@^";
    if (kOne.find(c) != std::string_view::npos) {
        advance();
        t.kind = TokKind::Sym;
        t.text = std::string(1, c);
        return t;
    }
    throw SyntaxError(std::string("Unexpected character '") + (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126 ? std::string("\\x") + "0123456789abcdef"[(c >> 4) & 15] + "0123456789abcdef"[c & 15] : std::string(1, c)) + "'", t.pos);
}

Token Lexer::number()
{
    Token t;
    t.pos = here();
    std::size_t start = m_at;
    if (peek() == '$') {
        advance();
        std::size_t digits = m_at;
        while (isHex(peek())) advance();
        std::uint64_t v = 0;
        auto r = std::from_chars(m_src.data() + digits, m_src.data() + m_at, v, 16);
        if (r.ec != std::errc()) throw SyntaxError("Number too large", t.pos);
        t.kind = TokKind::Int;
        t.ival = static_cast<std::int64_t>(v);
        return t;
    }
    while (isDigit(peek())) advance();
    bool real = false;
    if (peek() == '.' && isDigit(peek(1))) {
        real = true;
        advance();
        while (isDigit(peek())) advance();
    }
    if ((peek() | 0x20) == 'e' && (isDigit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && isDigit(peek(2))))) {
        real = true;
        advance();
        if (peek() == '+' || peek() == '-') advance();
        while (isDigit(peek())) advance();
    }
    const char* b = m_src.data() + start;
    const char* e = m_src.data() + m_at;
    if (!real) {
        std::int64_t v = 0;
        auto r = std::from_chars(b, e, v);
        if (r.ec == std::errc()) {
            t.kind = TokKind::Int;
            t.ival = v;
            return t;
        }
    }
    double d = 0;
    auto r = std::from_chars(b, e, d);
    if (r.ec != std::errc()) throw SyntaxError("Invalid number", t.pos);
    t.kind = TokKind::Float;
    t.fval = d;
    t.text.assign(b, e);  // as written: "9223372036854775808" is the lowest 64-bit value's digits
    return t;
}

// 'It''s'#13#10'next' is one string token.
Token Lexer::stringLiteral()
{
    Token t;
    t.pos = here();
    t.kind = TokKind::Str;
    for (;;) {
        if (peek() == '\'') {
            advance();
            for (;;) {
                if (m_at >= m_src.size() || peek() == '\n' || peek() == '\r') throw SyntaxError("Unterminated string", t.pos);
                if (peek() == '\'') {
                    if (peek(1) == '\'') {
                        t.text += '\'';
                        advance();
                        advance();
                        continue;
                    }
                    advance();
                    break;
                }
                t.text += peek();
                advance();
            }
        } else if (peek() == '#' && (isDigit(peek(1)) || (peek(1) == '$' && isHex(peek(2))))) {
            advance();
            std::uint64_t cp = 0;
            bool hex = peek() == '$';
            if (hex) advance();
            std::size_t digits = m_at;
            while (hex ? isHex(peek()) : isDigit(peek())) advance();
            auto r = std::from_chars(m_src.data() + digits, m_src.data() + m_at, cp, hex ? 16 : 10);
            if (r.ec != std::errc() || cp > 0x10FFFF) throw SyntaxError("Invalid character code", t.pos);
            appendUtf8(t.text, static_cast<std::uint32_t>(cp));
        } else {
            return t;
        }
    }
}

}  // namespace qv::engine
