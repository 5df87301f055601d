// The small XML tag model that the XMPP client reads every received stanza into
// and writes its resource bind from: element and text nodes, attributes kept in
// their order, values held decoded and escaped only when written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Replaces "&", "<" and ">" always, and "'" and '"' when asked to.
std::string EscapeXML(std::string_view text, bool escapeApostrophes, bool escapeQuotes);
std::string EscapeXMLAll(std::string_view text);
// EscapeXMLAll, and line breaks and tabs as character references, so that a
// parser's normalisation gives back the same value (the same bytes otherwise).
std::string EscapeXMLAttribute(std::string_view value);
std::string EscapeXMLText(std::string_view text);
// The same two, appended to out without a string of their own.
void AppendXMLAttribute(std::string& out, std::string_view value);
void AppendXMLText(std::string& out, std::string_view text);

enum class XmlNodeKind : std::uint8_t {
    Bare = 0,
    Element = 1,
    Text = 3
};

namespace service_detail {
class XmlArena;
}

// The nodes of one element tree, their names, attributes and texts are carved
// from one arena that the tree's top element owns: a parsed stanza costs an
// allocation or two however many nodes it has, and is freed at once with its
// top element. Nodes below the top are never freed on their own and hold
// nothing that needs freeing; they live exactly as long as the top element.
class TXMLNode {
public:
    std::string_view Name() const { return m_name; }
    XmlNodeKind kind() const { return m_kind; }
    bool IsTag() const { return m_kind == XmlNodeKind::Element; }

    std::string GetXML() const;

protected:
    TXMLNode(XmlNodeKind kind, service_detail::XmlArena& arena, std::string_view name)
        : m_name(name)
        , m_arena(&arena)
        , m_kind(kind)
    { }
    ~TXMLNode() = default;
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    service_detail::XmlArena& arena() const { return *m_arena; }
    void appendXml(std::string& out) const;

    std::string_view m_name;

private:
    friend class TXMLTag;

    TXMLNode* m_next = nullptr; // the next child of the same parent
    service_detail::XmlArena* m_arena;
    XmlNodeKind m_kind;
};

// A text node, made by its tag (TXMLTag::AddText). Named "#TEXT" it writes its
// data escaped; named "#CDATA" it writes a CDATA section.
class TXMLCData final : public TXMLNode {
public:
    std::string_view Data() const { return m_data; }
    void setData(std::string_view data);
    // "#CDATA" or "#TEXT"; any other name counts as "#TEXT".
    void setName(std::string_view name);

private:
    friend class TXMLTag;
    friend class TXMLNode;

    explicit TXMLCData(service_detail::XmlArena& arena)
        : TXMLNode(XmlNodeKind::Text, arena, "#TEXT")
    { }
    void appendOwnXml(std::string& out) const;

    std::string_view m_data;
};

class TXMLTag final : public TXMLNode {
public:
    struct Attribute {
        std::string_view name;
        std::string_view value;
    };

    // A top element with an arena of its own for everything added to it.
    TXMLTag();
    explicit TXMLTag(std::string_view name);
    ~TXMLTag();

    static std::unique_ptr<TXMLTag> CreateNamed(std::string_view name);
    // Copies the name and, recursively, the child elements and text nodes; not the attributes.
    static std::unique_ptr<TXMLTag> CreateFrom(const TXMLTag& source);
    static std::unique_ptr<TXMLTag> CreateWithText(std::string_view name, std::string_view text);

    TXMLTag* AddTag(std::string_view name);
    TXMLCData* AddText(std::string_view text);
    TXMLTag* AddBasicTag(std::string_view name, std::string_view text);
    TXMLTag* AddTagNS(std::string_view name, std::string_view nameSpace);

    std::string GetAttribute(std::string_view name) const;
    // A replaced value stays in the arena until the tree goes: tags are made
    // once, not edited over and over.
    void SetAttribute(std::string_view name, std::string_view value);
    // For a reader whose source has no repeated names: no search for an existing one.
    void reserveAttributes(std::size_t count);
    void AppendAttribute(std::string_view name, std::string_view value);
    std::span<const Attribute> attributes() const { return {m_attributes, m_attributeCount}; }

