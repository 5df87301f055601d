#include "service/xmpp/xmltag.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace qv;

namespace {

std::vector<std::unique_ptr<TXMLTag>> parseAll(std::string_view text, std::string_view root = "stream:stream",
                                               TXMLTagParser::Outcome expected = TXMLTagParser::Outcome::Ok)
{
    TXMLTagParser parser;
    EXPECT_EQ(parser.ParseString(text, root), expected);
    std::vector<std::unique_ptr<TXMLTag>> tags;
    while (auto tag = parser.PopTag())
        tags.push_back(std::move(tag));
    return tags;
}

} // namespace

TEST(XmlTag, ParsesAndWritesBackWithDoubleQuotes)
{
    auto tags = parseAll("<a x='1'><b/>t</a>");
    ASSERT_EQ(tags.size(), 1u);
    const TXMLTag& a = *tags[0];
    EXPECT_EQ(a.attributes().size(), 1u);
    EXPECT_EQ(a.GetChildCount(), 2u);
    EXPECT_TRUE(a.GetNode(0)->IsTag());
    EXPECT_EQ(a.GetNode(1)->kind(), XmlNodeKind::Text);
    EXPECT_EQ(a.GetNode(2), nullptr);
    EXPECT_EQ(a.GetXML(), "<a x=\"1\"><b/>t</a>");
}

TEST(XmlTag, EscapesEveryValueOnOutputAndDecodesOnInput)
{
    TXMLTag tag("e");
    tag.SetAttribute("v", "&<>'\"");
    tag.AddText("a<b & 'c'");
    EXPECT_EQ(tag.GetXML(), "<e v=\"&amp;&lt;&gt;&apos;&quot;\">a&lt;b &amp; &apos;c&apos;</e>");

    auto tags = parseAll(tag.GetXML());
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0]->GetAttribute("v"), "&<>'\"");
    EXPECT_EQ(tags[0]->Data(), "a<b & 'c'");
    EXPECT_EQ(EscapeXML("'\"&", false, false), "'\"&amp;");

    // Line breaks survive a parser's normalisation as character references.
    TXMLTag breaks("e");
    breaks.SetAttribute("v", "a\tb\nc\rd");
    breaks.AddText("x\ry\n");
    EXPECT_EQ(breaks.GetXML(), "<e v=\"a&#9;b&#10;c&#13;d\">x&#13;y\n</e>");
    auto reread = parseAll(breaks.GetXML());
    ASSERT_EQ(reread.size(), 1u);
    EXPECT_EQ(reread[0]->GetAttribute("v"), "a\tb\nc\rd");
    EXPECT_EQ(reread[0]->GetXML(), breaks.GetXML());
}

TEST(XmlTag, KeepsAttributeOrderAndReplacesInPlace)
{
    TXMLTag tag("iq");
    tag.SetAttribute("type", "get");
    tag.SetAttribute("id", "1");
    tag.SetAttribute("type", "set");
    EXPECT_EQ(tag.GetXML(), "<iq type=\"set\" id=\"1\"/>");
    EXPECT_EQ(tag.GetAttribute("missing"), "");

    // A parsed tag has room for its own attributes only; more make it grow.
    auto parsed = parseAll("<p a='1' b='2'/>");
    ASSERT_EQ(parsed.size(), 1u);
    for (const char* name : {"c", "d", "e", "f", "g", "a"})
        parsed[0]->SetAttribute(name, std::string(name) + "!");
    EXPECT_EQ(parsed[0]->GetXML(), "<p a=\"a!\" b=\"2\" c=\"c!\" d=\"d!\" e=\"e!\" f=\"f!\" g=\"g!\"/>");
}

TEST(XmlTag, TextNodesAndLookups)
{
    auto tags = parseAll("<r>\n  <bind>  hi  </bind> <query><item xmlns='x'/></query></r>");
    ASSERT_EQ(tags.size(), 1u);
    const TXMLTag& r = *tags[0];
    EXPECT_EQ(r.ChildTags().size(), 2u);
    EXPECT_EQ(r.GetChildCount(), 2u) << "whitespace between elements makes no text node";
    ASSERT_NE(r.GetFirstTag(" BIND "), nullptr);
    EXPECT_EQ(r.GetBasicText("bind"), "hi");
    const TXMLTag* bind = r.GetFirstTag("bind");
    EXPECT_EQ(static_cast<const TXMLCData*>(bind->GetNode(0))->Data(), "  hi  ");
    EXPECT_EQ(r.GetFirstTag("query")->GetNamespace(), "x");
    EXPECT_EQ(r.GetNamespace(), "");
    EXPECT_FALSE(r.TagExists("nothing"));
    EXPECT_EQ(r.GetBasicText("nothing"), "");
}

