/*
 * Builds stanza XML as strings: openTag writes the start tag with every attribute value escaped,
 * and empty or wrap then closes it as a self-closing element or around inner content.
 */
#include "service/xmpp/uxmpp_p.h"
#include "service/xmpp/xmltag.h"

namespace qv::stanza {

namespace {

void openTag(std::string& out, std::string_view name, std::initializer_list<Attr> attributes)
{
    out += '<';
    out += name;
    for (const Attr& attribute : attributes) {
        out += ' ';
        out += attribute.name;
        out += "=\"";
        AppendXMLAttribute(out, attribute.value);
        out += '"';
    }
}

} // namespace

std::string empty(std::string_view name, std::initializer_list<Attr> attributes)
{
    std::string out;
    openTag(out, name, attributes);
    out += "/>";
    return out;
}

std::string wrap(std::string_view name, std::initializer_list<Attr> attributes, std::string_view inner)
{
    std::string out;
    openTag(out, name, attributes);
    out += '>';
    // Inner is appended unescaped, so plain text goes through text() first.
    out += inner;
    out += "</";
    out += name;
    out += '>';
    return out;
}

std::string text(std::string_view content)
{
    return EscapeXMLText(content);
}

} // namespace qv::stanza
