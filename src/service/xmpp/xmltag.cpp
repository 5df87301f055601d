#include "service/xmpp/xmltag.h"

#include "core/funcs_text.h"
#include "service/xmpp/strutil_p.h"

#include <expat.h>

#include <algorithm>

namespace qv {

using service_detail::equalsIgnoreCase;
using service_detail::trimmedView;

std::string EscapeXML(std::string_view text, bool escapeApostrophes, bool escapeQuotes)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += escapeApostrophes ? "&apos;" : "'"; break;
        case '"': out += escapeQuotes ? "&quot;" : "\""; break;
        default: out += c;
        }
    }
    return out;
}

std::string EscapeXMLAll(std::string_view text)
{
    return EscapeXML(text, true, true);
}

namespace {

std::string escapeWithReferences(std::string_view text, std::string_view referenced)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (referenced.find(c) == std::string_view::npos) {
            out += EscapeXMLAll(std::string_view(&c, 1));
            continue;
        }
        out += "&#";
        out += std::to_string(static_cast<int>(c));
        out += ';';
    }
    return out;
}

} // namespace

std::string EscapeXMLAttribute(std::string_view value)
{
    return escapeWithReferences(value, "\t\n\r");
}

std::string EscapeXMLText(std::string_view text)
{
    return escapeWithReferences(text, "\r");
}

std::unique_ptr<TXMLCData> TXMLCData::CreateText(std::string text)
{
    auto node = std::make_unique<TXMLCData>();
    node->setData(std::move(text));
    return node;
}

std::string TXMLCData::GetXML() const
{
    if (Name() == "#CDATA")
        return "<![CDATA[ " + m_data + " ]]>";
    return EscapeXMLText(m_data);
}

TXMLTag::~TXMLTag() = default;

std::unique_ptr<TXMLTag> TXMLTag::CreateNamed(std::string name)
{
    return std::make_unique<TXMLTag>(std::move(name));
}

std::unique_ptr<TXMLTag> TXMLTag::CreateFrom(const TXMLTag& source)
{
    auto copy = std::make_unique<TXMLTag>(source.Name());
    for (const auto& child : source.m_children) {
        if (child->IsTag()) {
            auto sub = CreateFrom(static_cast<const TXMLTag&>(*child));
            sub->m_parent = copy.get();
            copy->m_children.push_back(std::move(sub));
        } else if (child->kind() == XmlNodeKind::Text) {
            auto text = std::make_unique<TXMLCData>(static_cast<const TXMLCData&>(*child));
            copy->m_children.push_back(std::move(text));
        }
    }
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
    m_children.push_back(std::move(child));
    return raw;
}