TEST(XmlTag, CopiesNamesAndTextsButNotAttributes)
{
    TXMLTag source("a");
    source.SetAttribute("k", "v");
    source.AddBasicTag("b", "text")->SetAttribute("z", "1");
    auto copy = TXMLTag::CreateFrom(source);
    EXPECT_EQ(copy->GetXML(), "<a><b>text</b></a>");
    EXPECT_EQ(copy->GetFirstTag("b")->parent(), copy.get());
    EXPECT_EQ(TXMLTag::CreateWithText("x", "y")->GetXML(), "<x>y</x>");
    TXMLTag holder("h");
    TXMLCData* cdata = holder.AddText("");
    cdata->setName("#CDATA");
    cdata->setData("raw");
    EXPECT_EQ(cdata->GetXML(), "<![CDATA[ raw ]]>");
    EXPECT_EQ(TXMLTag::CreateFrom(holder)->GetXML(), "<h><![CDATA[ raw ]]></h>");
}

// Texts and elements mixed, more of them than a tag keeps in place: every child
// keeps its order and kind through parsing, writing and copying.
TEST(XmlTag, MixedChildrenKeepTheirOrder)
{
    auto tags = parseAll("<m>one<a/>two<b>in</b>three<c/><d/>four</m>");
    ASSERT_EQ(tags.size(), 1u);
    const TXMLTag& m = *tags[0];
    ASSERT_EQ(m.GetChildCount(), 8u);
    std::string kinds;
    for (std::size_t i = 0; i < m.GetChildCount(); ++i)
        kinds += m.GetNode(i)->IsTag() ? m.GetNode(i)->Name() : static_cast<const TXMLCData*>(m.GetNode(i))->Data();
    EXPECT_EQ(kinds, "oneatwobthreecdfour");
    EXPECT_EQ(m.GetNode(8), nullptr);
    EXPECT_EQ(m.Data(), "one");
    EXPECT_EQ(m.GetXML(), "<m>one<a/>two<b>in</b>three<c/><d/>four</m>");
    EXPECT_EQ(TXMLTag::CreateFrom(m)->GetXML(), m.GetXML());
    EXPECT_EQ(m.GetFirstTag("b")->parent(), &m);
}

TEST(XmlTagParser, QueuesTopLevelElementsInOrder)
{
    auto tags = parseAll("<message id='1'/> <message id='2'><body>b</body></message>");
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0]->GetAttribute("id"), "1");
    EXPECT_EQ(tags[1]->GetBasicText("body"), "b");
}

TEST(XmlTagParser, StreamHeaderAloneIsAnElement)
{
    auto tags = parseAll("<?xml version='1.0'?><stream:stream from='d' id='x1' xmlns='jabber:client' "
                         "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>"
                         "<stream:features><starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/></stream:features>");
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0]->Name(), "stream:stream");
    EXPECT_EQ(tags[0]->GetAttribute("id"), "x1");
    EXPECT_EQ(tags[0]->GetChildCount(), 0u);
    EXPECT_EQ(tags[1]->Name(), "stream:features");
    EXPECT_TRUE(tags[1]->TagExists("starttls"));
}

TEST(XmlTagParser, IncompleteAndMalformedInputIsDroppedNotReported)
{
    EXPECT_TRUE(parseAll("<a><b>").empty());
    EXPECT_TRUE(parseAll("").empty());
    auto tags = parseAll("<a/><b></c>", "r", TXMLTagParser::Outcome::Malformed);
    ASSERT_EQ(tags.size(), 1u) << "the element before the fault survives";
    EXPECT_EQ(tags[0]->Name(), "a");
}

