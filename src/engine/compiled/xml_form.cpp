// The first compiled form: the syntax tree as XML, one element per node.
// Still read, so that compiled scripts kept from before load; no longer written.
//
//   <qvs version="1" dialect="PascalScript"><n k="Unit" p="1:1"> <n k="Int" p="3:5" i="1"/> ... </n></qvs>
//
// k the kind, p "line:col", t the text (h: the text in hex), i the integer,
// f the real. The reader is expat with caps on size, depth and node count and
// refuses document type declarations.

#include "engine/compiled/compiled_form.h"

#include "engine/script.h"

#include <expat.h>

#include <charconv>
#include <ostream>

namespace qv::engine {

namespace {

// The only version the XML reader accepts. The refusal message names kCompiledFormVersion as what
// the engine reads.
constexpr int kXmlFormVersion = 1;

// Callback state for expat. stack holds raw pointers to the open <n> elements, which are owned by
// root or by their parents, so each new node joins stack.back(). nodes counts every <n> against
// maxNodes.
struct Reader {
    explicit Reader(const CompiledLimits& l) : limits(l) {}
    const CompiledLimits& limits;
    XML_Parser parser = nullptr;
    std::vector<Node*> stack;
    NodePtr root;
    bool sawRoot = false;
    std::size_t nodes = 0;
    std::string error;

    // The first message wins, so a later stop cannot hide the cause. Stopping with XML_FALSE
    // cannot be resumed, and it makes XML_Parse fail as well.
    void stop(std::string message)
    {
        if (error.empty()) error = std::move(message);
        XML_StopParser(parser, XML_FALSE);
    }

    // The whole string must be a number: "12x" and "" fail because ptr must reach the end.
    static bool parseInt(std::string_view s, std::int64_t& out)
    {
        auto r = std::from_chars(s.data(), s.data() + s.size(), out);
        return r.ec == std::errc() && r.ptr == s.data() + s.size();
    }

    // Attributes arrive as name/value pairs ending in a null name. Unknown names are ignored, and
    // a node is refused without a valid k.
    bool fill(Node& n, const XML_Char** attrs)
    {
        bool haveKind = false;
        for (int i = 0; attrs[i]; i += 2) {
            std::string_view key = attrs[i];
            std::string_view val = attrs[i + 1];
            if (key == "k") {
                haveKind = nodeKindFromName(val, n.kind);
                if (!haveKind) return false;
            } else if (key == "p") {
                auto colon = val.find(':');
                std::int64_t l = 0, c = 0;
                // For "3:5", l = 3 and c = 5. Negative values or values above INT32_MAX are
                // refused before the narrowing cast.
                if (colon == std::string_view::npos || !parseInt(val.substr(0, colon), l) ||
                    !parseInt(val.substr(colon + 1), c) || l < 0 || c < 0 || l > INT32_MAX || c > INT32_MAX)
                    return false;
                n.pos = {static_cast<std::int32_t>(l), static_cast<std::int32_t>(c)};
            } else if (key == "t") {
                n.text = std::string(val);
            } else if (key == "h") {
                // Each pair of hex digits is one byte, so "4142" gives "AB". If both t and h
                // appear, the later one in attribute order wins.
                if (val.size() % 2) return false;
                n.text.clear();
                for (std::size_t j = 0; j < val.size(); j += 2) {
                    unsigned v = 0;
                    auto r = std::from_chars(val.data() + j, val.data() + j + 2, v, 16);
                    if (r.ec != std::errc() || r.ptr != val.data() + j + 2) return false;
                    n.text += static_cast<char>(v);
                }
            } else if (key == "i") {
                if (!parseInt(val, n.ival)) return false;
            } else if (key == "f") {
                auto r = std::from_chars(val.data(), val.data() + val.size(), n.fval);
                if (r.ec != std::errc() || r.ptr != val.data() + val.size()) return false;
            }
        }
        return haveKind;
    }

