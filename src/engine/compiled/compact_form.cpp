// The compact compiled form (see compiled_form.h): written into one string in
// two passes (tables, then nodes), read from memory in one pass.

#include "engine/compiled/compiled_form.h"

#include "engine/script.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <ostream>
#include <unordered_map>

namespace qv::engine {

namespace {

constexpr std::string_view kMagic = "qvs ";
constexpr int kKindCount = static_cast<int>(NodeKind::EnumType) + 1;
static_assert(kKindCount <= 64, "a shape keeps the kind in six bits");

// Numbers: five bits a character, lowest first; a character of the first
// range carries on, one of the second ends the number. Neither range holds a
// space or a control byte, so the body is one line that no trimming changes.
constexpr int kMore = 0x21; // '!' .. '@'
constexpr int kLast = 0x41; // 'A' .. '`'

// A shape's flags: what follows its index in a node.
constexpr unsigned kLine = 1;        // a line change
constexpr unsigned kText = 2;        // an index into the strings
constexpr unsigned kInt = 4;         // the integer
constexpr unsigned kReal = 8;        // the real, as text ending in ';'
constexpr unsigned kKidsShift = 4;   // then the number of children, 0-6 ...
constexpr unsigned kKidsCounted = 7; // ... or 7: the number follows
constexpr unsigned kDeferred = 128;  // a body: the length of its children's text comes before them
constexpr unsigned kFlagLimit = 256;

void putNumber(std::string& out, std::uint64_t v)
{
    while (v >= 32) {
        out += static_cast<char>(kMore + (v & 31));
        v >>= 5;
    }
    out += static_cast<char>(kLast + v);
}

std::uint64_t zigzag(std::int64_t v)
{
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}

std::int64_t unzigzag(std::uint64_t u)
{
    return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
}

// Control bytes and the backslash go as \xx (hex), so the form stays text.
void putText(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    putNumber(out, text.size());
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

// Strings and shapes are numbered by how often they occur, so the common ones take one character.
class Writer {
public:
    std::string write(const Node& root, std::string_view dialect, int version)
    {
        count(root, nullptr);
        std::string out(kMagic);
        out += std::to_string(version);
        out += ' ';
        out += dialect;
        out += '\n';
        table(out, m_strings, [&out](const std::string& s) { putText(out, s); });
        table(out, m_shapes, [&out](unsigned key) { putNumber(out, key); });
        m_line = m_col = 0;
        node(out, root, nullptr);
        out += '\n';
        return out;
    }

private:
    // Routine bodies and main blocks are read when they are built (see LoadedUnit).
    static bool deferred(const Node& n, const Node* parent)
    {
        return n.kind == NodeKind::Block && n.ival == 0 && !n.kids.empty() && parent
               && (parent->kind == NodeKind::Unit
                   || (parent->kind == NodeKind::Routine && parent->kids.back().get() == &n));
    }

    unsigned shapeOf(const Node& n, const Node* parent)
    {
        unsigned flags = (n.pos.line != m_line ? kLine : 0) | (n.text.empty() ? 0 : kText) | (n.ival ? kInt : 0)
                         | (n.fval != 0 ? kReal : 0) | (deferred(n, parent) ? kDeferred : 0);
        flags |= std::min<unsigned>(static_cast<unsigned>(n.kids.size()), kKidsCounted) << kKidsShift;
        m_line = n.pos.line;
        return flags * 64 + static_cast<unsigned>(n.kind);
    }

    // Counts in the order node() writes, with the same line bookkeeping, so
    // that every shape node() meets has been counted and numbered.
    void count(const Node& n, const Node* parent)
    {
        const unsigned key = shapeOf(n, parent);
        ++m_shapes[key].uses;
        if (!n.text.empty())
            ++m_strings[n.text].uses;
        const std::int64_t line = m_line; // a body leaves the line as it found it
        for (const auto& k : n.kids)
            count(*k, &n);
        if ((key / 64) & kDeferred)
            m_line = line;
    }

    struct Entry {
        std::size_t uses = 0;
        std::size_t index = 0;
    };

    // Numbers the keys, most used first, and writes them in that order.
    template <class Key, class Put>
    static void table(std::string& out, std::unordered_map<Key, Entry>& entries, Put put)
    {
        std::vector<std::pair<const Key, Entry>*> order;
        order.reserve(entries.size());
        for (auto& e : entries)
            order.push_back(&e);
        std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
            return a->second.uses != b->second.uses ? a->second.uses > b->second.uses : a->first < b->first;
        });
        putNumber(out, order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i]->second.index = i;
            put(order[i]->first);
        }
    }

