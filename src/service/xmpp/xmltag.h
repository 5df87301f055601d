// The small XML tag model that the XMPP client reads every received stanza into
// and writes its resource bind from: element and text nodes, attributes kept in
// their order, values held decoded and escaped only when written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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

enum class XmlNodeKind : std::uint8_t { Bare = 0, Element = 1, Text = 3 };

class TXMLNode {
public:
    virtual ~TXMLNode() = default;

    const std::string& Name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    XmlNodeKind kind() const { return m_kind; }
    bool IsTag() const { return m_kind == XmlNodeKind::Element; }

    virtual std::string GetXML() const { return {}; }

protected:
    explicit TXMLNode(XmlNodeKind kind, std::string name = {}) : m_name(std::move(name)), m_kind(kind) {}

private:
    std::string m_name;
    XmlNodeKind m_kind;
};

// A text node. Named "#TEXT" it writes its data escaped; named "#CDATA" it
// writes a CDATA section.
class TXMLCData final : public TXMLNode {
public:
    TXMLCData() : TXMLNode(XmlNodeKind::Text, "#TEXT") {}
    static std::unique_ptr<TXMLCData> CreateText(std::string text);

    const std::string& Data() const { return m_data; }
    void setData(std::string data) { m_data = std::move(data); }
    std::string GetXML() const override;
    void appendXml(std::string& out) const;

private:
    std::string m_data;
};

class TXMLTag final : public TXMLNode {
public:
    using Attribute = std::pair<std::string, std::string>;

    TXMLTag() : TXMLNode(XmlNodeKind::Element) {}
    explicit TXMLTag(std::string name) : TXMLNode(XmlNodeKind::Element, std::move(name)) {}
    ~TXMLTag() override;
    // A tag owns its children and they point back at it: it stays where it was made.
    TXMLTag(const TXMLTag&) = delete;
    TXMLTag& operator=(const TXMLTag&) = delete;

    static std::unique_ptr<TXMLTag> CreateNamed(std::string name);
    // Copies the name and, recursively, the child elements and text nodes; not the attributes.
    static std::unique_ptr<TXMLTag> CreateFrom(const TXMLTag& source);
    static std::unique_ptr<TXMLTag> CreateWithText(std::string name, std::string text);

    TXMLTag* AddTag(std::string name);
    TXMLCData* AddText(std::string text);
    TXMLTag* AddBasicTag(std::string name, std::string text);
    TXMLTag* AddTagNS(std::string name, std::string nameSpace);

    std::string GetAttribute(std::string_view name) const;
    void SetAttribute(std::string name, std::string value);
    // For a reader whose source has no repeated names: no search for an existing one.
    void reserveAttributes(std::size_t count);
    void AppendAttribute(std::string name, std::string value);
    const std::vector<Attribute>& attributes() const { return m_attributes; }

    std::size_t GetChildCount() const { return m_children.size(); }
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
    std::string GetXML() const override;

private:
    // The children in order, owned, with room for one inside the list: most
    // elements of a stanza hold one text or one child, and a parsed stanza is
    // many of them, so they make no allocation for their list.
    class Children {
    public:
        Children() = default;
        ~Children();
        Children(const Children&) = delete;
        Children& operator=(const Children&) = delete;

        std::size_t size() const { return m_first ? 1 + m_rest.size() : 0; }
        bool empty() const { return m_first == nullptr; }
        TXMLNode* operator[](std::size_t index) const { return index == 0 ? m_first : m_rest[index - 1]; }
        // Takes node; the inline text is added as itself and never freed here.
        void add(TXMLNode* node, bool owned);

        template <typename Fn>
        void forEach(Fn&& fn) const
        {
            if (!m_first)
                return;
            fn(*m_first);
            for (TXMLNode* node : m_rest)
                fn(*node);
        }

    private:
        TXMLNode* m_first = nullptr;
        std::vector<TXMLNode*> m_rest;
        // Which of the children the list frees: all but the tag's inline text.
        const TXMLNode* m_notOwned = nullptr;
    };

    void appendXml(std::string& out) const;
    TXMLCData* addTextNode();

    // The first text child lives inside the tag (no allocation of its own).
    TXMLCData m_text;
    bool m_textUsed = false;
    Children m_children;
    std::vector<Attribute> m_attributes;
    // Found once, kept: held apart so that a tag stays small (a parsed stanza
    // is many tags, and small blocks are the allocator's cheapest).
    mutable std::unique_ptr<std::string> m_namespace;
    TXMLTag* m_parent = nullptr;
};

// Turns XML text into complete top-level elements. Deep or huge input and
// document type declarations are refused rather than expanded. One scanner
// serves every text for the parser's life: each text is read as a document of
// its own without making a scanner anew.
class TXMLTagParser {
public:
    static constexpr int MaxDepth = 64;
    static constexpr std::size_t MaxElementSize = 16 * 1024 * 1024;

    enum class Outcome { Ok, Malformed, Refused };

    TXMLTagParser();
    ~TXMLTagParser();
    TXMLTagParser(const TXMLTagParser&) = delete;
    TXMLTagParser& operator=(const TXMLTagParser&) = delete;

    // A new stream starts (a connection, after STARTTLS, after authentication):
    // the scanner's hash tables get a fresh random salt.
    void Reset();

    // Queues every finished top-level element. An element named rootName at the
    // top level counts as finished at its start tag (the stream's opening tag).
    // Malformed input drops the element it is in; refused input (DOCTYPE, too
    // deep, too large) stops the scan.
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
