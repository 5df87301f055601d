#include "scripthost/controls/bounded_html.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <queue>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {

namespace {

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that never hold others.
bool isVoid(std::string_view name)
{
    return isOneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                          "track", "wbr"});
}

// Elements that start a line: a word does not run on through them.
bool endsWord(std::string_view name)
{
    return isOneOf(name, {"blockquote", "body",  "br",    "caption", "center", "dd", "div",   "dl", "dt", "h1",
                          "h2",         "h3",    "h4",    "h5",      "h6",     "hr", "li",    "ol", "p",  "pre",
                          "qt",         "table", "tbody", "td",      "tfoot",  "th", "thead", "tr", "ul"});
}

bool isTablePart(std::string_view name)
{
    return isOneOf(name, {"tr", "td", "th", "thead", "tbody", "tfoot", "caption", "colgroup"});
}

// A new element of openers ends an open one of closes, unless one of stops
// stands between them.
struct ImpliedEnd {
    std::array<std::string_view, 3> openers;
    std::array<std::string_view, 3> closes;
    std::array<std::string_view, 4> stops;
};

constexpr std::array<ImpliedEnd, 5> ImpliedEnds = {{
    {{"td", "th"}, {"td", "th"}, {"tr", "table"}},
    {{"tr"}, {"tr"}, {"table", "thead", "tbody", "tfoot"}},
    {{"thead", "tbody", "tfoot"}, {"thead", "tbody", "tfoot"}, {"table"}},
    {{"li"}, {"li"}, {"ul", "ol"}},
    {{"dt", "dd"}, {"dt", "dd"}, {"dl"}},
}};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name)
{
    return !name.empty() && std::find(names.begin(), names.end(), name) != names.end();
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trimAsciiSpace(std::string_view text)
{
    while (!text.empty() && isAsciiSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isAsciiSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A number of a size attribute as the toolkit takes it: spaces around it and
// a "+" before it are no part of it.
std::string_view attributeNumberText(std::string_view value)
{
    value = trimAsciiSpace(value);
    if (!value.empty() && value[0] == '+')
        value.remove_prefix(1);
    return value;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allOf(std::string_view text, bool (*test)(char))
{
    return std::all_of(text.begin(), text.end(), test);
}

bool isNameChar(char c)
{
    return isLetter(c) || isDigit(c);
}

bool isKeyChar(char c)
{
    return isNameChar(c) || c == '-' || c == '_' || c == ':' || c == '.';
}

char lowerChar(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), lowerChar);
    return out;
}

// The byte length of a character the toolkit takes for a space at i (its
// spaces include some beyond ASCII), or 0. Its skipping of spaces between the
// parts of a tag passes over every one but the paragraph separator.
std::size_t spaceAt(std::string_view s, std::size_t i, bool paragraphSeparator = true)
{
    const auto byte = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0U; };
    if (isAsciiSpace(s[i]))
        return 1;
    if (byte(0) == 0xC2 && (byte(1) == 0x85 || byte(1) == 0xA0))
        return 2;
    if (byte(0) == 0xE2 && byte(1) == 0x80 && byte(2) == 0xA9)
        return paragraphSeparator ? 3 : 0;
    const bool wide = (byte(0) == 0xE1 && byte(1) == 0x9A && byte(2) == 0x80)
                      || (byte(0) == 0xE2 && byte(1) == 0x80
                          && ((byte(2) >= 0x80 && byte(2) <= 0x8A) || byte(2) == 0xA8 || byte(2) == 0xAF))
                      || (byte(0) == 0xE2 && byte(1) == 0x81 && byte(2) == 0x9F)
                      || (byte(0) == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80);
    return wide ? 3 : 0;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The named entities that stand for ASCII characters. Others name letters and
// signs beyond ASCII, which no size, unit or name is made of: they are left
// as written.
std::optional<char> asciiEntity(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, char>, 10> Names = {{{"amp", '&'},
                                                                                 {"AMP", '&'},
                                                                                 {"lt", '<'},
                                                                                 {"LT", '<'},
                                                                                 {"gt", '>'},
                                                                                 {"GT", '>'},
                                                                                 {"quot", '"'},
                                                                                 {"QUOT", '"'},
                                                                                 {"apos", '\''},
                                                                                 {"percnt", '%'}}};
    for (const auto& [entity, c] : Names)
        if (entity == name)
            return c;
    return std::nullopt;
}

// What the toolkit reads for "&name;" in a word: one character, or nothing
// when it shows the entity as written (or it names no ASCII character).
std::optional<std::string> resolveEntity(std::string_view name)
{
    if (const auto c = asciiEntity(name))
        return std::string(1, *c);
    if (name.size() < 2 || name[0] != '#')
        return std::nullopt;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    if (!digits.empty() && digits[0] == '+')
        digits.remove_prefix(1);
    std::uint32_t code = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || code == 0 || code > 0x10FFFF
        || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    // The toolkit reads 0x80 to 0x9F as Windows' Latin-1; none of them is ASCII.
    std::string out;
    appendUtf8(out, code >= 0x80 && code < 0xA0 ? char32_t(0xFFFD) : char32_t(code));
    return out;
}

// A name the toolkit would resolve in a value passed on: kept as written, since
// it stands for no ASCII character.
bool startsOtherEntity(std::string_view text, std::size_t at)
{
    std::size_t end = at + 1;
    while (end < text.size() && end - at <= 9 && isNameChar(text[end]))
        ++end;
    return end > at + 1 && end < text.size() && text[end] == ';' && isLetter(text[at + 1])
           && !asciiEntity(text.substr(at + 1, end - at - 1));
}

// A value written so that the toolkit reads it back as it is.
void appendQuoted(std::string& out, std::string_view value)
{
    out += '"';
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"')
            out += "&quot;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&' && !startsOtherEntity(value, i))
            out += "&amp;";
        else
            out += c;
    }
    out += '"';
}

std::string formatNumber(double value)
{
    std::array<char, 32> buffer{};
    const auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 3);
    std::string out(buffer.data(), ec == std::errc() ? end : buffer.data());
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.')
            out.pop_back();
    }
    return out;
}

