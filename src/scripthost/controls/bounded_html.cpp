#include "scripthost/controls/bounded_html.h"

#include "core/funcs_system.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <initializer_list>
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

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

std::string lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The prefix of at most maxBytes, ending neither inside a tag nor inside a
// character.
std::string_view cutToSize(std::string_view html, std::size_t maxBytes)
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
            if (open == std::string_view::npos) {
                m_out.append(m_html.substr(m_pos));
                break;
            }
            m_out.append(m_html.substr(m_pos, open - m_pos));
            m_pos = open;
            if (!tag())
                break;
        }
        return {std::move(m_out), cuts()};
    }

private:
    struct OpenElement {
        std::string name;
        bool kept;
    };

    // One tag at m_pos ('<'); false when the text ends inside it (the rest is copied).
    bool tag()
    {
        if (m_html.substr(m_pos, 4) == "<!--") {
            const std::size_t end = m_html.find("-->", m_pos + 4);
            const std::size_t next = end == std::string_view::npos ? m_html.size() : end + 3;
            m_out.append(m_html.substr(m_pos, next - m_pos));
            m_pos = next;
            return true;
        }
        const bool closing = m_pos + 1 < m_html.size() && m_html[m_pos + 1] == '/';
        std::size_t nameEnd = m_pos + (closing ? 2 : 1);
        const std::size_t nameStart = nameEnd;
        while (nameEnd < m_html.size() && isNameChar(m_html[nameEnd]))
            ++nameEnd;
        if (nameEnd == nameStart || !std::isalpha(static_cast<unsigned char>(m_html[nameStart]))) {
            // Not a tag ("a < b", a declaration): passed on as it is.
            m_out += '<';
            ++m_pos;
            return true;
        }
        const std::size_t end = HtmlTagEnd(m_html, nameEnd);
        if (end == std::string_view::npos) {
            m_out.append(m_html.substr(m_pos));
            m_pos = m_html.size();
            return false;
        }
        const std::string name = lower(m_html.substr(nameStart, nameEnd - nameStart));
        const std::string_view text = m_html.substr(m_pos, end + 1 - m_pos);
        const std::size_t attributesAt = nameEnd - m_pos;
        m_pos = end + 1;
        if (closing)
            closeTag(name, text);
        else
            openTag(name, text, attributesAt);
        return true;
    }

    void openTag(const std::string& name, std::string_view text, std::size_t attributesAt)
    {
        const bool selfClosing = text.size() >= 2 && text[text.size() - 2] == '/';
        // A paragraph never holds another block: the next one ends it.
        if (isVoid(name) || selfClosing || name == "p") {
            m_out.append(text);
            return;
        }
        closeImplied(name);
        bool kept = true;
        if (name == "table") {
            kept = m_tables < m_limits.maxTableDepth && insideKeptTable();
            if (!kept)
                ++m_tablesFlattened;
        } else if (isTablePart(name)) {
            kept = insideKeptTable();
        }
        std::string tag(text);
        if (kept && (name == "table" || name == "td" || name == "th"))
            tag = clampAttributes(text, attributesAt);
        if (kept && (name == "td" || name == "th")) {
            const int span = m_lastSpan;
            kept = m_cells + span <= m_limits.maxCells;
            if (kept)
                m_cells += span;
            else
                ++m_cellsMerged;
        }
        if (kept && m_depth >= m_limits.maxDepth) {
            kept = false;
            ++m_tooDeep;
        }
        m_stack.push_back({name, kept});
        if (!kept)
            return;
        ++m_depth;
        if (name == "table")
            ++m_tables;
        m_out.append(tag);
    }

    void closeTag(const std::string& name, std::string_view text)
    {
        const auto found =
            std::find_if(m_stack.rbegin(), m_stack.rend(), [&name](const OpenElement& e) { return e.name == name; });
        if (found == m_stack.rend()) {
            // A stray end tag closes nothing here, nor in the toolkit.
            m_out.append(text);
            return;
        }
        const bool kept = found->kept;
        popTo(std::size_t(std::distance(found, m_stack.rend())) - 1);
        if (kept)
            m_out.append(text);
    }

    // Ends what a new cell, row, item or table section ends without an end tag.
    void closeImplied(std::string_view name)
    {
        const auto rule = std::find_if(ImpliedEnds.begin(), ImpliedEnds.end(),
                                       [name](const ImpliedEnd& r) { return contains(r.openers, name); });
        if (rule == ImpliedEnds.end())
            return;
        for (std::size_t i = m_stack.size(); i-- > 0;) {
            if (contains(rule->stops, m_stack[i].name))
                return;
            if (contains(rule->closes, m_stack[i].name)) {
                popTo(i);
                return;
            }
        }
    }

    // Closes the element at index and everything opened inside it.
    void popTo(std::size_t index)
    {
        while (m_stack.size() > index) {
            if (m_stack.back().kept) {
                --m_depth;
                if (m_stack.back().name == "table")
                    --m_tables;
            }
            m_stack.pop_back();
        }
    }

    // A table's parts belong to the innermost table; a flattened table's go with it.
    bool insideKeptTable() const
    {
        const auto table =
            std::find_if(m_stack.rbegin(), m_stack.rend(), [](const OpenElement& e) { return e.name == "table"; });
        return table == m_stack.rend() || table->kept;
    }

    // The tag with its spans and spacings held to the limits; notes the cell's
    // column span for the cell count.
    std::string clampAttributes(std::string_view text, std::size_t from)
    {
        m_lastSpan = 1;
        std::string out(text.substr(0, from));
        std::size_t i = from;
        const std::size_t end = text.size() - 1; // the '>'
        while (i < end) {
            const std::size_t nameStart = i;
            while (i < end && !isSpace(text[i]) && text[i] != '=' && text[i] != '/')
                ++i;
            const std::string attribute = lower(text.substr(nameStart, i - nameStart));
            while (i < end && isSpace(text[i]))
                ++i;
            if (attribute.empty() || i >= end || text[i] != '=') {
                out.append(text.substr(nameStart, std::max(i, nameStart + 1) - nameStart));
                i = std::max(i, nameStart + 1);
                continue;
            }
            ++i;
            while (i < end && isSpace(text[i]))
                ++i;
            std::size_t valueStart = i;
            std::size_t valueEnd;
            if (i < end && (text[i] == '"' || text[i] == '\'')) {
                const std::size_t close = text.find(text[i], i + 1);
                valueStart = i + 1;
                valueEnd = std::min(close, end);
                i = std::min(valueEnd + 1, end);
            } else {
                while (i < end && !isSpace(text[i]))
                    ++i;
                valueEnd = i;
            }
            out.append(text.substr(nameStart, valueStart - nameStart));
            out.append(clampValue(attribute, text.substr(valueStart, valueEnd - valueStart)));
            out.append(text.substr(valueEnd, i - valueEnd));
        }
        out.append(text.substr(end));
        return out;
    }

    std::string clampValue(std::string_view attribute, std::string_view value)
    {
        const bool span = attribute == "colspan" || attribute == "rowspan";
        if (!span && !isOneOf(attribute, {"border", "cellpadding", "cellspacing"}))
            return std::string(value);
        const int max = span ? m_limits.maxSpan : m_limits.maxSpacing;
        std::size_t digits = 0;
        while (digits < value.size() && isSpace(value[digits]))
            ++digits;
        long long number = 0;
        const auto [ptr, ec] = std::from_chars(value.data() + digits, value.data() + value.size(), number);
        const bool tooBig = ec == std::errc::result_out_of_range || (ec == std::errc() && number > max);
        const int shown = tooBig ? max : (ec == std::errc() ? int(std::max(1LL, number)) : 1);
        if (attribute == "colspan")
            m_lastSpan = shown;
        if (!tooBig)
            return std::string(value);
        ++m_valuesReduced;
        return std::to_string(max) + std::string(ptr, value.data() + value.size());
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
        add(m_cellsMerged, "table cells merged");
        add(m_valuesReduced, "spans or spacings reduced");
        return out;
    }

    const HtmlLimits& m_limits;
    std::string_view m_html;
    bool m_truncated;
    std::size_t m_pos = 0;
    std::string m_out;
    std::vector<OpenElement> m_stack;
    int m_depth = 0;
    int m_tables = 0;
    int m_cells = 0;
    int m_lastSpan = 1;
    int m_tablesFlattened = 0;
    int m_tooDeep = 0;
    int m_cellsMerged = 0;
    int m_valuesReduced = 0;
};

} // namespace

BoundedHtml BoundHtml(std::string_view html, const HtmlLimits& limits)
{
    return Bounder(html, limits).run();
}

} // namespace qv
