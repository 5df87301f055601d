/*
 * Provides the character-level scanning every dialect lexer builds on. LexCursor walks a
 * string_view byte by byte and tracks line and column as it goes. Its identifier, number and
 * symbol readers each start at the cursor and leave it just past the token they return. Faults are
 * thrown as SyntaxError carrying a position taken from the cursor. appendEscape decodes one
 * backslash escape into UTF-8 for string readers that use them.
 */
#include "engine/front/lex_cursor.h"

#include "engine/front/lexer.h"

#include <charconv>

namespace qv::engine {

bool isDigitChar(char c)
{
    return c >= '0' && c <= '9';
}
bool isHexChar(char c)
{
    // OR-ing 0x20 folds 'A'..'F' onto 'a'..'f', so one range test covers both cases.
    return isDigitChar(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

namespace {
bool isIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isIdentChar(char c)
{
    return isIdentStart(c) || isDigitChar(c);
}
} // namespace

void LexCursor::advance()
{
    if (m_at >= m_src.size())
        return;
    char c = m_src[m_at++];
    // CR LF counts as one line break: the CR is skipped while an LF follows, and the LF then ends
    // the line. A lone CR ends a line by itself.
    if (c == '\n' || (c == '\r' && peek() != '\n')) {
        ++m_line;
        m_col = 1;
    } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
        ++m_col; // columns count code points, not bytes
    }
}

void LexCursor::skipBlanks(bool stopAtNewline)
{
    for (;;) {
        char c = peek();
        if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || (!stopAtNewline && (c == '\r' || c == '\n'))) {
            advance();
        } else if (static_cast<unsigned char>(c) == 0xEF && static_cast<unsigned char>(peek(1)) == 0xBB
                   && static_cast<unsigned char>(peek(2)) == 0xBF) {
            // Stepped over directly, leaving line and column unchanged.
            m_at += 3; // a byte-order mark
        } else {
            return;
        }
    }
}

void LexCursor::skipRestOfLine()
{
    while (!atEnd() && peek() != '\n' && peek() != '\r')
        advance();
}

void LexCursor::skipBlockComment(std::string_view open, std::string_view close)
{
    SourcePos start = here();
    advance(open.size());
    // Line breaks inside the comment still go through advance, so positions after it stay correct.
    while (!atEnd() && m_src.substr(m_at, close.size()) != close)
        advance();
    if (atEnd())
        throw SyntaxError("Unterminated comment", start);
    advance(close.size());
}

bool LexCursor::startsIdentifier() const
{
    return isIdentStart(peek());
}

Token LexCursor::identifier()
{
    Token t;
    t.pos = here();
    std::size_t start = m_at;
    while (isIdentChar(peek()))
        advance();
    t.kind = TokKind::Ident;
    t.text = std::string(text(start));
    t.lower = toLower(t.text);
    return t;
}

Token LexCursor::radixNumber(SourcePos start, int base)
{
    Token t;
    t.pos = start;
    std::size_t digits = m_at;
    while (base == 16 ? isHexChar(peek()) : isDigitChar(peek()))
        advance();
    std::uint64_t v = 0;
    // from_chars fails with invalid_argument when no digit was read ("$" alone) and with
    // result_out_of_range past 2^64-1. Either case is reported at start, the caller's position of
    // the prefix.
    auto r = std::from_chars(m_src.data() + digits, m_src.data() + m_at, v, base);
    if (r.ec != std::errc())
        throw SyntaxError(m_at == digits ? "Invalid number" : "Number too large", t.pos);
    t.kind = TokKind::Int;
    // Values above the int64 maximum keep their 64-bit pattern: $FFFFFFFFFFFFFFFF becomes -1.
    t.ival = static_cast<std::int64_t>(v);
    return t;
}

Token LexCursor::decimalNumber()
{
    Token t;
    t.pos = here();
    std::size_t start = m_at;
    while (isDigitChar(peek()))
        advance();
    bool real = false;
    // A dot counts only when a digit follows, so "1..5" reads as 1, then "..", then 5.
    if (peek() == '.' && isDigitChar(peek(1))) {
        real = true;
        advance();
        while (isDigitChar(peek()))
            advance();
    }
    // The exponent is taken only when digits follow it: "2e" stays the integer 2, with "e" left
    // for an identifier.
    if ((peek() | 0x20) == 'e'
        && (isDigitChar(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && isDigitChar(peek(2))))) {
        real = true;
        advance();
        if (peek() == '+' || peek() == '-')
            advance();
        while (isDigitChar(peek()))
            advance();
    }
    const char* b = m_src.data() + start;
    const char* e = m_src.data() + m_at;
    // An integer too large for int64 fails here and falls through to the double path below instead
    // of being an error.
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
    if (r.ec != std::errc())
        throw SyntaxError("Invalid number", t.pos);
    t.kind = TokKind::Float;
    t.fval = d;
    t.text.assign(b, e); // as written: "9223372036854775808" is the lowest 64-bit value's digits
    return t;
}

Token LexCursor::symbol(std::initializer_list<std::string_view> longestFirst)
{
    Token t;
    t.pos = here();
    // The first listed symbol that matches wins, so callers must put ":=" before ":" and "<="
    // before "<".
    for (auto sym : longestFirst) {
        if (m_src.substr(m_at, sym.size()) == sym) {
            advance(sym.size());
            t.kind = TokKind::Sym;
            t.text = std::string(sym);
            return t;
        }
    }
    // Nothing is consumed when no symbol fits; the caller checks for the End kind.
    return t;
}

void LexCursor::unexpectedCharacter() const
{
    char c = peek();
    const char* hex = "0123456789abcdef";
    // Control bytes and bytes above 126 are shown as two hex digits, e.g. a tab as "\x09".
    std::string shown = static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126
                            ? std::string("\\x") + hex[(c >> 4) & 15] + hex[c & 15]
                            : std::string(1, c);
    throw SyntaxError("Unexpected character '" + shown + "'", here());
}

void appendEscape(LexCursor& cur, std::string& out, SourcePos stringStart)
{
    char c = cur.peek();
    auto codePoint = [&](int digits) {
        std::uint32_t cp = 0;
        for (int i = 0; i < digits; ++i) {
            char h = cur.peek();
            if (!isHexChar(h))
                throw SyntaxError("Invalid escape in string", stringStart);
            cp = cp * 16 + static_cast<std::uint32_t>(isDigitChar(h) ? h - '0' : (h | 0x20) - 'a' + 10);
            cur.advance();
        }
        appendUtf8(out, cp);
    };
    switch (c) {
    case 'n':
        out += '\n';
        break;
    case 't':
        out += '\t';
        break;
    case 'r':
        out += '\r';
        break;
    case '0':
        out += '\0';
        break;
    case 'x':
        cur.advance();
        // These cases return without the final advance because codePoint has already consumed its
        // digits.
        codePoint(2);
        return;
    case 'u':
        cur.advance();
        codePoint(4);
        return;
    case '\\':
    case '\'':
    case '"':
        out += c;
        break;
    default:
        // Every escape fault is reported at the start of the string, not at the escape.
        throw SyntaxError("Invalid escape in string", stringStart);
    }
    cur.advance();
}

} // namespace qv::engine