    std::size_t GetChildCount() const { return m_childCount; }
    // Walks the children up to index: for a look at one of the first few.
    TXMLNode* GetNode(std::size_t index) const;
    std::vector<TXMLTag*> ChildTags() const;
    TXMLTag* GetFirstTag(std::string_view name) const;
    bool TagExists(std::string_view name) const { return GetFirstTag(name) != nullptr; }
    // The first text child's data, trimmed.
    std::string Data() const;
    std::string GetBasicText(std::string_view name) const;
    // Own "xmlns", else that of the first child element that has one.
    std::string GetNamespace() const;

    TXMLTag* parent() const { return m_parent; }

private:
    friend class TXMLNode;

    TXMLTag(std::unique_ptr<service_detail::XmlArena> arena, std::string_view name);
    // A node of the tree whose arena is given: made only by AddTag.
    TXMLTag(service_detail::XmlArena& arena, std::string_view name, TXMLTag* parent);
    void appendChild(TXMLNode* node);
    void appendOwnXml(std::string& out) const;
    static void copyChildren(const TXMLTag& from, TXMLTag& to);

    TXMLTag* m_parent = nullptr;
    TXMLNode* m_firstChild = nullptr;
    TXMLNode* m_lastChild = nullptr;
    std::size_t m_childCount = 0;
    Attribute* m_attributes = nullptr;
    std::size_t m_attributeCount = 0;
    std::size_t m_attributeCapacity = 0;
    // Found once, kept; it points into the arena like every text of the tree.
    mutable std::string_view m_namespace;
    // Only the top element's: the arena of the whole tree.
    std::unique_ptr<service_detail::XmlArena> m_ownArena;
};

// Turns XML text into complete top-level elements. Deep, huge or crowded input
// and document type declarations are refused rather than expanded. One scanner
// serves every text for the parser's life, and texts that each end with an
// element read on in one document, as a stream is read: each text reads as if
// it were alone (only the end tag of a stream's opening tag is taken quietly).
class TXMLTagParser {
public:
    static constexpr int MaxDepth = 64;
    static constexpr std::size_t MaxElementSize = 16 * 1024 * 1024;
    // Elements in one top-level element: "<a/>" is four bytes of input and a
    // whole node in memory, so the size limit alone would let one element
    // take gigabytes. A roster of thousands is far below this.
    static constexpr std::size_t MaxElementTags = 256 * 1024;

    enum class Outcome {
        Ok,
        Malformed,
        Refused
    };

    TXMLTagParser();
    ~TXMLTagParser();
    TXMLTagParser(const TXMLTagParser&) = delete;
    TXMLTagParser& operator=(const TXMLTagParser&) = delete;

    // A new stream starts (a connection, after STARTTLS, after authentication):
    // the scanner's hash tables get a fresh random salt. Called from a sink, it
    // takes effect when the sink returns: the rest of the text is the new stream.
    void Reset();

    // Queues every finished top-level element. An element named rootName at the
    // top level counts as finished at its start tag (the stream's opening tag).
    // Malformed input drops the element it is in; refused input (DOCTYPE, too
    // deep, too large) stops the scan. A call from inside a sink is refused.
    Outcome ParseString(std::string_view text, std::string_view rootName);
    // The same, handing each finished element to sink at once instead of
    // queueing it; the scan ends early when sink returns false.
    using ElementSink = std::function<bool(std::unique_ptr<TXMLTag>)>;
    Outcome ParseString(std::string_view text, std::string_view rootName, const ElementSink& sink);
    std::unique_ptr<TXMLTag> PopTag();
    std::size_t pending() const { return m_queue.size(); }

private:
    class Scanner;

    std::unique_ptr<Scanner> m_scanner;
    std::deque<std::unique_ptr<TXMLTag>> m_queue;
};

} // namespace qv