    // The first element must be <qvs> with version 1. A missing or unparsable version stays -1 and
    // is refused.
    void start(const XML_Char* name, const XML_Char** attrs)
    {
        std::string_view el = name;
        if (!sawRoot) {
            if (el != "qvs") return stop("Not a compiled script");
            sawRoot = true;
            std::int64_t version = -1;
            for (int i = 0; attrs[i]; i += 2)
                if (std::string_view(attrs[i]) == "version" && !parseInt(attrs[i + 1], version)) version = -1;
            if (version != kXmlFormVersion)
                return stop("Unsupported compiled script version " + std::to_string(version) + " (this engine reads " +
                            std::to_string(kCompiledFormVersion) + ")");
            return;
        }
        if (el != "n") return stop("Damaged compiled script: unknown element <" + std::string(el) + ">");
        // The check runs before the push: with a maxDepth of 520, the 521st nested <n> is refused.
        if (static_cast<int>(stack.size()) >= limits.maxDepth) return stop("Damaged compiled script: nested too deep");
        if (++nodes > limits.maxNodes) return stop("Damaged compiled script: too many nodes");
        // Attributes that are left out keep Nop and position 0:0, but fill still requires a kind.
        auto node = makeNode(NodeKind::Nop, SourcePos{});
        if (!fill(*node, attrs)) return stop("Damaged compiled script: bad node at line " +
                                             std::to_string(XML_GetCurrentLineNumber(parser)));
        // The pointer is taken before ownership moves to the parent or root, so it can still go on
        // the stack.
        Node* raw = node.get();
        if (stack.empty()) {
            if (root) return stop("Damaged compiled script: more than one unit");
            root = std::move(node);
        } else {
            stack.back()->add(std::move(node));
        }
        stack.push_back(raw);
    }

    // Only </n> pops the stack; the closing </qvs> changes nothing.
    void end(const XML_Char* name)
    {
        if (std::string_view(name) == "n" && !stack.empty()) stack.pop_back();
    }
};

}  // namespace

NodePtr readXmlCompiledForm(std::string_view text, const CompiledLimits& limits)
{
    // The size is checked before any parsing. The unique_ptr frees the parser on every path,
    // throws included.
    if (text.size() > limits.maxBytes) throw ScriptError("Compiled script too large");
    Reader r(limits);
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                                         &XML_ParserFree);
    if (!parser) throw ScriptError("Out of memory");
    r.parser = parser.get();
    XML_SetUserData(r.parser, &r);
    XML_SetElementHandler(
        r.parser,
        [](void* u, const XML_Char* n, const XML_Char** a) { static_cast<Reader*>(u)->start(n, a); },
        [](void* u, const XML_Char* n) { static_cast<Reader*>(u)->end(n); });
    // No document type declarations: no entities to expand, no external fetches.
    XML_SetStartDoctypeDeclHandler(r.parser, [](void* u, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        static_cast<Reader*>(u)->stop("Damaged compiled script: document type declarations are not allowed");
    });
    XML_SetParamEntityParsing(r.parser, XML_PARAM_ENTITY_PARSING_NEVER);
    // The whole text is parsed in one call, marked as final.
    auto status = XML_Parse(r.parser, text.data(), static_cast<int>(text.size()), XML_TRUE);
    // The Reader's own message comes before expat's status, because stopping also makes XML_Parse
    // fail.
    if (!r.error.empty()) throw ScriptError(r.error);
    if (status != XML_STATUS_OK) {
        // An expat error before <qvs> was seen means the text is not a compiled script; after it,
        // the script is damaged.
        throw ScriptError(std::string(r.sawRoot ? "Damaged compiled script: " : "Not a compiled script: ") +
                          XML_ErrorString(XML_GetErrorCode(r.parser)) + " at line " +
                          std::to_string(XML_GetCurrentLineNumber(r.parser)));
    }
    // A well-formed <qvs/> with no <n> inside is refused as having no unit.
    if (!r.root) throw ScriptError(r.sawRoot ? "Damaged compiled script: no unit" : "Not a compiled script");
    return std::move(r.root);
}

}  // namespace qv::engine
