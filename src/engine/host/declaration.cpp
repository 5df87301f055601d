/*
 * Parses the declaration texts a host registers, either a full routine header or a bare parameter
 * list, into Signature and ParamDecl records. DeclParser keeps one token of lookahead in m_tok,
 * which shift() fetches from the Lexer. accept, expect and ident consume that token, and fail
 * turns any mismatch into a RegistrationError that quotes the whole text and the position. Lexer
 * SyntaxErrors are rethrown the same way, so a caller only ever sees RegistrationError.
 * parseDeclaration and parseParameterList each build a parser over one text and require all of it
 * to be used.
 */
#include "engine/host/declaration.h"

#include "engine/front/lexer.h"

#include <limits>

namespace qv::engine {

namespace {

class DeclParser {
public:
    explicit DeclParser(std::string_view text)
        : m_text(text)
        , m_lex(text)
    {
        // Primes the lookahead so every method can inspect m_tok before consuming it.
        shift();
    }

    // Reads the kind, the name, an optional parenthesised parameter list and an optional ': type'
    // result. A trailing ';' is optional, but nothing may follow it.
    Signature signature()
    {
        Signature s;
        if (m_tok.isWord("procedure"))
            s.kind = RoutineKind::Procedure;
        else if (m_tok.isWord("function"))
            s.kind = RoutineKind::Function;
        else if (m_tok.isWord("constructor"))
            s.kind = RoutineKind::Constructor;
        else
            fail("'Procedure', 'Function' or 'Constructor'");
        shift();
        s.name = ident("a name");
        if (accept("(")) {
            // '()' leaves params empty.
            if (!m_tok.is(")"))
                s.params = params(")");
            expect(")");
        }
        if (accept(":")) {
            s.result = type();
            // A procedure given a result type is promoted, so 'Procedure f: Integer' registers as
            // a function. A constructor keeps its kind.
            if (s.kind == RoutineKind::Procedure)
                s.kind = RoutineKind::Function;
        }
        accept(";");
        atEnd();
        return s;
    }

    // Reads ';'-separated groups such as 'const a, b: string = 'x''. Every name in a group shares
    // the same type node, mode and default node. The list stops at the closer, at the end of text,
    // or when a group is not followed by ';'.
    std::vector<ParamDecl> params(std::string_view closer)
    {
        std::vector<ParamDecl> out;
        do {
            // Lets a trailing ';' before the closer end the list instead of demanding another
            // name.
            if (m_tok.is(closer) || m_tok.kind == TokKind::End)
                break;
            ParamMode mode = ParamMode::Value;
            if (m_tok.isWord("const")) {
                mode = ParamMode::Const;
                shift();
            } else if (m_tok.isWord("var")) {
                mode = ParamMode::Var;
                shift();
            } else if (m_tok.isWord("out") && peekKind() == TokKind::Ident) {
                mode = ParamMode::Out;
                shift();
            } // else a name
            std::vector<std::string> names;
            do {
                names.push_back(ident("a parameter name"));
            } while (accept(","));
            std::shared_ptr<const Node> t;
            // Without ': type' the type stays null.
            if (accept(":"))
                t = type();
            std::shared_ptr<const Node> def;
            if (accept("="))
                def = defaultValue();
            for (auto& n : names)
                out.push_back(ParamDecl{n, t, mode, def});
        } while (accept(";"));
        return out;
    }

    void atEnd()
    {
        if (m_tok.kind != TokKind::End)
            fail("the end of the declaration");
    }

private:
    // Accepts a plain type name or 'array of X', and 'array of const' becomes an array of Variant.
    // Bounds such as 'array[0..9]' are not read, so they fail where 'of' is expected.
    std::shared_ptr<const Node> type()
    {
        if (m_tok.isWord("array")) {
            auto a = std::make_shared<Node>(NodeKind::ArrayType, m_tok.pos);
            shift();
            if (!m_tok.isWord("of"))
                fail("'of'");
            shift();
            auto e = makeNode(NodeKind::TypeRef, m_tok.pos);
            if (m_tok.isWord("const")) {
                e->text = "Variant";
                shift();
            } else {
                e->text = ident("a type name");
            }
            a->add(std::move(e));
            return a;
        }
        auto t = std::make_shared<Node>(NodeKind::TypeRef, m_tok.pos);
        t->text = ident("a type name");
        return t;
    }

