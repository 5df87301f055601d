// The compact compiled form (see compiled_form.h): written into one string,
// read straight from the stream in one pass, one node at a time.

#include "engine/compiled/compiled_form.h"

#include "engine/script.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <ostream>
#include <streambuf>

namespace qv::engine {

namespace {

constexpr std::string_view kMagic = "qvs ";
constexpr int kKindCount = static_cast<int>(NodeKind::EnumType) + 1;
static_assert(kKindCount <= 52, "node kinds are written as one letter");

char kindLetter(NodeKind k)
{
    int i = static_cast<int>(k);
    return static_cast<char>(i < 26 ? 'A' + i : 'a' + (i - 26));
}

bool kindOfLetter(int c, NodeKind& out)
{
    int i = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26 : -1;
    if (i < 0 || i >= kKindCount) return false;
    out = static_cast<NodeKind>(i);
    return true;
}

void appendNumber(std::string& out, std::int64_t v)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Control bytes and the backslash go as \xx (hex), so the form stays one
// line of text that survives a change of line ends.
void appendText(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b != '\\' && b != 0x7F) {
            out += c;
            continue;
        }
        out += '\\';
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
}

void writeNode(std::string& out, const Node& n, std::int64_t& line)
{
    out += kindLetter(n.kind);
    if (n.pos.line != line) {
        std::int64_t delta = n.pos.line - line;
        out += delta > 0 ? '+' : '-';
        appendNumber(out, delta > 0 ? delta : -delta);
        out += ':';
        line = n.pos.line;
    }
    appendNumber(out, n.pos.col);
    if (!n.text.empty()) {
        out += '\'';
        appendNumber(out, static_cast<std::int64_t>(n.text.size()));
        out += ':';
        appendText(out, n.text);
    }
    if (n.ival != 0) {
        out += '#';
        appendNumber(out, n.ival);
    }
    if (n.fval != 0) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, n.fval);
        out += '~';
        out.append(buf, r.ptr);
        out += ';';
    }
    if (n.kids.empty()) return;
    out += '(';
    for (const auto& k : n.kids) writeNode(out, *k, line);
    out += ')';
}

// A read-only stream buffer over text already in memory.
class ViewBuffer : public std::streambuf {
public:
    explicit ViewBuffer(std::string_view s)
    {
        char* b = const_cast<char*>(s.data());  // only read: setg needs a char*
        setg(b, b, b + s.size());
    }
};

// The bytes of a compiled form, taken from the stream a buffer at a time.
class ByteSource {
public:
    static constexpr int kEnd = std::char_traits<char>::eof();

    ByteSource(std::streambuf& in, std::size_t maxBytes) : m_in(in), m_maxBytes(maxBytes) {}

    int peek() { return m_p != m_end || refill() ? static_cast<unsigned char>(*m_p) : kEnd; }
    int get()
    {
        int c = peek();
        if (c != kEnd) ++m_p;
        return c;
    }
    // Up to n bytes that are at hand without reading further (at least one unless at the end).
    std::string_view available(std::size_t n)
    {
        if (m_p == m_end && !refill()) return {};
        return {m_p, std::min<std::size_t>(n, static_cast<std::size_t>(m_end - m_p))};
    }
    void skip(std::size_t n) { m_p += n; }
    std::size_t offset() const { return m_before + static_cast<std::size_t>(m_p - m_buf); }

private:
    bool refill()
    {
        m_before += static_cast<std::size_t>(m_end - m_buf);
        std::streamsize n = m_in.sgetn(m_buf, sizeof m_buf);
        m_p = m_end = m_buf;
        if (n <= 0) return false;
        m_end = m_buf + n;
        if (m_before + static_cast<std::size_t>(n) > m_maxBytes) throw ScriptError("Compiled script too large");
        return true;
    }

    std::streambuf& m_in;
    std::size_t m_maxBytes;
    char m_buf[1 << 15];
    char* m_p = m_buf;
    char* m_end = m_buf;
    std::size_t m_before = 0;  // bytes read before the buffer's first
};

class CompactReader {
public:
    CompactReader(std::streambuf& in, const CompiledLimits& limits) : m_in(in, limits.maxBytes), m_limits(limits) {}

    NodePtr read()
    {
        header();
        NodePtr root = node(0);
        while (peek() == '\r' || peek() == '\n') get();
        if (peek() != kEnd) fail("text after the unit");
        root->arena = std::move(m_arena);
        return root;
    }

private:
    static constexpr int kEnd = ByteSource::kEnd;

    int peek() { return m_in.peek(); }
    int get() { return m_in.get(); }
    [[noreturn]] void fail(const std::string& what) const
    {
        throw ScriptError("Damaged compiled script: " + what + " at byte " + std::to_string(m_in.offset()));
    }
    void expect(char c)
    {
        if (get() != c) fail(std::string("'") + c + "' expected");
    }

    std::uint64_t unsignedNumber(std::uint64_t max)
    {
        if (peek() < '0' || peek() > '9') fail("number expected");
        std::uint64_t v = 0;
        while (peek() >= '0' && peek() <= '9') {
            v = v * 10 + static_cast<std::uint64_t>(get() - '0');
            if (v > max) fail("number too large");
        }
        return v;
    }

    std::int64_t signedNumber()
    {
        bool negative = peek() == '-';
        if (negative) get();
        std::uint64_t v = unsignedNumber(negative ? std::uint64_t{1} << 63 : INT64_MAX);
        return negative ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
    }

