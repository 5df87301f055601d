#pragma once
// The PascalScript lexer: identifiers, numbers, strings with '' and #nn
// character codes, operators, and the three comment forms ({ }, (* *), //).

#include "engine/front/lex_cursor.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::engine {

class Lexer : public TokenSource {
public:
    explicit Lexer(std::string_view source, std::int32_t firstLine = 1) : m_cur(source, firstLine) {}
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

std::string toLower(std::string_view s);
std::string toUpper(std::string_view s);
bool equalsNoCase(std::string_view a, std::string_view b);
void appendUtf8(std::string& out, std::uint32_t cp);

}  // namespace qv::engine