// ---- Tags, read as the toolkit reads them.

struct Attribute {
    std::string key;   // lower case
    std::string value; // entities resolved
    bool plain;        // written so that the toolkit reads it back as here
    bool entity;       // its value holds an entity
};

struct Tag {
    bool closing = false;
    std::string name; // lower case, entities resolved
    std::vector<Attribute> attributes;
    bool selfClosed = false;
    bool plain = true;                        // the toolkit reads the text as this bound does
    std::size_t end = std::string_view::npos; // after its '>'; npos when the document ends first
};

class TagReader {
public:
    TagReader(std::string_view html, std::size_t at)
        : m_s(html)
        , m_pos(at)
    { }

    // A tag at '<' followed by a letter or by '/'.
    Tag read()
    {
        Tag tag;
        ++m_pos;
        tag.closing = m_s[m_pos] == '/';
        if (tag.closing)
            ++m_pos;
        const std::size_t nameStart = m_pos;
        tag.name = lower(word());
        const std::string_view rawName = m_s.substr(nameStart, m_pos - nameStart);
        tag.plain = !rawName.empty() && isLetter(rawName[0]) && allOf(rawName, isNameChar);
        if (!tag.closing && m_pos < m_s.size() && spaceAt(m_s, m_pos) != 0)
            attributes(tag);
        // The rest up to '>' is passed over; any '/' in it closes the element.
        while (m_pos < m_s.size() && m_s[m_pos] != '>') {
            if (m_s[m_pos] == '/' && !tag.closing)
                tag.selfClosed = true;
            else if (!isAsciiSpace(m_s[m_pos]))
                tag.plain = false;
            ++m_pos;
        }
        tag.end = m_pos < m_s.size() ? m_pos + 1 : std::string_view::npos;
        return tag;
    }

private:
    void attributes(Tag& tag)
    {
        while (m_pos < m_s.size()) {
            skipSpace(tag);
            if (m_pos >= m_s.size() || m_s[m_pos] == '>' || m_s[m_pos] == '/')
                break;
            const std::size_t keyStart = m_pos;
            std::string key = lower(word());
            if (key.empty())
                break;
            const std::string_view rawKey = m_s.substr(keyStart, m_pos - keyStart);
            bool plain = allOf(rawKey, isKeyChar);
            bool entity = false;
            skipSpace(tag);
            std::string value = "1";
            if (m_pos < m_s.size() && m_s[m_pos] == '=') {
                ++m_pos;
                skipSpace(tag);
                const std::size_t valueStart = m_pos;
                bool closed = true;
                value = word(&closed);
                const std::string_view raw = m_s.substr(valueStart, m_pos - valueStart);
                const bool quoted = !raw.empty() && (raw[0] == '"' || raw[0] == '\'');
                entity = raw.find('&') != std::string_view::npos;
                plain = plain && closed
                        && (quoted ? raw[0] == '"' || raw.find('\\') == std::string_view::npos
                                   : raw.find_first_of("\"'`") == std::string_view::npos);
            }
            if (value.empty())
                continue; // the toolkit drops it too
            tag.attributes.push_back({std::move(key), std::move(value), plain, entity});
        }
    }

