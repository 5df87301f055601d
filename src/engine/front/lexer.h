#pragma once
// The PascalScript lexer: identifiers, numbers, strings with '' and #nn
// character codes, operators, and the three comment forms ({ }, (* *), //).

#include "engine/value/script_error.h"
#include "engine/value/text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::engine {

enum class TokKind : std::uint8_t { End, Ident, Int, Float, Str, Sym };

struct Token {
    TokKind kind = TokKind::End;
    SourcePos pos;
    std::string text;   // identifier as written, decoded string, or the symbol
    std::string lower;  // identifiers only: lower case, for keyword and name checks
    std::int64_t ival = 0;
    double fval = 0;

    bool is(std::string_view sym) const { return kind == TokKind::Sym && text == sym; }
    bool isWord(std::string_view kw) const { return kind == TokKind::Ident && lower == kw; }
};

// A syntax error with its position; the front-end turns it into a diagnostic.
class SyntaxError : public std::runtime_error {
public:
    SyntaxError(const std::string& message, SourcePos pos) : std::runtime_error(message), pos(pos) {}
    SourcePos pos;
};

class Lexer {
public:
    explicit Lexer(std::string_view source, std::int32_t firstLine = 1);
    Token next();
    // The token next() would return, without taking it.
    Token peekToken() const
    {
        Lexer ahead(*this);
        return ahead.next();
    }

private:
    void skipBlanksAndComments();
    Token number();
    Token stringLiteral();
    char peek(std::size_t ahead = 0) const { return m_at + ahead < m_src.size() ? m_src[m_at + ahead] : '\0'; }
    void advance();
    SourcePos here() const { return {m_line, m_col}; }

    std::string_view m_src;
    std::size_t m_at = 0;
    std::int32_t m_line;
    std::int32_t m_col = 1;
};


}  // namespace qv::engine
