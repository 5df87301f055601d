// HTML fragments from the service rendered as plain text for speech and memos.
#include "core/funcs_system.h"

#include "core/funcs_text.h"

#include <array>
#include <cctype>
#include <charconv>
#include <utility>

namespace qv {

namespace {

// Line breaks are Windows-style. atLineStart and the blank-line folding in HTMLToTXT both look for
// this exact pair.
constexpr std::string_view LineBreak = "\r\n";

// Elements that stand on lines of their own.
constexpr std::array<std::string_view, 26> BlockElements = {
    "address", "article", "blockquote", "center", "dd", "div", "dl", "dt", "footer", "form",    "h1",    "h2", "h3",
    "h4",      "h5",      "h6",         "header", "hr", "li",  "ol", "p",  "pre",    "section", "table", "tr", "ul",
};

// Named entities decoded while rendering; others stay as they are written.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> NamedEntities = {{
    {"amp", "&"},
    {"lt", "<"},
    {"gt", ">"},
    {"quot", "\""},
    {"apos", "'"},
    {"nbsp", " "},
    {"copy", "\u00A9"},
    {"reg", "\u00AE"},
    {"hellip", "\u2026"},
}};

bool isBlock(std::string_view name)
{
    for (std::string_view block : BlockElements) {
        if (block == name)
            return true;
    }
    return false;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

// Zero, surrogate halves and values above U+10FFFF become U+FFFD; everything else is standard
// UTF-8. For example, "&#233;" gives 0xE9, written as the two bytes 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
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

// Renders in a single pass. m_pos is the read position, m_out collects the text, and
// m_preformatted switches whitespace handling inside pre.
class Renderer {
public:
    explicit Renderer(std::string_view html)
        : m_html(html)
    { }

    std::string run()
    {
        while (m_pos < m_html.size()) {
            const char c = m_html[m_pos];
            // A "<" that starts no tag and a "&" that starts no known entity fall through and are
            // copied as ordinary characters, so "a < b" stays as written.
            if (c == '<' && tag())
                continue;
            if (c == '&' && entity())
                continue;
            text(c);
            ++m_pos;
        }
        // Trailing spaces and line breaks are trimmed from the result.
        while (!m_out.empty() && isSpace(m_out.back()))
            m_out.pop_back();
        return std::move(m_out);
    }

private:
    bool atLineStart() const { return m_out.empty() || m_out.ends_with(LineBreak); }

    // Always adds a break, even at a line start, so "<br><br>" gives an empty line. Spaces before
    // the break are dropped, so no line ends in a blank.
    void lineBreak()
    {
        while (!m_out.empty() && m_out.back() == ' ')
            m_out.pop_back();
        m_out += LineBreak;
    }

    // Unlike lineBreak, adds nothing at a line start, so nested blocks such as "<div><p>" give one
    // break, not two.
    void blockBoundary()
    {
        if (!atLineStart())
            lineBreak();
    }

    void text(char c)
    {
        if (m_preformatted) {
            if (c == '\n')
                lineBreak();
            else if (c != '\r')
                m_out += c;
            return;
        }
        // Outside pre, each run of whitespace becomes one space, and none is written at a line
        // start. atLineStart is tested first, so back() is never read on empty output.
        if (isSpace(c)) {
            if (!atLineStart() && m_out.back() != ' ')
                m_out += ' ';
            return;
        }
        m_out += c;
    }

    // Reads a tag at m_pos; false when the "<" does not start one.
    bool tag()
    {
        // An unclosed comment swallows the rest of the text.
        if (m_html.substr(m_pos).starts_with("<!--")) {
            const auto end = m_html.find("-->", m_pos + 4);
            m_pos = end == std::string_view::npos ? m_html.size() : end + 3;
            return true;
        }
        std::size_t p = m_pos + 1;
        const bool closing = p < m_html.size() && m_html[p] == '/';
        if (closing)
            ++p;
        // Only a letter, "!" or "?" after "<" or "</" makes a tag. "<!doctype>" and "<?xml?>" are
        // read and then ignored by element, while "< 3" stays text.
        if (p >= m_html.size()
            || !(std::isalpha(static_cast<unsigned char>(m_html[p])) || m_html[p] == '!' || m_html[p] == '?'))
            return false;
        std::size_t nameEnd = p;
        // The name ends at a blank, ">" or "/", so "<BR/>" reads as "br" after lowering.
        while (nameEnd < m_html.size() && !isSpace(m_html[nameEnd]) && m_html[nameEnd] != '>' && m_html[nameEnd] != '/')
            ++nameEnd;
        const std::string name = LowerCase(m_html.substr(p, nameEnd - p));
        // m_pos moves past the tag before element runs, so a script or style skip searches from
        // after the opening tag.
        m_pos = tagEnd(nameEnd);
        element(name, closing);
        return true;
    }

    // The position after the ">" that ends a tag.
    std::size_t tagEnd(std::size_t p) const
    {
        const std::size_t end = HtmlTagEnd(m_html, p);
        return end == std::string_view::npos ? m_html.size() : end + 1;
    }

    // The position after the closing tag of `name` from m_pos on (letter case
    // ignored), or the end of the text when it is never closed.
    std::size_t closingTagEnd(const std::string& name) const
    {
        for (auto p = m_html.find("</", m_pos); p != std::string_view::npos; p = m_html.find("</", p + 2)) {
            if (LowerCase(m_html.substr(p + 2, name.size())) == name)
                return tagEnd(p + 2 + name.size());
        }
        return m_html.size();
    }

    void element(const std::string& name, bool closing)
    {
        // Script and style content is dropped whole, up to its closing tag or the end of the text.
        if (!closing && (name == "script" || name == "style")) {
            m_pos = closingTagEnd(name);
            return;
        }
        if (name == "br") {
            lineBreak();
        } else if (isBlock(name)) {
            blockBoundary();
            // pre is a flag, not a depth, so the first closing pre ends preformatted text.
            if (name == "pre")
                m_preformatted = !closing;
        } else if (name == "td" || name == "th") {
            if (closing && !atLineStart())
                m_out += ' ';
        }
    }

    // Decodes an entity at m_pos; false when the "&" does not start a known one.
    bool entity()
    {
        // Entities are short; looking further would make a text of many "&" slow.
        constexpr std::size_t MaxEntity = 12;
        // The ";" must come within 12 characters after "&". "&amp" without one stays text.
        const auto found = m_html.substr(m_pos + 1, MaxEntity).find(';');
        if (found == std::string_view::npos)
            return false;
        const std::size_t semicolon = m_pos + 1 + found;
        const std::string_view body = m_html.substr(m_pos + 1, semicolon - m_pos - 1);
        // "&#65;" and "&#x41;" both give "A". Empty digits, stray characters or a value too large
        // for 32 bits leave the text as written.
        if (body.size() > 1 && body[0] == '#') {
            const bool hex = body[1] == 'x' || body[1] == 'X';
            const std::string_view digits = body.substr(hex ? 2 : 1);
            std::uint32_t cp = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
                return false;
            appendUtf8(m_out, cp);
            m_pos = semicolon + 1;
            return true;
        }
        for (const auto& [entityName, value] : NamedEntities) {
            if (entityName == body) {
                // nbsp is written straight into the output as a space, so unlike source whitespace
                // it is not collapsed.
                m_out += value;
                m_pos = semicolon + 1;
                return true;
            }
        }
        return false;
    }

    std::string_view m_html;
    std::size_t m_pos = 0;
    std::string m_out;
    bool m_preformatted = false;
};

} // namespace

// Quoted attribute values may hold ">", so <a title="1>0"> ends at its last ">". An unclosed quote
// gives npos, which tagEnd turns into the end of the text.
std::size_t HtmlTagEnd(std::string_view html, std::size_t from)
{
    char quote = 0;
    for (std::size_t i = from; i < html.size(); ++i) {
        const char c = html[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string HTMLToTXT(std::string_view html)
{
    std::string text = Renderer(html).run();
    // These four entities are not in NamedEntities, so the renderer leaves them as written and
    // they are replaced here.
    text = ReplaceAll(text, "&laquo;", "\u00AB");
    text = ReplaceAll(text, "&raquo;", "\u00BB");
    text = ReplaceAll(text, "&mdash;", "\u2014");
    text = ReplaceAll(text, "&bull;", "\u2022");
    // A second pass folds the pairs the first one leaves adjacent: three breaks in a row become
    // two, then one.
    for (int pass = 0; pass < 2; ++pass)
        text = ReplaceAll(text, "\r\n\r\n", "\r\n");
    return text;
}

} // namespace qv