    void skipSpace(Tag& tag)
    {
        while (m_pos < m_s.size()) {
            const std::size_t length = spaceAt(m_s, m_pos, false);
            if (length == 0)
                return;
            if (length > 1)
                tag.plain = false;
            m_pos += length;
        }
    }

    // A word: in double quotes (entities resolved), in single quotes (as
    // written; a quote after a backslash does not end it), or bare up to a
    // space, '=', '<', '>' or "/>" (entities resolved).
    std::string word(bool* closed = nullptr)
    {
        std::string out;
        if (m_pos >= m_s.size())
            return out;
        const char quote = m_s[m_pos];
        if (quote == '"' || quote == '\'') {
            ++m_pos;
            while (m_pos < m_s.size()) {
                const char c = m_s[m_pos];
                if (c == quote && (quote == '"' || m_s[m_pos - 1] != '\\')) {
                    ++m_pos;
                    return out;
                }
                if (c == '&' && quote == '"') {
                    out += entity();
                } else {
                    out += c;
                    ++m_pos;
                }
            }
            if (closed)
                *closed = false;
            return out;
        }
        while (m_pos < m_s.size()) {
            const char c = m_s[m_pos];
            if (c == '>' || c == '<' || c == '=' || (c == '/' && m_pos + 1 < m_s.size() && m_s[m_pos + 1] == '>')
                || spaceAt(m_s, m_pos) != 0)
                break;
            if (c == '&') {
                out += entity();
            } else {
                out += c;
                ++m_pos;
            }
        }
        return out;
    }

    // At '&': an entity of up to eight characters ended by ';'.
    std::string entity()
    {
        const std::size_t from = m_pos + 1;
        for (std::size_t i = from; i < m_s.size() && i - from < 9 && spaceAt(m_s, i) == 0; ++i) {
            if (m_s[i] != ';')
                continue;
            if (const auto text = resolveEntity(m_s.substr(from, i - from))) {
                m_pos = i + 1;
                return *text;
            }
            break;
        }
        ++m_pos;
        return "&";
    }

    std::string_view m_s;
    std::size_t m_pos;
};

// ---- Sizes in a style.

struct Ceiling {
    double pixels;
    double percent;
    double bare; // a number without a unit
};

// The ceiling for a property whose numbers are sizes; none for the others.
std::optional<Ceiling> ceilingOf(std::string_view property)
{
    using C = HtmlCeilings;
    if (property == "font-size")
        return Ceiling{C::fontSize, 200, C::fontSize};
    if (property == "font") // its bare numbers are weights
        return Ceiling{C::fontSize, 200, 1000};
    if (property == "line-height") // a bare number is a multiple of the font
        return Ceiling{C::lineHeight, C::lineHeightPercent, C::lineHeightPercent / 100};
    if (isOneOf(property, {"width", "min-width", "max-width"}))
        return Ceiling{C::width, 100, C::width};
    const auto startsWith = [property](std::string_view prefix) { return property.substr(0, prefix.size()) == prefix; };
    if (startsWith("margin") || startsWith("padding") || startsWith("border")
        || isOneOf(property, {"height", "min-height", "max-height", "text-indent", "letter-spacing", "word-spacing",
                              "-qt-block-indent", "-qt-list-indent"}))
        return Ceiling{C::length, 100, C::length};
    return std::nullopt;
}

// Pixels in one of a unit; an em counted as the largest font.
double pixelsPer(std::string_view unit)
{
    static constexpr std::array<std::pair<std::string_view, double>, 10> Units = {{{"pt", 4.0 / 3},
                                                                                   {"pc", 16},
                                                                                   {"in", 96},
                                                                                   {"cm", 96 / 2.54},
                                                                                   {"mm", 96 / 25.4},
                                                                                   {"q", 96 / 101.6},
                                                                                   {"em", HtmlCeilings::fontSize},
                                                                                   {"rem", HtmlCeilings::fontSize},
                                                                                   {"ex", HtmlCeilings::fontSize / 2},
                                                                                   {"ch", HtmlCeilings::fontSize / 2}}};
    for (const auto& [name, pixels] : Units)
        if (name == unit)
            return pixels;
    return 1;
}

