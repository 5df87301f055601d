#pragma once
// The lexer of the C-like dialects (JScript, C++Script): // and /* */
// comments, strings in double or single quotes with backslash escapes,
// 0x hexadecimal numbers and the C operators.

#include "engine/front/lex_cursor.h"

namespace qv::engine {

class CLexer : public TokenSource {
public:
    CLexer(std::string_view source, std::int32_t firstLine)
        : m_cur(source, firstLine)
    { }
    Token next() override;
    // The token next() would return, without taking it.
    Token peekToken() const
    {
        CLexer ahead(*this);
        return ahead.next();
    }

private:
    Token stringLiteral();

    LexCursor m_cur;
};

} // namespace qv::engine
