#pragma once
// The PascalScript lexer: identifiers, numbers, strings with '' and #nn
// character codes, operators, and the three comment forms ({ }, (* *), //).

#include "engine/front/lex_cursor.h"
#include "engine/value/text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::engine {

class Lexer : public TokenSource {
public:
    explicit Lexer(std::string_view source, std::int32_t firstLine = 1)
        : m_cur(source, firstLine)
    { }
    Token next() override;
    // The token next() would return, without taking it.
    Token peekToken() const
    {
        Lexer ahead(*this);
        return ahead.next();
    }

private:
    void skipBlanksAndComments();
    Token stringLiteral();

    LexCursor m_cur;
};

} // namespace qv::engine
