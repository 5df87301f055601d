#pragma once
// What every dialect's lexer does alike: walking the text with line and
// column, names, decimal numbers, symbols by longest match, and the token
// stream the parsers read.

#include "engine/value/script_error.h"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv::engine {

// Dialects whose statements end with the line give its end as the symbol "\n".
enum class TokKind : std::uint8_t {
    End,
    Ident,
    Int,
    Float,
    Str,
    Sym
};

struct Token {
    TokKind kind = TokKind::End;
    SourcePos pos;
    std::string text;  // identifier as written, decoded string, or the symbol
    std::string lower; // identifiers only: lower case, for keyword and name checks
    std::int64_t ival = 0;
    double fval = 0;

    bool is(std::string_view sym) const { return kind == TokKind::Sym && text == sym; }
    bool isWord(std::string_view kw) const { return kind == TokKind::Ident && lower == kw; }
};

// A syntax error with its position; the front-end turns it into a diagnostic.
class SyntaxError : public std::runtime_error {
public:
    SyntaxError(const std::string& message, SourcePos pos)
        : std::runtime_error(message)
        , pos(pos)
    { }
    SourcePos pos;
};

// The tokens of one source text, whatever its dialect.
class TokenSource {
public:
    virtual ~TokenSource() = default;
    virtual Token next() = 0;
};

class LexCursor {
public:
    LexCursor(std::string_view source, std::int32_t firstLine)
        : m_src(source)
        , m_line(firstLine)
    { }

    char peek(std::size_t ahead = 0) const { return m_at + ahead < m_src.size() ? m_src[m_at + ahead] : '\0'; }
    bool atEnd() const { return m_at >= m_src.size(); }
    void advance();
    void advance(std::size_t count)
    {
        while (count--)
            advance();
    }
    SourcePos here() const { return {m_line, m_col}; }
    std::string_view text(std::size_t from) const { return m_src.substr(from, m_at - from); }
    std::size_t offset() const { return m_at; }

    // Spaces, tabs and (unless stopAtNewline) line ends; a byte-order mark too.
    void skipBlanks(bool stopAtNewline);
    void skipRestOfLine();
    // From the opening delimiter past the closing one.
    void skipBlockComment(std::string_view open, std::string_view close);

    bool startsIdentifier() const;
    Token identifier();
    // digits ['.' digits] [('e'|'E') ['+'|'-'] digits]
    Token decimalNumber();
    // Digits of the given base after a prefix the caller has taken.
    Token radixNumber(SourcePos start, int base);
    // The longest of the symbols at the cursor, or an End token when none fits.
    Token symbol(std::initializer_list<std::string_view> longestFirst);
    [[noreturn]] void unexpectedCharacter() const;

private:
    std::string_view m_src;
    std::size_t m_at = 0;
    std::int32_t m_line;
    std::int32_t m_col = 1;
};

bool isDigitChar(char c);
bool isHexChar(char c);
// \n \t \r \\ \' \" \0 \xHH \uHHHH; the cursor stands after the backslash.
void appendEscape(LexCursor& cur, std::string& out, SourcePos stringStart);

} // namespace qv::engine
