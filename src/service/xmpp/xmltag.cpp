/*
 * Builds, queries and serialises an XML tree whose elements, text nodes, names and attribute
 * values are all carved from one XmlArena owned by the root tag. A root made by a TXMLTag
 * constructor or a Create function gets a new arena. AddTag and AddText construct their children
 * in that same arena and link them to the end of the parent's child list. Attributes sit in an
 * arena array that doubles when full. GetXML walks the tree recursively, escaping attribute values
 * and text with the helpers here. Lookups match child names without regard to case, and
 * GetNamespace caches what it finds.
 */
#include "service/xmpp/xmltag.h"

#include "service/xmpp/strutil_p.h"
#include "service/xmpp/xmlarena_p.h"

#include <algorithm>
#include <new>

namespace qv {

using service_detail::equalsIgnoreCase;
using service_detail::trimmedView;
using service_detail::XmlArena;

namespace {

// Appends text with the bytes that replacement names replaced; runs of bytes
// that stay are copied whole.
template <typename Replacement>
void appendReplaced(std::string& out, std::string_view text, Replacement replacement)
{
    // run marks the first byte not yet copied; for "a<b", at i = 1 "a" is copied, then "&lt;", and
    // run becomes 2, so the last append adds "b".
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view replaced = replacement(text[i]);
        if (replaced.empty())
            continue;
        out.append(text.data() + run, i - run);
        out += replaced;
        run = i + 1;
    }
    out.append(text.data() + run, text.size() - run);
}

// '&', '<' and '>' are always replaced; the apostrophe and the quote only when their flag is set.
// An empty view means the byte is kept as it is.
std::string_view markupReference(char c, bool escapeApostrophes, bool escapeQuotes)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '\'':
        return escapeApostrophes ? "&apos;" : std::string_view();
    case '"':
        return escapeQuotes ? "&quot;" : std::string_view();
    default:
        return {};
    }
}

// Line breaks and tabs written as character references survive a parser's
// normalisation of attribute values and of CR in text.
std::string_view attributeReference(char c)
{
    // Attribute values always escape both quote characters, whichever delimiter is used.
    switch (c) {
    case '\t':
        return "&#9;";
    case '\n':
        return "&#10;";
    case '\r':
        return "&#13;";
    default:
        return markupReference(c, true, true);
    }
}

std::string_view textReference(char c)
{
    // In text only CR becomes a reference; tabs and line feeds stay literal.
    return c == '\r' ? "&#13;" : markupReference(c, true, true);
}

} // namespace

std::string EscapeXML(std::string_view text, bool escapeApostrophes, bool escapeQuotes)
{
    std::string out;
    // The output is never shorter than the input, so reserving its size avoids the first
    // reallocations.
    out.reserve(text.size());
    appendReplaced(out, text, [=](char c) { return markupReference(c, escapeApostrophes, escapeQuotes); });
    return out;
}

std::string EscapeXMLAll(std::string_view text)
{
    return EscapeXML(text, true, true);
}

void AppendXMLAttribute(std::string& out, std::string_view value)
{
    // Appends in place, so that the serialiser builds the whole document in one string without
    // temporaries.
    appendReplaced(out, value, attributeReference);
}

void AppendXMLText(std::string& out, std::string_view text)
{
    appendReplaced(out, text, textReference);
}

std::string EscapeXMLAttribute(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    AppendXMLAttribute(out, value);
    return out;
}

std::string EscapeXMLText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendXMLText(out, text);
    return out;
}

std::string TXMLNode::GetXML() const
{
    std::string out;
    appendXml(out);
    return out;
}

void TXMLNode::appendXml(std::string& out) const
{
    // The kind field stands in for virtual dispatch; nodes of any other kind write nothing.
    if (m_kind == XmlNodeKind::Element)
        static_cast<const TXMLTag&>(*this).appendOwnXml(out);
    else if (m_kind == XmlNodeKind::Text)
        static_cast<const TXMLCData&>(*this).appendOwnXml(out);
}

void TXMLCData::setData(std::string_view data)
{
    // The text is copied into the arena, so the caller's buffer need not outlive the call.
    m_data = arena().store(data);
}

void TXMLCData::setName(std::string_view name)
{
    // Only two names exist: anything other than "#CDATA" becomes "#TEXT".
    m_name = name == "#CDATA" ? "#CDATA" : "#TEXT";
}