TXMLCData* TXMLTag::AddText(std::string text)
{
    auto node = TXMLCData::CreateText(std::move(text));
    TXMLCData* raw = node.get();
    m_children.push_back(std::move(node));
    return raw;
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

TXMLNode* TXMLTag::GetNode(std::size_t index) const
{
    return index < m_children.size() ? m_children[index].get() : nullptr;
}

std::vector<TXMLTag*> TXMLTag::ChildTags() const
{
    std::vector<TXMLTag*> tags;
    for (const auto& child : m_children) {
        if (child->IsTag())
            tags.push_back(static_cast<TXMLTag*>(child.get()));
    }
    return tags;
}

TXMLTag* TXMLTag::GetFirstTag(std::string_view name) const
{
    const std::string_view wanted = trimmedView(name);
    for (const auto& child : m_children) {
        if (child->IsTag() && equalsIgnoreCase(child->Name(), wanted))
            return static_cast<TXMLTag*>(child.get());
    }
    return nullptr;
}

std::string TXMLTag::Data() const
{
    for (const auto& child : m_children) {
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
    if (!m_namespace.empty())
        return m_namespace;
    std::string found = GetAttribute("xmlns");
    if (found.empty()) {
        for (const TXMLTag* child : ChildTags()) {
            found = child->GetAttribute("xmlns");
            if (!found.empty())
                break;
        }
    }
    m_namespace = found;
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
        out += EscapeXMLAttribute(value);
        out += '"';
    }
    if (m_children.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    for (const auto& child : m_children) {
        if (child->IsTag())
            static_cast<const TXMLTag&>(*child).appendXml(out);
        else
            out += child->GetXML();
    }
    out += "</";
    out += Name();
    out += '>';
}

namespace {

// One expat run over the input from some offset on. It stops right after the
// first top-level element has finished, so that the next one starts a fresh
// document (expat allows one root per document).
class ParseRun {
public:
    ParseRun(std::string_view rootName) : m_rootName(rootName) {}

    std::unique_ptr<TXMLTag> top;
    std::size_t endOffset = 0;
    bool finished = false;
    bool refused = false;

    XML_Status run(std::string_view text)
    {
        XML_Parser parser = XML_ParserCreate("UTF-8");
        if (!parser) {
            refused = true;
            return XML_STATUS_ERROR;
        }
        m_parser = parser;
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, &ParseRun::onStart, &ParseRun::onEnd);
        XML_SetCharacterDataHandler(parser, &ParseRun::onText);
        XML_SetStartDoctypeDeclHandler(parser, &ParseRun::onDoctype);
        XML_SetEntityDeclHandler(parser, &ParseRun::onEntity);
        // expat copies what it is given into a buffer of its own, and a run ends
        // at its first finished element: handing it the whole rest would copy
        // the rest once per element, so a burst of small stanzas costs time
        // growing with the square of its length. Pieces that grow fourfold keep the
        // copy near the element's own size without rescanning a long token
        // (a large text or attribute) more than a few times.
        XML_Status status = XML_STATUS_OK;
        std::size_t offset = 0;
        std::size_t piece = FirstPiece;
        while (status == XML_STATUS_OK && !finished && !refused && offset < text.size()) {
            const std::size_t length = std::min(piece, text.size() - offset);
            status = XML_Parse(parser, text.data() + offset, static_cast<int>(length), XML_FALSE);
            offset += length;
            piece *= 4;
        }
        XML_ParserFree(parser);
        m_parser = nullptr;
        return status;
    }

private:
    static constexpr std::size_t FirstPiece = 4096;

    static ParseRun& self(void* data) { return *static_cast<ParseRun*>(data); }

    std::size_t eventStart() const { return static_cast<std::size_t>(XML_GetCurrentByteIndex(m_parser)); }
    std::size_t eventEnd() const { return eventStart() + static_cast<std::size_t>(XML_GetCurrentByteCount(m_parser)); }

    void refuse()
    {
        refused = true;
        XML_StopParser(m_parser, XML_FALSE);
    }

    bool tooLarge(std::size_t position) const { return top && position - m_topStart > TXMLTagParser::MaxElementSize; }

    void finishTop(std::size_t end)
    {
        finished = true;
        endOffset = end;
        m_current = nullptr;
        XML_StopParser(m_parser, XML_FALSE);
    }

    void flushText()
    {
        if (m_current && !trimmedView(m_text).empty())
            m_current->AddText(std::move(m_text));
        m_text.clear();
    }

    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        ParseRun& run = self(data);
        if (run.finished || run.refused)
            return;
        run.flushText();
        if (run.m_depth >= TXMLTagParser::MaxDepth || run.tooLarge(run.eventEnd())) {
            run.refuse();
            return;
        }
        TXMLTag* tag = nullptr;
        if (!run.m_current) {
            run.top = std::make_unique<TXMLTag>(Trim(name));
            run.m_topStart = run.eventStart();
            tag = run.top.get();
        } else {
            tag = run.m_current->AddTag(Trim(name));
        }
        for (const XML_Char** attribute = attributes; attribute[0] && attribute[1]; attribute += 2)
            tag->SetAttribute(attribute[0], attribute[1]);
        run.m_current = tag;
        ++run.m_depth;
        run.m_lastStartIndex = run.eventStart();
        run.m_lastStartEnd = run.eventEnd();
        if (tag == run.top.get() && tag->Name() == run.m_rootName)
            run.finishTop(run.m_lastStartEnd);
    }

    static void XMLCALL onEnd(void* data, const XML_Char*)
    {
        ParseRun& run = self(data);
        if (run.finished || run.refused || !run.m_current)
            return;
        run.flushText();
        --run.m_depth;
        TXMLTag* parent = run.m_current->parent();
        if (parent) {
            run.m_current = parent;
            return;
        }
        // An empty-element tag reports its end at the start tag's position with no bytes of its own.
        const std::size_t start = run.eventStart();
        run.finishTop(start == run.m_lastStartIndex ? run.m_lastStartEnd : run.eventEnd());
    }

    static void XMLCALL onText(void* data, const XML_Char* text, int length)
    {
        ParseRun& run = self(data);
        if (run.finished || run.refused || !run.m_current)
            return;
        if (run.tooLarge(run.eventEnd())) {
            run.refuse();
            return;
        }
        run.m_text.append(text, static_cast<std::size_t>(length));
    }

    static void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        self(data).refuse();
    }

    static void XMLCALL onEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*)
    {
        self(data).refuse();
    }

    std::string_view m_rootName;
    XML_Parser m_parser = nullptr;
    TXMLTag* m_current = nullptr;
    std::string m_text;
    int m_depth = 0;
    std::size_t m_topStart = 0;
    std::size_t m_lastStartIndex = 0;
    std::size_t m_lastStartEnd = 0;
};

} // namespace

TXMLTagParser::Outcome TXMLTagParser::ParseString(std::string_view text, std::string_view rootName)
{
    // expat takes an int length; anything near that is far beyond one element anyway.
    if (text.size() > static_cast<std::size_t>(INT32_MAX / 2))
        return Outcome::Refused;
    std::size_t position = 0;
    while (!trimmedView(text.substr(position)).empty()) {
        ParseRun run(rootName);
        const XML_Status status = run.run(text.substr(position));
        if (run.refused)
            return Outcome::Refused;
        if (!run.finished)
            return status == XML_STATUS_ERROR ? Outcome::Malformed : Outcome::Ok;
        m_queue.push_back(std::move(run.top));
        position += run.endOffset;
    }
    return Outcome::Ok;
}

std::unique_ptr<TXMLTag> TXMLTagParser::PopTag()
{
    if (m_queue.empty())
        return nullptr;
    auto tag = std::move(m_queue.front());
    m_queue.pop_front();
    return tag;
}

} // namespace qv