    void node(std::string& out, const Node& n, const Node* parent)
    {
        const std::int64_t lineBefore = m_line;
        const unsigned key = shapeOf(n, parent);
        putNumber(out, m_shapes.at(key).index);
        if ((key / 64) & kLine)
            putNumber(out, zigzag(std::int64_t{n.pos.line} - lineBefore));
        putNumber(out, zigzag(std::int64_t{n.pos.col} - m_col));
        m_col = n.pos.col;
        if (!n.text.empty())
            putNumber(out, m_strings.at(n.text).index);
        if (n.ival)
            putNumber(out, zigzag(n.ival));
        if (n.fval != 0) {
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, n.fval);
            out.append(buf, r.ptr);
            out += ';';
        }
        if (n.kids.size() >= kKidsCounted)
            putNumber(out, n.kids.size());
        if (!((key / 64) & kDeferred)) {
            for (const auto& k : n.kids)
                node(out, *k, &n);
            return;
        }
        // A body starts from the position of its block and leaves the position as it found it.
        const std::int64_t line = m_line;
        const std::int64_t col = m_col;
        std::string body;
        for (const auto& k : n.kids)
            node(body, *k, &n);
        putNumber(out, body.size());
        out += body;
        m_line = line;
        m_col = col;
    }

    std::unordered_map<std::string, Entry> m_strings;
    std::unordered_map<unsigned, Entry> m_shapes;
    std::int64_t m_line = 0;
    std::int64_t m_col = 0;
};

// Reads the unit but its bodies, and each body when it is built, into the
// blocks the body before it used.
class Reader : public LoadedUnit {
public:
    Reader(std::string text, const CompiledLimits& limits)
        : m_text(std::move(text))
        , m_begin(m_text.data())
        , m_p(m_text.data())
        , m_end(m_text.data() + m_text.size())
        , m_limits(limits)
    { }

    static NodePtr read(std::string text, const CompiledLimits& limits)
    {
        auto reader = std::make_unique<Reader>(std::move(text), limits);
        NodePtr root = reader->unit();
        root->loaded = std::move(reader);
        return root;
    }

    const Node& deferredBody(const Node& placeholder) override
    {
        const auto index = static_cast<std::uint64_t>(placeholder.ival - 1);
        if (index >= m_deferred.size())
            throw ScriptError("Damaged compiled script: no such body");
        const Deferred& d = m_deferred[index];
        m_body.reset();
        m_bodyNodes.reuse();
        m_p = m_begin + d.offset;
        m_end = m_p + d.length;
        m_line = d.line;
        m_col = d.col;
        m_body = makeNode(NodeKind::Block, placeholder.pos);
        children(*m_body, d.kids, d.depth, m_bodyNodes);
        if (m_p != m_end)
            fail("a body longer than its children");
        return *m_body;
    }

private:
    // Where a body's children are and what the reader knew there.
    struct Deferred {
        std::size_t offset;
        std::size_t length;
        std::int64_t line;
        std::int64_t col;
        std::size_t kids;
        int depth;
    };

    NodePtr unit()
    {
        header();
        strings();
        shapes();
        NodePtr root = node(0, m_nodes);
        while (m_p != m_end && (*m_p == '\r' || *m_p == '\n'))
            ++m_p;
        if (m_p != m_end)
            fail("text after the unit");
        return root;
    }

    struct Shape {
        NodeKind kind;
        unsigned flags;
        std::size_t kids; // kKidsCounted: the number follows
    };

    [[noreturn]] void fail(const std::string& what) const
    {
        throw ScriptError("Damaged compiled script: " + what + " at byte " + std::to_string(m_p - m_begin));
    }
    std::size_t left() const { return static_cast<std::size_t>(m_end - m_p); }

