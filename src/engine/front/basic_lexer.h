#pragma once
// The BasicScript lexer: ' and REM comments, strings in double quotes with
// "" for a quote, &H hexadecimal numbers, and line ends as the symbol "\n"
// (a line ending in " _" goes on on the next one).

#include "engine/front/lex_cursor.h"

namespace qv::engine {

class BasicLexer : public TokenSource {
public:
    BasicLexer(std::string_view source, std::int32_t firstLine)
        : m_cur(source, firstLine)
    { }
    Token next() override;

private:
    // Blanks, comments and continued lines; true when a line end follows.
    bool skipToToken();
    Token stringLiteral();

    LexCursor m_cur;
};

} // namespace qv::engine