    double real()
    {
        char buf[64];
        std::size_t n = 0;
        for (int c = get(); c != ';'; c = get()) {
            if (c == kEnd || n == sizeof buf) fail("bad real");
            buf[n++] = static_cast<char>(c);
        }
        double v = 0;
        auto r = std::from_chars(buf, buf + n, v);
        if (r.ec != std::errc() || r.ptr != buf + n) fail("bad real");
        return v;
    }

    // len bytes of text; runs without escapes are copied whole.
    void text(std::string& out, std::uint64_t len)
    {
        out.reserve(len);
        while (out.size() < len) {
            std::string_view run = m_in.available(len - out.size());
            if (run.empty()) fail("text cut short");
            std::size_t plain = std::min(run.find('\\'), run.size());
            out.append(run.substr(0, plain));
            m_in.skip(plain);
            if (plain == run.size()) continue;
            get();
            out += static_cast<char>(hexByte());
        }
    }

    int hexByte()
    {
        int v = 0;
        for (int i = 0; i < 2; ++i) {
            int c = get();
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) fail("bad escape");
            v = v * 16 + d;
        }
        return v;
    }

    void header()
    {
        for (char c : kMagic)
            if (get() != c) throw ScriptError("Not a compiled script");
        std::uint64_t version = unsignedNumber(1u << 30);
        if (version != static_cast<std::uint64_t>(kCompiledFormVersion))
            throw ScriptError("Unsupported compiled script version " + std::to_string(version) + " (this engine reads " +
                              std::to_string(kCompiledFormVersion) + ")");
        for (int n = 0; peek() != '\n'; ++n)  // the dialect (the tree is the same for all), maybe a '\r'
            if (get() == kEnd || n > 64) fail("bad header");
        get();
    }

    void position(Node& n)
    {
        int c = peek();
        if (c == '+' || c == '-') {
            get();
            auto delta = static_cast<std::int64_t>(unsignedNumber(INT32_MAX));
            m_line += c == '+' ? delta : -delta;
            if (m_line < 0 || m_line > INT32_MAX) fail("bad position");
            expect(':');
        }
        n.pos = {static_cast<std::int32_t>(m_line), static_cast<std::int32_t>(unsignedNumber(INT32_MAX))};
    }

    NodePtr node(int depth)
    {
        if (depth >= m_limits.maxDepth) fail("nested too deep");
        if (++m_nodes > m_limits.maxNodes) fail("too many nodes");
        NodeKind kind;
        if (!kindOfLetter(get(), kind)) fail("bad node");
        // The root owns the arena, so it lives apart from it.
        NodePtr n = depth == 0 ? makeNode(kind, SourcePos{}) : m_arena->make(kind, SourcePos{});
        position(*n);
        if (peek() == '\'') {
            get();
            std::uint64_t len = unsignedNumber(m_limits.maxBytes);
            expect(':');
            if (m_in.offset() + len > m_limits.maxBytes) throw ScriptError("Compiled script too large");
            text(n->text, len);
        }
        if (peek() == '#') {
            get();
            n->ival = signedNumber();
        }
        if (peek() == '~') {
            get();
            n->fval = real();
        }
        if (peek() == '(') {
            get();
            // Children gather on one stack shared by all depths, then move in at their exact count.
            const std::size_t first = m_gather.size();
            while (peek() != ')') {
                if (peek() == kEnd) fail("the text ends inside a node");
                NodePtr kid = node(depth + 1);
                m_gather.push_back(std::move(kid));
            }
            get();
            n->kids.reserve(m_gather.size() - first);
            for (std::size_t i = first; i < m_gather.size(); ++i) n->kids.push_back(std::move(m_gather[i]));
            m_gather.resize(first);
        }
        return n;
    }

    ByteSource m_in;
    const CompiledLimits& m_limits;
    std::unique_ptr<NodeArena> m_arena = std::make_unique<NodeArena>();  // outlives every node below
    std::size_t m_nodes = 0;
    std::int64_t m_line = 0;
    std::vector<NodePtr> m_gather;
};

bool looksLikeXml(int first) { return first == '<' || first == 0xEF; }

}  // namespace

void writeCompiledForm(std::ostream& out, const Node& unit, std::string_view dialect, int version)
{
    std::string text(kMagic);
    appendNumber(text, version);
    text += ' ';
    text += dialect;
    text += '\n';
    std::int64_t line = 0;
    writeNode(text, unit, line);
    text += '\n';
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

NodePtr readCompiledForm(std::istream& in, const CompiledLimits& limits)
{
    std::streambuf& buf = *in.rdbuf();
    if (looksLikeXml(buf.sgetc())) {
        std::string text;
        char chunk[65536];
        for (std::streamsize n; (n = buf.sgetn(chunk, sizeof chunk)) > 0;) {
            text.append(chunk, static_cast<std::size_t>(n));
            if (text.size() > limits.maxBytes) throw ScriptError("Compiled script too large");
        }
        return readXmlCompiledForm(text, limits);
    }
    return CompactReader(buf, limits).read();
}

NodePtr readCompiledForm(std::string_view text, const CompiledLimits& limits)
{
    if (text.size() > limits.maxBytes) throw ScriptError("Compiled script too large");
    if (!text.empty() && looksLikeXml(static_cast<unsigned char>(text[0]))) return readXmlCompiledForm(text, limits);
    ViewBuffer buf(text);
    return CompactReader(buf, limits).read();
}

}  // namespace qv::engine