    std::uint64_t number()
    {
        std::uint64_t v = 0;
        for (int shift = 0;; shift += 5) {
            if (m_p == m_end)
                fail("the text is cut short");
            const int c = static_cast<unsigned char>(*m_p);
            const bool last = c >= kLast && c < kLast + 32;
            if (!last && (c < kMore || c >= kMore + 32))
                fail("number expected");
            const std::uint64_t digit = static_cast<std::uint64_t>(c - (last ? kLast : kMore));
            if (shift > 60 || (shift == 60 && (!last || digit > 15)))
                fail("number too large");
            ++m_p;
            v |= digit << shift;
            if (last)
                return v;
        }
    }
    // A number that must not pass max: a count, an index, a length.
    std::size_t bounded(std::uint64_t max, const char* what)
    {
        std::uint64_t v = number();
        if (v > max)
            fail(what);
        return static_cast<std::size_t>(v);
    }
    // A signed change that keeps a line or a column within 0 .. INT32_MAX.
    void moveBy(std::int64_t& at)
    {
        std::int64_t delta = unzigzag(number());
        if (delta < -at || delta > INT32_MAX - at)
            fail("bad position");
        at += delta;
    }

    void header()
    {
        std::string_view text(m_p, left());
        if (text.starts_with("<?xml") || text.starts_with("<qvs"))
            throw ScriptError("The compiled script is of an older version (1): compile it again from its source");
        if (!text.starts_with(kMagic))
            throw ScriptError("Not a compiled script");
        m_p += kMagic.size();
        int version = -1;
        auto r = std::from_chars(m_p, m_end, version);
        if (r.ec != std::errc() || r.ptr == m_end || *r.ptr != ' ')
            fail("bad header");
        m_p = r.ptr;
        if (version < kCompiledFormVersion)
            throw ScriptError("The compiled script is of an older version (" + std::to_string(version)
                              + "): compile it again from its source");
        if (version > kCompiledFormVersion)
            throw ScriptError("Unsupported compiled script version " + std::to_string(version) + " (this engine reads "
                              + std::to_string(kCompiledFormVersion) + ")");
        // The dialect (the tree is the same for all), maybe a '\r'.
        for (int n = 0; m_p != m_end && *m_p != '\n'; ++n, ++m_p)
            if (n > 64)
                fail("bad header");
        if (m_p == m_end)
            fail("bad header");
        ++m_p;
    }

