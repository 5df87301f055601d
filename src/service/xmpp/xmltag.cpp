#include "service/xmpp/xmltag.h"

#include "core/funcs_text.h"
#include "service/xmpp/strutil_p.h"


namespace qv {

using service_detail::equalsIgnoreCase;
using service_detail::trimmedView;

namespace {

// Appends text with the bytes that replacement names replaced; runs of bytes
// that stay are copied whole.
template <typename Replacement>
void appendReplaced(std::string& out, std::string_view text, Replacement replacement)
{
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

std::string_view markupReference(char c, bool escapeApostrophes, bool escapeQuotes)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '\'': return escapeApostrophes ? "&apos;" : std::string_view();
    case '"': return escapeQuotes ? "&quot;" : std::string_view();
    default: return {};
    }
}

// Line breaks and tabs written as character references survive a parser's
// normalisation of attribute values and of CR in text.
std::string_view attributeReference(char c)
{
    switch (c) {
    case '\t': return "&#9;";
    case '\n': return "&#10;";
    case '\r': return "&#13;";
    default: return markupReference(c, true, true);
    }
}

std::string_view textReference(char c)
{
    return c == '\r' ? "&#13;" : markupReference(c, true, true);
}

} // namespace

std::string EscapeXML(std::string_view text, bool escapeApostrophes, bool escapeQuotes)
{
    std::string out;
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

std::unique_ptr<TXMLCData> TXMLCData::CreateText(std::string text)
{
    auto node = std::make_unique<TXMLCData>();
    node->setData(std::move(text));
    return node;
}

std::string TXMLCData::GetXML() const
{
    std::string out;
    appendXml(out);
    return out;
}

void TXMLCData::appendXml(std::string& out) const
{
    if (Name() == "#CDATA") {
        out += "<![CDATA[ ";
        out += m_data;
        out += " ]]>";
        return;
    }
    AppendXMLText(out, m_data);
}

TXMLTag::~TXMLTag() = default;

TXMLTag::Children::~Children()
{
    forEach([this](TXMLNode& node) {
        if (&node != m_notOwned)
            delete &node;
    });
}

void TXMLTag::Children::add(TXMLNode* node, bool owned)
{
    if (!owned)
        m_notOwned = node;
    if (!m_first) {
        m_first = node;
        return;
    }
    // An element with more than one child usually has a few.
    try {
        if (m_rest.empty())
            m_rest.reserve(3);
        m_rest.push_back(node);
    } catch (...) {
        if (owned)
            delete node;
        throw;
    }
}

TXMLCData* TXMLTag::addTextNode()
{
    if (!m_textUsed) {
        m_textUsed = true;
        m_children.add(&m_text, false);
        return &m_text;
    }
    auto node = std::make_unique<TXMLCData>();
    TXMLCData* raw = node.get();
    m_children.add(node.release(), true);
    return raw;
}

std::unique_ptr<TXMLTag> TXMLTag::CreateNamed(std::string name)
{
    return std::make_unique<TXMLTag>(std::move(name));
}

std::unique_ptr<TXMLTag> TXMLTag::CreateFrom(const TXMLTag& source)
{
    auto copy = std::make_unique<TXMLTag>(source.Name());
    source.m_children.forEach([&copy](const TXMLNode& child) {
        if (child.IsTag()) {
            auto sub = CreateFrom(static_cast<const TXMLTag&>(child));
            sub->m_parent = copy.get();
            copy->m_children.add(sub.release(), true);
        } else if (child.kind() == XmlNodeKind::Text) {
            const auto& text = static_cast<const TXMLCData&>(child);
            TXMLCData* node = copy->addTextNode();
            node->setName(text.Name());
            node->setData(text.Data());
        }
    });
    return copy;
}

std::unique_ptr<TXMLTag> TXMLTag::CreateWithText(std::string name, std::string text)
{
    auto tag = std::make_unique<TXMLTag>(std::move(name));
    tag->AddText(std::move(text));
    return tag;
}

TXMLTag* TXMLTag::AddTag(std::string name)
{
    auto child = std::make_unique<TXMLTag>(std::move(name));
    child->m_parent = this;
    TXMLTag* raw = child.get();
    m_children.add(child.release(), true);
    return raw;
}

TXMLCData* TXMLTag::AddText(std::string text)
{
    TXMLCData* node = addTextNode();
    node->setData(std::move(text));
    return node;
}

TXMLTag* TXMLTag::AddBasicTag(std::string name, std::string text)
{
    TXMLTag* child = AddTag(std::move(name));
    child->AddText(std::move(text));
    return child;
}

TXMLTag* TXMLTag::AddTagNS(std::string name, std::string nameSpace)
{
    TXMLTag* child = AddTag(std::move(name));
    child->SetAttribute("xmlns", std::move(nameSpace));
    return child;
}

std::string TXMLTag::GetAttribute(std::string_view name) const
{
    for (const auto& [key, value] : m_attributes) {
        if (key == name)
            return value;
    }
    return {};
}

void TXMLTag::SetAttribute(std::string name, std::string value)
{
    for (auto& [key, old] : m_attributes) {
        if (key == name) {
            old = std::move(value);
            return;
        }
    }
    m_attributes.emplace_back(std::move(name), std::move(value));
}

void TXMLTag::reserveAttributes(std::size_t count)
{
    m_attributes.reserve(count);
}

void TXMLTag::AppendAttribute(std::string name, std::string value)
{
    m_attributes.emplace_back(std::move(name), std::move(value));
}

TXMLNode* TXMLTag::GetNode(std::size_t index) const
{
    return index < m_children.size() ? m_children[index] : nullptr;
}

std::vector<TXMLTag*> TXMLTag::ChildTags() const
{
    std::vector<TXMLTag*> tags;
    m_children.forEach([&tags](TXMLNode& child) {
        if (child.IsTag())
            tags.push_back(static_cast<TXMLTag*>(&child));
    });
    return tags;
}

TXMLTag* TXMLTag::GetFirstTag(std::string_view name) const
{
    const std::string_view wanted = trimmedView(name);
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        TXMLNode* child = m_children[i];
        if (child->IsTag() && equalsIgnoreCase(child->Name(), wanted))
            return static_cast<TXMLTag*>(child);
    }
    return nullptr;
}

std::string TXMLTag::Data() const
{
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        const TXMLNode* child = m_children[i];
        if (child->kind() == XmlNodeKind::Text)
            return Trim(static_cast<const TXMLCData&>(*child).Data());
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
    if (m_namespace)
        return *m_namespace;
    std::string found = GetAttribute("xmlns");
    if (found.empty()) {
        for (const TXMLTag* child : ChildTags()) {
            found = child->GetAttribute("xmlns");
            if (!found.empty())
                break;
        }
    }
    if (!found.empty())
        m_namespace = std::make_unique<std::string>(found);
    return found;
}

std::string TXMLTag::GetXML() const
{
    std::string out;
    appendXml(out);
    return out;
}

void TXMLTag::appendXml(std::string& out) const
{
    out += '<';
    out += Name();
    for (const auto& [key, value] : m_attributes) {
        out += ' ';
        out += key;
        out += "=\"";
        AppendXMLAttribute(out, value);
        out += '"';
    }
    if (m_children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    m_children.forEach([&out](const TXMLNode& child) {
        if (child.IsTag())
            static_cast<const TXMLTag&>(child).appendXml(out);
        else if (child.kind() == XmlNodeKind::Text)
            static_cast<const TXMLCData&>(child).appendXml(out);
        else
            out += child.GetXML();
    });
    out += "</";
    out += Name();
    out += '>';
}

} // namespace qv