TEST(XmlTagParser, RefusesDoctypeDepthAndSize)
{
    const std::string bomb = "<!DOCTYPE a [<!ENTITY x 'xxxxxxxx'>]><a>&x;</a>";
    EXPECT_TRUE(parseAll(bomb, "r", TXMLTagParser::Outcome::Refused).empty());

    std::string deep;
    for (int i = 0; i < TXMLTagParser::MaxDepth + 1; ++i)
        deep += "<d>";
    EXPECT_TRUE(parseAll(deep, "r", TXMLTagParser::Outcome::Refused).empty());

    std::string fine;
    for (int i = 0; i < TXMLTagParser::MaxDepth; ++i)
        fine = "<d>" + fine + "</d>";
    EXPECT_EQ(parseAll(fine).size(), 1u);

    std::string huge = "<a>" + std::string(TXMLTagParser::MaxElementSize + 10, 'x') + "</a>";
    EXPECT_TRUE(parseAll(huge, "r", TXMLTagParser::Outcome::Refused).empty());
    // Cut at the limit exactly, while still open, and with the rest in the same read.
    const std::string atLimit = "<a>" + std::string(TXMLTagParser::MaxElementSize - 7, 'x') + "</a>";
    EXPECT_EQ(parseAll(atLimit).size(), 1u);
    EXPECT_TRUE(
        parseAll(atLimit.substr(0, atLimit.size() - 4) + "y</a>", "r", TXMLTagParser::Outcome::Refused).empty());
    EXPECT_TRUE(parseAll(huge.substr(0, huge.size() - 4), "r", TXMLTagParser::Outcome::Refused).empty());

    // Many small elements in one: the count is limited, not only the bytes.
    std::string crowded;
    for (std::size_t i = 1; i < TXMLTagParser::MaxElementTags; ++i)
        crowded += "<a/>";
    EXPECT_EQ(parseAll("<r>" + crowded + "</r>").size(), 1u);
    EXPECT_TRUE(parseAll("<r>" + crowded + "<a/></r>", "stream:stream", TXMLTagParser::Outcome::Refused).empty());
}

// The scanner is fed in growing pieces (4 KiB, then four times more each time):
// whatever straddles a piece boundary must come out the same, and a burst of
// many elements must come out whole and in order.
TEST(XmlTagParser, ElementsAcrossPieceBoundariesAndLongBursts)
{
    for (std::size_t pad = 4080; pad < 4100; ++pad) {
        const std::string value = std::string(pad - 9, 'v') + "\u20ac&amp;";
        const std::string xml = "<a t='" + value + "'>" + value + "</a>";
        auto tags = parseAll(xml);
        ASSERT_EQ(tags.size(), 1u) << pad;
        const std::string decoded = std::string(pad - 9, 'v') + "\u20ac&";
        EXPECT_EQ(tags[0]->GetAttribute("t"), decoded) << pad;
        EXPECT_EQ(tags[0]->Data(), decoded) << pad;
    }

    std::string burst;
    for (int i = 0; i < 3000; ++i)
        burst += "<presence from='f" + std::to_string(i) + "@qv.test'><show>away</show></presence>";
    auto tags = parseAll(burst + "<b></c>", "r", TXMLTagParser::Outcome::Malformed);
    ASSERT_EQ(tags.size(), 3000u);
    for (int i : {0, 1, 1499, 2999})
        EXPECT_EQ(tags[static_cast<std::size_t>(i)]->GetAttribute("from"), "f" + std::to_string(i) + "@qv.test");
}