// One value of a size property held to its ceiling: numbers with their units,
// words, colours, functions and quoted names; nullopt when it holds anything
// else, which could read otherwise in the toolkit. changed tells whether a
// number was lowered.
std::optional<std::string> boundSizes(std::string_view value, const Ceiling& ceiling, bool& changed)
{
    std::string out;
    std::size_t i = 0;
    while (i < value.size()) {
        const char c = value[i];
        const std::size_t start = i;
        if (isAsciiSpace(c) || c == ',' || c == '/') {
            out += c;
            ++i;
        } else if (c == '"' || c == '\'') {
            const std::size_t close = value.find(c, i + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            i = close + 1;
            out.append(value.substr(start, i - start));
        } else if (c == '#' || c == '!' || isLetter(c) || c == '_'
                   || (c == '-' && i + 1 < value.size() && (isLetter(value[i + 1]) || value[i + 1] == '-'))) {
            ++i;
            while (i < value.size() && (isKeyChar(value[i]) && value[i] != ':' && value[i] != '.'))
                ++i;
            if (i < value.size() && value[i] == '(') { // a function: rgb(1, 2, 3)
                const std::size_t close = value.find(')', i);
                if (close == std::string_view::npos
                    || value.substr(i + 1, close - i - 1).find_first_of("(\"'") != std::string_view::npos)
                    return std::nullopt;
                i = close + 1;
            }
            out.append(value.substr(start, i - start));
        } else if (isDigit(c) || c == '.' || c == '+' || c == '-') {
            const bool negative = c == '-';
            if (c == '+' || c == '-')
                ++i;
            const std::size_t numberStart = i;
            while (i < value.size() && (isDigit(value[i]) || value[i] == '.'))
                ++i;
            double number = 0;
            const auto [end, ec] = std::from_chars(value.data() + numberStart, value.data() + i, number);
            if (ec != std::errc() || end != value.data() + i)
                return std::nullopt;
            const std::size_t unitStart = i;
            while (i < value.size() && (isLetter(value[i]) || value[i] == '%'))
                ++i;
            const std::string unit = lower(value.substr(unitStart, i - unitStart));
            double max = 0;
            if (unit == "%")
                max = ceiling.percent;
            else if (unit.empty())
                max = ceiling.bare;
            else
                max = ceiling.pixels / pixelsPer(unit);
            if (number > max) {
                changed = true;
                out += negative ? "-" : "";
                out += formatNumber(max) + unit;
            } else {
                out.append(value.substr(start, i - start));
            }
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// A style attribute's declarations with every size held to its ceiling. A
// declaration the toolkit might read otherwise than this bound (comments,
// escapes, braces, an unclosed quote) is left out. nullopt when nothing changed.
std::optional<std::string> boundStyle(std::string_view style, int& reduced)
{
    std::vector<std::string_view> declarations;
    std::size_t start = 0;
    char quote = 0;
    for (std::size_t i = 0; i <= style.size(); ++i) {
        const char c = i < style.size() ? style[i] : ';';
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            declarations.push_back(style.substr(start, i - start));
            start = i + 1;
        }
    }
    if (quote != 0)
        declarations.push_back(style.substr(start)); // an unclosed quote: left out below
    bool changed = false;
    std::string out;
    for (std::string_view declaration : declarations) {
        declaration = trimAsciiSpace(declaration);
        if (declaration.empty())
            continue;
        const std::size_t colon = declaration.find(':');
        const std::string property = lower(trimAsciiSpace(declaration.substr(0, std::min(colon, declaration.size()))));
        const std::string_view value =
            colon == std::string_view::npos ? "" : trimAsciiSpace(declaration.substr(colon + 1));
        const bool readable = colon != std::string_view::npos && !property.empty()
                              && allOf(property, [](char c) { return isNameChar(c) || c == '-'; })
                              && std::none_of(declaration.begin(), declaration.end(),
                                              [](char c) {
                                                  return c == '\\' || c == '{' || c == '}' || c == '<' || c == '@'
                                                         || (static_cast<unsigned char>(c) < 0x20 && c != '\t');
                                              })
                              && declaration.find("/*") == std::string_view::npos
                              && std::count(declaration.begin(), declaration.end(), '"') % 2 == 0
                              && std::count(declaration.begin(), declaration.end(), '\'') % 2 == 0;
        // Another type of line height adds the height to each line or fixes a
        // percentage as pixels: left out, so that every line height is bounded.
        if (!readable || property == "-qt-line-height-type") {
            changed = true;
            ++reduced;
            continue;
        }
        std::string kept(value);
        if (const auto ceiling = ceilingOf(property)) {
            bool lowered = false;
            const auto bounded = boundSizes(value, *ceiling, lowered);
            if (!bounded) {
                changed = true;
                ++reduced;
                continue;
            }
            if (lowered) {
                changed = true;
                ++reduced;
            }
            kept = *bounded;
        }
        if (!out.empty())
            out += "; ";
        out += std::string(declaration.substr(0, colon)) + ":" + kept;
    }
    if (!changed)
        return std::nullopt;
    return out;
}

// A number as the toolkit reads a size attribute: spaces around it, a sign, a
// fraction and an exponent allowed.
std::optional<double> attributeNumber(std::string_view value)
{
    value = attributeNumberText(value);
    double number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (value.empty() || (ec != std::errc() && ec != std::errc::result_out_of_range)
        || end != value.data() + value.size())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range)
        number = value[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return number;
}

// ---- The bound.

// The places of one table's grid: rows times the widest row, where a row's
// width counts its cells' column spans and the spans of cells above that reach
// into it.
struct TableGrid {
    int rows = 0;
    int columns = 0;
    int rowsReached = 0; // by row spans
    int rowWidth = 0;
    int spannedWidth = 0; // of cells from rows above that reach this one
    int pendingWidth = 0; // of this row's cells that reach the rows below
    std::priority_queue<std::pair<int, int>, std::vector<std::pair<int, int>>, std::greater<>> spans; // end, width
    int area() const { return std::max(rows, rowsReached) * std::max(columns, 1); }
};

class Bounder {
public:
    Bounder(std::string_view html, const HtmlLimits& limits)
        : m_limits(limits)
        , m_html(cutToSize(html, limits.maxBytes))
        , m_truncated(m_html.size() < html.size())
    {
        m_out.reserve(m_html.size());
    }

    BoundedHtml run()
    {
        while (m_pos < m_html.size()) {
            const std::size_t open = m_html.find('<', m_pos);
            text(m_html.substr(m_pos, std::min(open, m_html.size()) - m_pos));
            if (open == std::string_view::npos)
                break;
            m_pos = open;
            markup();
        }
        return {std::move(m_out), cuts()};
    }

private:
    struct OpenElement {
        std::string name;
        bool kept;
    };

    // The prefix of at most maxBytes, ending neither inside a tag nor inside a
    // character.
    static std::string_view cutToSize(std::string_view html, std::size_t maxBytes)
    {
        if (html.size() <= maxBytes)
            return html;
        std::string_view kept = html.substr(0, maxBytes);
        const std::size_t open = kept.rfind('<');
        if (open != std::string_view::npos && kept.find('>', open) == std::string_view::npos)
            return kept.substr(0, open);
        std::size_t end = kept.size();
        while (end > 0 && (static_cast<unsigned char>(html[end]) & 0xC0) == 0x80)
            --end;
        return kept.substr(0, end);
    }

    // Inside a style element: nothing is shown.
    bool hidden() const { return m_hiddenFrom != NotHidden; }

    // Text, with an invisible break opportunity in a word too long.
    void text(std::string_view text)
    {
        if (hidden())
            return;
        std::size_t i = 0;
        while (i < text.size()) {
            if (isAsciiSpace(text[i])) {
                m_word = 0;
                m_out += text[i++];
                continue;
            }
            std::size_t next = i + 1;
            if (text[i] == '&') { // an entity is one character
                const std::size_t semicolon = text.substr(i, 11).find(';');
                if (semicolon != std::string_view::npos)
                    next = i + semicolon + 1;
            }
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80)
                ++next;
            if (m_word >= m_limits.maxWord) {
                m_out += "\u200B";
                m_word = 0;
                ++m_wordsBroken;
            }
            m_out.append(text.substr(i, next - i));
            ++m_word;
            i = next;
        }
    }

    // Markup passed on as written: a comment or a declaration.
    void markupAsWritten(std::string_view markup)
    {
        if (!hidden())
            m_out.append(markup);
    }

    // At '<': the toolkit takes every '<' for the start of a tag. Those this
    // bound reads as tags are passed on in a form read the same by both; any
    // other is shown as written.
    void markup()
    {
        const std::string_view rest = m_html.substr(m_pos);
        if (rest.substr(0, 4) == "<!--") {
            const std::size_t end = m_html.find("-->", m_pos + 4);
            const std::size_t next = end == std::string_view::npos ? m_html.size() : end + 3;
            markupAsWritten(m_html.substr(m_pos, next - m_pos));
            m_pos = next;
            return;
        }
        const char next = rest.size() > 1 ? rest[1] : 0;
        if (next == '!') { // a declaration
            const std::size_t end = m_html.find('>', m_pos);
            const std::size_t after = end == std::string_view::npos ? m_html.size() : end + 1;
            markupAsWritten(m_html.substr(m_pos, after - m_pos));
            m_pos = after;
            return;
        }
        if (!isLetter(next) && next != '/') {
            text("&lt;");
            ++m_pos;
            return;
        }
        const std::size_t start = m_pos;
        Tag tag = TagReader(m_html, m_pos).read();
        if (tag.end == std::string_view::npos) {
            // The document ends inside the tag: the toolkit would still make an element of it.
            ++m_unreadable;
            m_pos = m_html.size();
            return;
        }
        m_pos = tag.end;
        if (tag.name.empty() || !isLetter(tag.name[0]) || !allOf(tag.name, isNameChar)) {
            ++m_unreadable;
            return;
        }
        const std::string_view raw = m_html.substr(start, tag.end - start);
        if (endsWord(tag.name))
            m_word = 0;
        if (tag.closing)
            closeTag(tag, raw);
        else
            openTag(tag, raw);
    }

    void openTag(Tag& tag, std::string_view raw)
    {
        const std::string& name = tag.name;
        const bool leaf = isVoid(name) || tag.selfClosed || name == "p"; // a paragraph: the next block ends it
        if (hidden()) {
            if (!leaf)
                push(name, false);
            return;
        }
        if (name == "style") { // a style sheet for the whole document
            ++m_styleSheets;
            if (!leaf) {
                m_hiddenFrom = m_stack.size();
                push(name, false);
            }
            return;
        }
        closeImplied(name);
        bool kept = true;
        bool changed = false;
        if (name == "table") {
            kept = int(m_grids.size()) < m_limits.maxTableDepth && insideKeptTable();
            if (!kept)
                ++m_tablesFlattened;
        } else if (name == "tr") {
            kept = insideKeptTable() && ensureTable() && addRow();
        } else if (name == "td" || name == "th") {
            kept = insideKeptTable() && ensureTable() && ensureRow() && addCell(tag, changed);
        } else if (isTablePart(name)) {
            kept = insideKeptTable();
        } else if (name == "li") {
            kept = m_listItems < m_limits.maxListItems;
            if (kept) {
                ++m_listItems;
            } else {
                ++m_itemsMerged;
                m_out += "<br>"; // its text on a line of its own
            }
        }
        if (kept && !leaf && m_depth >= m_limits.maxDepth) {
            kept = false;
            ++m_tooDeep;
        }
        if (!leaf)
            push(name, kept);
        if (!kept)
            return;
        changed = boundAttributes(tag) || changed;
        if (tag.plain && !changed
            && std::all_of(tag.attributes.begin(), tag.attributes.end(), [](const Attribute& a) { return a.plain; }))
            m_out.append(raw);
        else
            writeTag(tag);
    }

    void closeTag(const Tag& tag, std::string_view raw)
    {
        const std::size_t index = topOf(tag.name);
        if (index == 0) {
            // A stray end tag: it may still end an element the bound does not keep open (a paragraph).
            if (!hidden())
                m_out += tag.plain ? std::string(raw) : "</" + tag.name + ">";
            return;
        }
        const bool kept = m_stack[index - 1].kept;
        popTo(index - 1);
        if (kept && !hidden())
            m_out += tag.plain ? std::string(raw) : "</" + tag.name + ">";
    }

    void writeTag(const Tag& tag)
    {
        m_out += '<' + tag.name;
        for (const Attribute& a : tag.attributes) {
            if (a.key.empty() || !isLetter(a.key[0]) || !allOf(a.key, isKeyChar))
                continue;
            m_out += ' ' + a.key + '=';
            appendQuoted(m_out, a.value);
        }
        m_out += tag.selfClosed ? "/>" : ">";
    }

    // Sizes held to their ceilings; true when one changed.
    bool boundAttributes(Tag& tag)
    {
        bool changed = false;
        std::vector<Attribute> kept;
        kept.reserve(tag.attributes.size());
        for (Attribute& a : tag.attributes) {
            // A size is passed on as this bound read it.
            if (a.entity
                && isOneOf(a.key,
                           {"style", "width", "height", "border", "cellpadding", "cellspacing", "colspan", "rowspan"}))
                a.plain = false;
            std::optional<double> ceiling;
            bool percent = false;
            if (a.key == "width") {
                ceiling = HtmlCeilings::width;
                percent = true;
            } else if (a.key == "height") {
                ceiling = HtmlCeilings::length;
                percent = true;
            } else if (isOneOf(a.key, {"border", "cellpadding", "cellspacing"})) {
                ceiling = HtmlCeilings::length;
            } else if (a.key == "style") {
                if (auto style = boundStyle(a.value, m_sizesReduced)) {
                    a.value = std::move(*style);
                    a.plain = false;
                    changed = true;
                }
            }
            if (ceiling) {
                std::string_view number = a.value;
                const bool isPercent = percent && !number.empty() && number.back() == '%';
                if (isPercent)
                    number.remove_suffix(1);
                const std::optional<double> n = attributeNumber(number);
                if (!n || std::isnan(*n)) {
                    // Not a size the bound can read: left out.
                    changed = true;
                    ++m_sizesReduced;
                    continue;
                }
                const double max = isPercent ? 100 : *ceiling;
                if (*n > max || *n < 0) {
                    a.value = formatNumber(std::clamp(*n, 0.0, max)) + (isPercent ? "%" : "");
                    a.plain = false;
                    changed = true;
                    ++m_sizesReduced;
                }
            }
            kept.push_back(std::move(a));
        }
        tag.attributes = std::move(kept);
        return changed;
    }

    // ---- Tables.

    // A row or cell outside any table makes the toolkit start one there; a
    // cell after its row ended makes it start a table inside the table. Both
    // are written out, so that they are counted.
    bool ensureTable()
    {
        if (topOf("table") != 0)
            return true;
        if (int(m_grids.size()) >= m_limits.maxTableDepth || m_depth >= m_limits.maxDepth)
            return false;
        m_out += "<table>";
        push("table", true);
        return true;
    }

    bool ensureRow()
    {
        if (topOf("tr") > topOf("table"))
            return m_stack[topOf("tr") - 1].kept;
        if (m_depth >= m_limits.maxDepth || !addRow())
            return false;
        m_out += "<tr>";
        push("tr", true);
        return true;
    }

    bool growGrid(TableGrid& grid, const TableGrid& grown)
    {
        const long long cells = m_cells - grid.area() + grown.area();
        if (cells > m_limits.maxCells)
            return false;
        m_cells = int(cells);
        return true;
    }

    bool addRow()
    {
        TableGrid& grid = m_grids.back();
        TableGrid grown;
        grown.rows = grid.rows + 1;
        grown.columns = grid.columns;
        grown.rowsReached = grid.rowsReached;
        if (!growGrid(grid, grown)) {
            ++m_rowsMerged;
            return false;
        }
        grid.rows = grown.rows;
        grid.rowWidth = 0;
        grid.spannedWidth += grid.pendingWidth;
        grid.pendingWidth = 0;
        while (!grid.spans.empty() && grid.spans.top().first < grid.rows) {
            grid.spannedWidth -= grid.spans.top().second;
            grid.spans.pop();
        }
        return true;
    }

    int span(Tag& tag, std::string_view key, bool& changed)
    {
        for (Attribute& a : tag.attributes) {
            if (a.key != key)
                continue;
            const std::string_view v = attributeNumberText(a.value);
            long long n = 0;
            const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            const bool number =
                !v.empty() && end == v.data() + v.size() && (ec == std::errc() || ec == std::errc::result_out_of_range);
            if (!number) {
                a.value = "1"; // the toolkit reads no span there
                a.plain = false;
                changed = true;
                return 1;
            }
            const int shown =
                ec == std::errc::result_out_of_range || n > m_limits.maxSpan ? m_limits.maxSpan : int(std::max(1LL, n));
            if (shown != n) {
                a.value = std::to_string(shown);
                a.plain = false;
                changed = true;
                ++m_sizesReduced;
            }
            return shown;
        }
        return 1;
    }

    void setSpan(Tag& tag, std::string_view key, int value)
    {
        for (Attribute& a : tag.attributes) {
            if (a.key == key) {
                a.value = std::to_string(value);
                a.plain = false;
            }
        }
    }

    bool addCell(Tag& tag, bool& changed)
    {
        TableGrid& grid = m_grids.back();
        int columns = span(tag, "colspan", changed);
        int rows = span(tag, "rowspan", changed);
        const auto grownBy = [&grid](int c, int r) {
            TableGrid grown;
            grown.rows = grid.rows;
            grown.columns = std::max(grid.columns, grid.rowWidth + grid.spannedWidth + c);
            grown.rowsReached = std::max(grid.rowsReached, grid.rows - 1 + r);
            return grown;
        };
        TableGrid grown = grownBy(columns, rows);
        if (!growGrid(grid, grown)) {
            // Spans that do not fit are lowered before the cell goes.
            grown = grownBy(1, 1);
            if ((columns == 1 && rows == 1) || !growGrid(grid, grown)) {
                ++m_cellsMerged;
                return false;
            }
            ++m_sizesReduced;
            changed = true;
            setSpan(tag, "colspan", 1);
            setSpan(tag, "rowspan", 1);
            columns = rows = 1;
        }
        grid.columns = grown.columns;
        grid.rowsReached = grown.rowsReached;
        grid.rowWidth += columns;
        if (rows > 1) {
            grid.pendingWidth += columns;
            grid.spans.emplace(grid.rows - 1 + rows, columns);
        }
        return true;
    }

    // ---- Open elements.

    void push(const std::string& name, bool kept)
    {
        m_open[name].push_back(m_stack.size());
        m_stack.push_back({name, kept});
        if (!kept)
            return;
        ++m_depth;
        if (name == "table")
            m_grids.emplace_back();
    }

    // 1 + the index of the innermost open element of that name; 0 when none.
    std::size_t topOf(std::string_view name) const
    {
        const auto found = m_open.find(std::string(name));
        return found == m_open.end() || found->second.empty() ? 0 : found->second.back() + 1;
    }

    // Ends what a new cell, row, item or table section ends without an end tag.
    void closeImplied(std::string_view name)
    {
        const auto rule = std::find_if(ImpliedEnds.begin(), ImpliedEnds.end(),
                                       [name](const ImpliedEnd& r) { return contains(r.openers, name); });
        if (rule == ImpliedEnds.end())
            return;
        std::size_t close = 0;
        std::size_t stop = 0;
        for (std::string_view c : rule->closes)
            if (!c.empty())
                close = std::max(close, topOf(c));
        for (std::string_view s : rule->stops)
            if (!s.empty())
                stop = std::max(stop, topOf(s));
        if (close > stop)
            popTo(close - 1);
    }

    // Closes the element at index and everything opened inside it.
    void popTo(std::size_t index)
    {
        while (m_stack.size() > index) {
            const OpenElement& top = m_stack.back();
            if (top.kept) {
                --m_depth;
                if (top.name == "table")
                    m_grids.pop_back(); // its places stay counted
            }
            if (m_stack.size() - 1 == m_hiddenFrom)
                m_hiddenFrom = NotHidden;
            m_open[top.name].pop_back();
            m_stack.pop_back();
        }
    }

    // A table's parts belong to the innermost table; a flattened table's go with it.
    bool insideKeptTable() const
    {
        const std::size_t table = topOf("table");
        return table == 0 || m_stack[table - 1].kept;
    }

    std::string cuts() const
    {
        std::string out;
        const auto add = [&out](int count, std::string_view what) {
            if (count == 0)
                return;
            out += (out.empty() ? "" : ", ") + std::to_string(count) + " " + std::string(what);
        };
        if (m_truncated)
            out = "cut to " + std::to_string(m_html.size()) + " bytes";
        add(m_tablesFlattened, "nested tables flattened");
        add(m_tooDeep, "elements nested too deep left out");
        add(m_rowsMerged, "table rows merged");
        add(m_cellsMerged, "table cells merged");
        add(m_itemsMerged, "list items merged");
        add(m_sizesReduced, "sizes reduced");
        add(m_wordsBroken, "breaks put in long words");
        add(m_styleSheets, "style sheets left out");
        add(m_unreadable, "unreadable tags left out");
        return out;
    }

    const HtmlLimits& m_limits;
    std::string_view m_html;
    bool m_truncated;
    std::size_t m_pos = 0;
    std::string m_out;
    std::vector<OpenElement> m_stack;
    std::unordered_map<std::string, std::vector<std::size_t>> m_open; // indices in m_stack by name
    std::vector<TableGrid> m_grids;                                   // of the kept tables open
    static constexpr std::size_t NotHidden = std::string_view::npos;
    std::size_t m_hiddenFrom = NotHidden; // the style element being left out
    int m_depth = 0;
    int m_word = 0; // characters since the last space
    int m_cells = 0;
    int m_listItems = 0;
    int m_tablesFlattened = 0;
    int m_tooDeep = 0;
    int m_rowsMerged = 0;
    int m_cellsMerged = 0;
    int m_itemsMerged = 0;
    int m_sizesReduced = 0;
    int m_styleSheets = 0;
    int m_wordsBroken = 0;
    int m_unreadable = 0;
};

} // namespace

BoundedHtml BoundHtml(std::string_view html, const HtmlLimits& limits)
{
    return Bounder(html, limits).run();
}

} // namespace qv