    // Reads one literal with an optional sign: a number, a string, nil, True/False, or any other
    // identifier kept as a Name, such as an enumeration value. A sign before anything but a number
    // fails.
    std::shared_ptr<const Node> defaultValue()
    {
        bool negative = false;
        if (accept("-"))
            negative = true;
        else
            accept("+");
        std::shared_ptr<Node> n;
        switch (m_tok.kind) {
        case TokKind::Int:
            n = std::make_shared<Node>(NodeKind::Int, m_tok.pos);
            n->ival = negative ? -m_tok.ival : m_tok.ival;
            break;
        case TokKind::Float:
            if (negative && m_tok.text == "9223372036854775808") {
                // The lowest 64-bit value: its digits alone do not fit an integer.
                n = std::make_shared<Node>(NodeKind::Int, m_tok.pos);
                n->ival = std::numeric_limits<std::int64_t>::min();
                break;
            }
            n = std::make_shared<Node>(NodeKind::Float, m_tok.pos);
            n->fval = negative ? -m_tok.fval : m_tok.fval;
            break;
        case TokKind::Str:
            if (negative)
                fail("a number");
            n = std::make_shared<Node>(NodeKind::Str, m_tok.pos);
            n->text = m_tok.text;
            break;
        case TokKind::Ident:
            if (negative)
                fail("a number");
            if (m_tok.lower == "nil") {
                n = std::make_shared<Node>(NodeKind::Nil, m_tok.pos);
            } else if (m_tok.lower == "true" || m_tok.lower == "false") {
                n = std::make_shared<Node>(NodeKind::Bool, m_tok.pos);
                // True stores 1 and False stores 0 in ival.
                n->ival = m_tok.lower == "true";
            } else {
                n = std::make_shared<Node>(NodeKind::Name, m_tok.pos);
                n->text = m_tok.text;
            }
            break;
        default:
            fail("a default value");
        }
        // Every case that reaches here has the literal as the current token, so one shift consumes
        // it.
        shift();
        return n;
    }

    std::string ident(const char* what)
    {
        if (m_tok.kind != TokKind::Ident)
            fail(what);
        std::string s = m_tok.text;
        shift();
        return s;
    }
    bool accept(std::string_view sym)
    {
        if (!m_tok.is(sym))
            return false;
        shift();
        return true;
    }
    void expect(std::string_view sym)
    {
        if (!accept(sym))
            fail("'" + std::string(sym) + "'");
    }
    // Looks one token past m_tok without consuming it.
    TokKind peekKind() const
    {
        try {
            return m_lex.peekToken().kind;
        } catch (const SyntaxError&) {
            return TokKind::End; // shift() reports the fault
        }
    }
    // Every lexing fault becomes a RegistrationError, so a bad declaration never escapes as a
    // SyntaxError.
    void shift()
    {
        try {
            m_tok = m_lex.next();
        } catch (const SyntaxError& e) {
            throw RegistrationError(message(e.what(), e.pos));
        }
    }
    [[noreturn]] void fail(const std::string& expected)
    {
        std::string found = m_tok.kind == TokKind::End ? "end of text" : "'" + m_tok.text + "'";
        // An Int token is shown by its value rather than its text.
        if (m_tok.kind == TokKind::Int)
            found = std::to_string(m_tok.ival);
        std::string what = "expected ";
        what.append(expected).append(" but found ").append(found);
        throw RegistrationError(message(what, m_tok.pos));
    }
    // Built with append: GCC 12 at -O3 warns wrongly about chained operator+ here.
    std::string message(std::string_view what, SourcePos pos) const
    {
        std::string m = "Bad declaration \"";
        m.append(m_text).append("\": ").append(what).append(" at ").append(pos.text());
        return m;
    }

    std::string_view m_text;
    Lexer m_lex;
    Token m_tok;
};

} // namespace

// Counts only the leading parameters that have no default, stopping at the first one that does.
// For (a; b = 1; c) it gives 1, even though c has no default.
std::size_t Signature::requiredCount() const
{
    std::size_t n = 0;
    for (const auto& p : params) {
        if (p.defaultValue)
            break;
        ++n;
    }
    return n;
}

Signature parseDeclaration(std::string_view text)
{
    return DeclParser(text).signature();
}

std::vector<ParamDecl> parseParameterList(std::string_view text)
{
    DeclParser p(text);
    auto params = p.params("");
    // Rejects anything left after the list, such as a stray ')'.
    p.atEnd();
    return params;
}

} // namespace qv::engine