    // Each string takes at least two characters (a length and a byte): the count cannot ask for more.
    void strings()
    {
        const std::size_t count = bounded(left() / 2, "too many strings");
        m_strings.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t len = bounded(left(), "the text is cut short");
            if (len == 0)
                fail("empty string");
            std::string& s = m_strings.emplace_back();
            s.reserve(len);
            while (s.size() < len) {
                if (m_p == m_end)
                    fail("the text is cut short");
                if (*m_p != '\\') {
                    s += *m_p++;
                    continue;
                }
                ++m_p;
                s += static_cast<char>(hexByte());
            }
        }
    }

    int hexByte()
    {
        int v = 0;
        for (int i = 0; i < 2; ++i) {
            int c = m_p == m_end ? -1 : static_cast<unsigned char>(*m_p);
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0)
                fail("bad escape");
            ++m_p;
            v = v * 16 + d;
        }
        return v;
    }

    void shapes()
    {
        const std::size_t count = bounded(std::min<std::size_t>(left(), kKindCount * kFlagLimit), "too many shapes");
        m_shapes.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t key = bounded(kFlagLimit * 64 - 1, "bad shape");
            if (key % 64 >= static_cast<std::size_t>(kKindCount))
                fail("bad node kind");
            const auto flags = static_cast<unsigned>(key / 64);
            const auto kind = static_cast<NodeKind>(key % 64);
            // Only the reader marks blocks with an integer (deferred bodies).
            if (kind == NodeKind::Block ? (flags & kInt) != 0 : (flags & kDeferred) != 0)
                fail("bad shape");
            m_shapes.push_back({kind, flags, (flags >> kKidsShift) & kKidsCounted});
        }
    }

    double real()
    {
        const char* semi = std::find(m_p, std::min(m_end, m_p + 64), ';');
        double v = 0;
        auto r = std::from_chars(m_p, semi, v);
        if (semi == m_end || *semi != ';' || r.ec != std::errc() || r.ptr != semi)
            fail("bad real");
        m_p = semi + 1;
        return v;
    }

    NodePtr node(int depth, NodeArena& arena)
    {
        if (depth >= m_limits.maxDepth)
            fail("nested too deep");
        if (++m_nodeCount > m_limits.maxNodes)
            fail("too many nodes");
        if (m_shapes.empty())
            fail("bad node");
        const Shape& shape = m_shapes[bounded(m_shapes.size() - 1, "bad node")];
        // The root owns the arena, so it lives apart from it.
        NodePtr n = depth == 0 ? makeNode(shape.kind, SourcePos{}) : arena.make(shape.kind, SourcePos{});
        if (shape.flags & kLine)
            moveBy(m_line);
        moveBy(m_col);
        n->pos = {static_cast<std::int32_t>(m_line), static_cast<std::int32_t>(m_col)};
        if (shape.flags & kText) {
            if (m_strings.empty())
                fail("bad string");
            n->text = m_strings[bounded(m_strings.size() - 1, "bad string")];
        }
        if (shape.flags & kInt)
            n->ival = unzigzag(number());
        if (shape.flags & kReal)
            n->fval = real();
        // Each node takes at least two characters: the count cannot ask for more.
        const std::size_t kids =
            shape.kids == kKidsCounted ? bounded(left() / 2, "the text ends inside a node") : shape.kids;
        if (!(shape.flags & kDeferred)) {
            children(*n, kids, depth + 1, arena);
            return n;
        }
        const std::uint64_t length = number(); // checked against what is left after it
        if (length > left())
            fail("the text is cut short");
        if (kids > length / 2)
            fail("the text ends inside a node");
        m_deferred.push_back({static_cast<std::size_t>(m_p - m_begin), static_cast<std::size_t>(length), m_line, m_col,
                              kids, depth + 1});
        n->ival = static_cast<std::int64_t>(m_deferred.size());
        m_p += static_cast<std::ptrdiff_t>(length);
        return n;
    }

    void children(Node& n, std::size_t count, int depth, NodeArena& arena)
    {
        n.kids.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            n.kids.push_back(node(depth, arena));
    }

    const std::string m_text;
    const char* m_begin;
    const char* m_p;
    const char* m_end;
    const CompiledLimits m_limits;
    std::vector<std::string> m_strings;
    std::vector<Shape> m_shapes;
    std::vector<Deferred> m_deferred;
    NodeArena m_nodes;     // the unit's own nodes; the reader outlives them (the root holds it)
    NodeArena m_bodyNodes; // the body last read, and the ones before it
    NodePtr m_body;        // declared after its arena: freed before it
    std::size_t m_nodeCount = 0;
    std::int64_t m_line = 0;
    std::int64_t m_col = 0;
};

} // namespace

void writeCompiledForm(std::ostream& out, const Node& unit, std::string_view dialect, int version)
{
    std::string text = Writer().write(unit, dialect, version);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

NodePtr readCompiledForm(std::istream& in, const CompiledLimits& limits)
{
    std::string text;
    char chunk[65536];
    for (std::streamsize n; (n = in.rdbuf()->sgetn(chunk, sizeof chunk)) > 0;) {
        text.append(chunk, static_cast<std::size_t>(n));
        if (text.size() > limits.maxBytes)
            throw ScriptError("Compiled script too large");
    }
    return Reader::read(std::move(text), limits);
}

NodePtr readCompiledForm(std::string_view text, const CompiledLimits& limits)
{
    return readCompiledForm(std::string(text.substr(0, limits.maxBytes + 1)), limits);
}

NodePtr readCompiledForm(std::string&& text, const CompiledLimits& limits)
{
    if (text.size() > limits.maxBytes)
        throw ScriptError("Compiled script too large");
    return Reader::read(std::move(text), limits);
}

} // namespace qv::engine