void TXMLCData::appendOwnXml(std::string& out) const
{
    if (Name() == "#CDATA") {
        // CDATA content is written unescaped, with a space added after the opening and before the
        // closing marker; Data() trims, so the spaces do not show when the text is read back.
        out += "<![CDATA[ ";
        out += m_data;
        out += " ]]>";
        return;
    }
    AppendXMLText(out, m_data);
}

TXMLTag::TXMLTag()
    : TXMLTag(std::string_view())
{ }

TXMLTag::TXMLTag(std::string_view name)
    : TXMLTag(std::make_unique<XmlArena>(), name)
{ }

// The base is initialised before m_ownArena, so *arena is still owned by the parameter when the
// name is stored.
TXMLTag::TXMLTag(std::unique_ptr<XmlArena> arena, std::string_view name)
    : TXMLNode(XmlNodeKind::Element, *arena, arena->store(name))
    , m_ownArena(std::move(arena))
{ }

// Children own no arena: the caller has already stored their name in the shared arena.
TXMLTag::TXMLTag(XmlArena& arena, std::string_view name, TXMLTag* parent)
    : TXMLNode(XmlNodeKind::Element, arena, name)
    , m_parent(parent)
{ }

// The nodes below are carved from the arena and hold nothing to free: the
// arena's blocks go, and every node with them.
TXMLTag::~TXMLTag() = default;

std::unique_ptr<TXMLTag> TXMLTag::CreateNamed(std::string_view name)
{
    return std::make_unique<TXMLTag>(name);
}

std::unique_ptr<TXMLTag> TXMLTag::CreateFrom(const TXMLTag& source)
{
    // The copy gets an arena of its own, so it does not depend on the source's lifetime.
    auto copy = CreateNamed(source.Name());
    copyChildren(source, *copy);
    return copy;
}

void TXMLTag::copyChildren(const TXMLTag& from, TXMLTag& to)
{
    // Element children are copied recursively, and text nodes keep their #TEXT or #CDATA name
    // through setName; nodes of other kinds are skipped.
    for (const TXMLNode* child = from.m_firstChild; child; child = child->m_next) {
        if (child->IsTag()) {
            const auto& tag = static_cast<const TXMLTag&>(*child);
            copyChildren(tag, *to.AddTag(tag.Name()));
        } else if (child->kind() == XmlNodeKind::Text) {
            const auto& text = static_cast<const TXMLCData&>(*child);
            to.AddText(text.Data())->setName(text.Name());
        }
    }
}

std::unique_ptr<TXMLTag> TXMLTag::CreateWithText(std::string_view name, std::string_view text)
{
    auto tag = CreateNamed(name);
    tag->AddText(text);
    return tag;
}

void TXMLTag::appendChild(TXMLNode* node)
{
    // Keeping the last child makes appending constant-time.
    if (m_lastChild)
        m_lastChild->m_next = node;
    else
        m_firstChild = node;
    m_lastChild = node;
    ++m_childCount;
}

TXMLTag* TXMLTag::AddTag(std::string_view name)
{
    XmlArena& own = arena();
    const std::string_view stored = own.store(name);
    // The child is built with placement new and never destroyed, which is why a tag must need no
    // destructor of its own.
    auto* child = new (own.allocate(sizeof(TXMLTag), alignof(TXMLTag))) TXMLTag(own, stored, this);
    appendChild(child);
    return child;
}

TXMLCData* TXMLTag::AddText(std::string_view text)
{
    XmlArena& own = arena();
    auto* node = new (own.allocate(sizeof(TXMLCData), alignof(TXMLCData))) TXMLCData(own);
    node->m_data = own.store(text);
    appendChild(node);
    return node;
}

TXMLTag* TXMLTag::AddBasicTag(std::string_view name, std::string_view text)
{
    TXMLTag* child = AddTag(name);
    child->AddText(text);
    return child;
}

TXMLTag* TXMLTag::AddTagNS(std::string_view name, std::string_view nameSpace)
{
    TXMLTag* child = AddTag(name);
    child->SetAttribute("xmlns", nameSpace);
    return child;
}

std::string TXMLTag::GetAttribute(std::string_view name) const
{
    // Names match exactly, including case, and the first match wins; a missing attribute gives "",
    // the same as an empty value.
    for (const Attribute& attribute : attributes()) {
        if (attribute.name == name)
            return std::string(attribute.value);
    }
    return {};
}