namespace qv {
namespace {

// One parser reads text after text, going on in one document while texts end
// cleanly: a malformed, refused or unfinished text leaves nothing behind for
// the next one.
TEST(XmlTagParser, OneParserServesTextAfterText)
{
    TXMLTagParser parser;
    const std::pair<std::string, TXMLTagParser::Outcome> texts[] = {
        {"<a><b></c>", TXMLTagParser::Outcome::Malformed},
        {"<!DOCTYPE a><a/>", TXMLTagParser::Outcome::Refused},
        {"<open><deeper>", TXMLTagParser::Outcome::Ok},
        {"<stream:stream id='s1'>", TXMLTagParser::Outcome::Ok},
        {"<m id='0'>zero</m>", TXMLTagParser::Outcome::Ok},
        {"<m id='1'/><cut", TXMLTagParser::Outcome::Ok},
        {"<m id='2'/>", TXMLTagParser::Outcome::Ok},
        {"<m id='3'/><!-- cut", TXMLTagParser::Outcome::Ok},
        {"<m id='4'/></m>", TXMLTagParser::Outcome::Malformed},
        {"<m id='5'/>", TXMLTagParser::Outcome::Ok},
        {"<!DOCTYPE a><a/>", TXMLTagParser::Outcome::Refused},
        {"<?xml version='1.0'?><m id='6'>six</m><m id='7'/>", TXMLTagParser::Outcome::Ok},
        {"<m id='8'/>", TXMLTagParser::Outcome::Ok},
    };
    for (const auto& [text, outcome] : texts)
        EXPECT_EQ(parser.ParseString(text, "stream:stream"), outcome) << text;
    std::vector<std::string> names;
    while (auto tag = parser.PopTag())
        names.push_back(std::string(tag->Name()) + tag->GetAttribute("id") + tag->Data());
    EXPECT_EQ(names, (std::vector<std::string>{"stream:streams1", "m0zero", "m1", "m2", "m3", "m4", "m5", "m6six", "m7",
                                               "m8"}));
    parser.Reset();
    EXPECT_EQ(parser.ParseString("<after/>", "r"), TXMLTagParser::Outcome::Ok);
    EXPECT_EQ(parser.pending(), 1u);
}

// Handed on one by one, in order; a sink that wants no more ends the scan.
TEST(XmlTagParser, SinkGetsElementsInOrderAndCanStop)
{
    std::string burst;
    for (int i = 0; i < 2000; ++i)
        burst += "<p n='" + std::to_string(i) + "'/>";
    TXMLTagParser parser;
    std::vector<std::string> seen;
    const auto outcome = parser.ParseString(burst, "r", [&](std::unique_ptr<TXMLTag> tag) {
        seen.push_back(tag->GetAttribute("n"));
        return seen.size() < 1500;
    });
    EXPECT_EQ(outcome, TXMLTagParser::Outcome::Ok);
    ASSERT_EQ(seen.size(), 1500u);
    EXPECT_EQ(seen.front(), "0");
    EXPECT_EQ(seen.back(), "1499");
    EXPECT_EQ(parser.pending(), 0u);
}

// A new stream asked for by a sink (the server accepted the password) starts
// when the sink returns: the stream headers that follow, one per sign-in step
// and reconnection, each open a document of their own and never pile up.
TEST(XmlTagParser, ResetFromASinkStartsTheRestAsANewStream)
{
    TXMLTagParser parser;
    std::vector<std::string> seen;
    auto resetOnSuccess = [&](std::unique_ptr<TXMLTag> tag) {
        seen.push_back(std::string(tag->Name()) + tag->GetAttribute("id"));
        if (tag->Name() == "success" || tag->Name() == "stream:stream")
            parser.Reset();
        return true;
    };
    struct Case {
        const char* text;
        std::vector<std::string> elements;
    };
    const Case cases[] = {
        // What follows in the same text reads as the new stream: a declaration may open it.
        {"<success/><?xml version='1.0'?><stream:stream id='s2'><m id='1'/>", {"success", "stream:streams2", "m1"}},
        {"<m id='2'/><success/>", {"m2", "success"}},
        {"<?xml version='1.0'?><stream:stream id='s3'>", {"stream:streams3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        seen.clear();
        EXPECT_EQ(parser.ParseString(c.text, "stream:stream", resetOnSuccess), TXMLTagParser::Outcome::Ok);
        EXPECT_EQ(seen, c.elements);
    }
    // Far more headers than elements may nest in one document.
    for (int i = 0; i < 3 * TXMLTagParser::MaxDepth; ++i) {
        seen.clear();
        ASSERT_EQ(parser.ParseString("<stream:stream id='n'>", "stream:stream", resetOnSuccess),
                  TXMLTagParser::Outcome::Ok)
            << "header " << i;
        ASSERT_EQ(seen, std::vector<std::string>{"stream:streamn"}) << "header " << i;
    }
}

// A sink that reads again (a handler's modal loop receiving more) is refused
// rather than scanning inside the suspended scan; the outer scan goes on.
TEST(XmlTagParser, ASinkCannotReenterTheParser)
{
    TXMLTagParser parser;
    std::vector<std::string> seen;
    TXMLTagParser::Outcome inner = TXMLTagParser::Outcome::Ok;
    const auto outcome = parser.ParseString("<a/><b/>", "r", [&](std::unique_ptr<TXMLTag> tag) {
        seen.emplace_back(tag->Name());
        if (seen.size() == 1)
            inner = parser.ParseString("<x/>", "r", [&](std::unique_ptr<TXMLTag> t) {
                seen.emplace_back(t->Name());
                return true;
            });
        return true;
    });
    EXPECT_EQ(inner, TXMLTagParser::Outcome::Refused);
    EXPECT_EQ(outcome, TXMLTagParser::Outcome::Ok);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
    // A sink that throws leaves the parser fit for the next text.
    EXPECT_THROW(
        parser.ParseString("<a/>", "r", [](std::unique_ptr<TXMLTag>) -> bool { throw std::runtime_error("x"); }),
        std::runtime_error);
    EXPECT_EQ(parser.ParseString("<c/>", "r"), TXMLTagParser::Outcome::Ok);
    EXPECT_EQ(parser.pending(), 1u);
}

} // namespace
} // namespace qv