void TXMLTag::SetAttribute(std::string_view name, std::string_view value)
{
    // An existing attribute is overwritten in place, so attributes never repeat and keep their
    // first position.
    for (std::size_t i = 0; i < m_attributeCount; ++i) {
        if (m_attributes[i].name == name) {
            m_attributes[i].value = arena().store(value);
            return;
        }
    }
    AppendAttribute(name, value);
}

// A larger array is carved anew and the old one left to the arena: tags are
// built once, and most never grow past what the reader reserved.
void TXMLTag::reserveAttributes(std::size_t count)
{
    if (count <= m_attributeCapacity)
        return;
    // The old array stays in the arena until the whole tree goes.
    auto* grown = static_cast<Attribute*>(arena().allocate(count * sizeof(Attribute), alignof(Attribute)));
    std::copy_n(m_attributes, m_attributeCount, grown);
    m_attributes = grown;
    m_attributeCapacity = count;
}

void TXMLTag::AppendAttribute(std::string_view name, std::string_view value)
{
    if (m_attributeCount == m_attributeCapacity)
        reserveAttributes(std::max<std::size_t>(4, 2 * m_attributeCapacity));
    XmlArena& own = arena();
    m_attributes[m_attributeCount++] = Attribute{own.store(name), own.store(value)};
}

TXMLNode* TXMLTag::GetNode(std::size_t index) const
{
    TXMLNode* node = m_firstChild;
    // A walk along the list; an index past the end gives nullptr.
    for (; node && index > 0; --index)
        node = node->m_next;
    return node;
}

std::vector<TXMLTag*> TXMLTag::ChildTags() const
{
    // The pointers stay valid as long as the tree's arena does.
    std::vector<TXMLTag*> tags;
    for (TXMLNode* child = m_firstChild; child; child = child->m_next) {
        if (child->IsTag())
            tags.push_back(static_cast<TXMLTag*>(child));
    }
    return tags;
}

TXMLTag* TXMLTag::GetFirstTag(std::string_view name) const
{
    // The name is trimmed and compared without regard to case: " Bind" finds <bind>. Only direct
    // children are searched.
    const std::string_view wanted = trimmedView(name);
    for (TXMLNode* child = m_firstChild; child; child = child->m_next) {
        if (child->IsTag() && equalsIgnoreCase(child->Name(), wanted))
            return static_cast<TXMLTag*>(child);
    }
    return nullptr;
}

std::string TXMLTag::Data() const
{
    for (const TXMLNode* child = m_firstChild; child; child = child->m_next) {
        // Both #TEXT and #CDATA nodes have the Text kind; only the first text node counts, so in
        // mixed content later text is ignored.
        if (child->kind() == XmlNodeKind::Text)
            return std::string(trimmedView(static_cast<const TXMLCData&>(*child).Data()));
    }
    return {};
}

std::string TXMLTag::GetBasicText(std::string_view name) const
{
    const TXMLTag* tag = GetFirstTag(name);
    return tag ? tag->Data() : std::string();
}

std::string TXMLTag::GetNamespace() const
{
    // The cache is a view into the arena; when nothing was found it stays empty, and the search
    // runs again on the next call.
    if (!m_namespace.empty())
        return std::string(m_namespace);
    auto xmlns = [](const TXMLTag& tag) {
        for (const Attribute& attribute : tag.attributes()) {
            if (attribute.name == "xmlns")
                return attribute.value;
        }
        return std::string_view();
    };
    std::string_view found = xmlns(*this);
    // With no xmlns of its own, the first child that has one gives it: <iq><query xmlns="a"/></iq>
    // reports "a" for the iq.
    for (const TXMLNode* child = m_firstChild; found.empty() && child; child = child->m_next) {
        if (child->IsTag())
            found = xmlns(static_cast<const TXMLTag&>(*child));
    }
    m_namespace = found;
    return std::string(found);
}

void TXMLTag::appendOwnXml(std::string& out) const
{
    out += '<';
    out += Name();
    for (const Attribute& attribute : attributes()) {
        out += ' ';
        out += attribute.name;
        out += "=\"";
        AppendXMLAttribute(out, attribute.value);
        out += '"';
    }
    // A tag with no child nodes closes itself; one with an empty text child is written as <x></x>.
    if (!m_firstChild) {
        out += "/>";
        return;
    }
    out += '>';
    for (const TXMLNode* child = m_firstChild; child; child = child->m_next)
        child->appendXml(out);
    out += "</";
    out += Name();
    out += '>';
}

} // namespace qv
