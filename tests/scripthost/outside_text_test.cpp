// Text from other players and scripts reaches labels, hints and the HTML view.
// The toolkit lays out tables inside tables at a cost that doubles with each
// level: 30 levels would hold the main thread for hours.
#include "fakes/script_objects.h"

#include "scripthost/controls/bounded_html.h"
#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/controls/crosscontrols_text.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

std::string repeated(std::string_view text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

std::string nestedTables(int levels, std::string_view inside = "deepest")
{
    return repeated("<table border=1><tr><td>", levels) + std::string(inside) + repeated("</td></tr></table>", levels);
}

int count(const std::string& text, std::string_view part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// How many tables stand inside each other in the document the viewer holds.
int tableDepth(QTextFrame* frame)
{
    int deepest = 0;
    for (QTextFrame* child : frame->childFrames())
        deepest = std::max(deepest, tableDepth(child));
    return deepest + (qobject_cast<QTextTable*>(frame) ? 1 : 0);
}

class OutsideText : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.window.resize(600, 400);
        root = host.adopt(std::make_unique<TSelf>(&host.window, &host));
        root->FillParent();
        root->setVisible(true);
    }
    FakeHost host;
    TSelf* root = nullptr;
};

TEST_F(OutsideText, LabelShowsMarkupAsWritten)
{
    ControlLayout layout;
    layout.height = lp16px;
    auto* label = host.make<TLabel>(root, "said", layout, &host);
    const std::string nested = nestedTables(30);
    label->setCaption(nested);
    EXPECT_EQ(label->label()->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->caption(), nested);
    // Laid out as text, the markup itself takes room (as rich text it would
    // be one word, after hours of layout).
    const QFontMetrics metrics = label->label()->fontMetrics();
    EXPECT_GE(label->label()->sizeHint().width(),
              metrics.horizontalAdvance(QStringLiteral("<table border=1><tr><td>")));
}

TEST_F(OutsideText, HintShowsMarkupAsWritten)
{
    host.window.show();
    auto* edit = host.make<TEdit>(root, "name", ControlLayout{}, "", &host);
    const QString hint = QString::fromStdString(nestedTables(30));
    edit->setHint(hint.toStdString());
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), edit->native()->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(edit->native(), &help);
    EXPECT_EQ(QToolTip::text(), Qt::convertFromPlainText(hint, Qt::WhiteSpaceNormal));
    EXPECT_EQ(edit->hint(), hint.toStdString()); // the script reads back what it set
    QToolTip::hideText();
}

TEST_F(OutsideText, HtmlViewHoldsNestedTablesToWhatCanBeLaidOut)
{
    auto* view = host.make<THTMLViewer>(root, "rules", ControlLayout{}, &host);
    const std::string html = nestedTables(30);
    view->setText(html);
    EXPECT_EQ(view->text(), html);
    QTextDocument* document = view->browser()->document();
    EXPECT_EQ(tableDepth(document->rootFrame()), HtmlLimits{}.maxTableDepth);
    EXPECT_TRUE(document->toPlainText().contains(QStringLiteral("deepest")));
}

TEST(BoundHtml, LeavesAnOrdinaryDocumentAlone)
{
    const std::string html =
        "<!DOCTYPE html><html><body><h1>Rules</h1><p>First<p style=\"margin-left: 20px; color:red\">"
        "Second &amp; third<br><ul><li>one<li>two</ul><dl><dt>a<dd>b</dl><!-- <table> -->"
        "<font size=+1>big</font><span style='font-size:24px; line-height:150%'>x</span>"
        "<table width=\"100%\" cellpadding=4 border=\"1\"><tr><td colspan='2' width=300>x<td>y"
        "<tr><td rowspan=2>z</table><a href=\"/news?a=1&amp;b=2\">more</a><img src=a.png width=32 "
        "height=32/>"
        + nestedTables(HtmlLimits{}.maxTableDepth) + "</body></html>";
    const BoundedHtml bounded = BoundHtml(html);
    EXPECT_EQ(bounded.html, html);
    EXPECT_EQ(bounded.cuts, "");
}

TEST(BoundHtml, CutsWhatWouldHoldTheLayout)
{
    HtmlLimits small;
    small.maxDepth = 8;
    small.maxTableDepth = 2;
    small.maxCells = 6;
    small.maxSpan = 5;
    small.maxListItems = 3;
    small.maxWord = 100;
    small.maxBytes = 1000;
    struct Case {
        std::string html;
        std::string expected;
        std::string cuts;
    };
    const std::vector<Case> cases = {
        {nestedTables(4, "x"), "<table border=1><tr><td><table border=1><tr><td>x</td></tr></table></td></tr></table>",
         "2 nested tables flattened"},
        {repeated("<b>", 9) + "deep" + repeated("</b>", 9) + "!",
         repeated("<b>", 8) + "deep" + repeated("</b>", 8) + "!", "1 elements nested too deep left out"},
        // Cells and items that their next one ends are not nested.
        {"<ul><li>a<li>b<li>c</ul>", "<ul><li>a<li>b<li>c</ul>", ""},
        // A list item past the limit goes, its text on a line of its own.
        {"<ol><li>a<li>b<li>c<li>d</li></ol>", "<ol><li>a<li>b<li>c<br>d</ol>", "1 list items merged"},
        // A table counts rows times its widest row: a row past the limit goes
        // with its cells, their text in the last cell kept.
        {"<table><tr><td>a<td>b<td>c<tr><td>d<tr><td>e</table>", "<table><tr><td>a<td>b<td>c<tr><td>de</table>",
         "1 table rows merged"},
        {"<table><tr><td colspan=3>a<td>b<td>c</table>", "<table><tr><td colspan=3>a<td>b<td>c</table>", ""},
        {"<table><tr><td colspan=2000>a</td></tr><tr><td>b</td></tr><tr><td>c</td></tr></table>",
         "<table><tr><td colspan=\"5\">a</td></tr>bc</table>", "2 table rows merged, 1 sizes reduced"},
        // A row span reaches into the rows below and widens them.
        {"<table><tr><td rowspan=100>a</td></tr><tr><td>b</td></tr></table>",
         "<table><tr><td rowspan=\"5\">a</td></tr><tr>b</tr></table>", "1 table cells merged, 1 sizes reduced"},
        {"<table><tr><td>a<td>b<td>c<td>d<td>e<td>f<td>g</table>", "<table><tr><td>a<td>b<td>c<td>d<td>e<td>fg</table>",
         "1 table cells merged"},
        // A self-closed cell is a cell too.
        {"<table><tr><td colspan=99/><td/></table>", "<table><tr><td colspan=\"5\"/><td/></table>", "1 sizes reduced"},
        // A cell after its row ended would start a table inside the table; one
        // outside a table, a table: both are written out and counted.
        {"<table><tr><td>a</td></tr><td>b</td></table>", "<table><tr><td>a</td></tr><tr><td>b</td></table>", ""},
        {"<td>a<td>b", "<table><tr><td>a<td>b", ""},
        {"<table cellpadding=100000000 CellSpacing = \"99999999999999999999\" border=1e9 width=200000 "
         "height=-5><tr><td width=\"5000%\">x</table>",
         "<table cellpadding=\"100\" cellspacing=\"100\" border=\"100\" width=\"1000\" height=\"0\"><tr>"
         "<td width=\"100%\">x</table>",
         "6 sizes reduced"},
        {"<img width=200000 height=200000 src=a.png>", "<img width=\"1000\" height=\"100\" src=\"a.png\">",
         "2 sizes reduced"},
        {"<table width=auto><tr><td>x</table>", "<table><tr><td>x</table>", "1 sizes reduced"},
        // The toolkit takes every '<' for a tag; one this bound does not read as a tag is shown as written.
        {"a < b <3", "a &lt; b &lt;3", ""},
        {"<style>p { margin-top: 200000px }</style><p>x", "<p>x", "1 style sheets left out"},
        {"<p>x<td colspan=2000", "<p>x", "1 unreadable tags left out"},
        // A word too long for a line gets an invisible break opportunity.
        {repeated("x", 150) + " " + repeated("y", 5), repeated("x", 100) + "\u200B" + repeated("x", 50) + " yyyyy",
         "1 breaks put in long words"},
        {repeated("&amp;", 30), repeated("&amp;", 30), ""},
        {"<p>" + repeated("word ", 199) + "<b>bold</b>", "<p>" + repeated("word ", 199), "cut to 998 bytes"},
    };
    for (const Case& c : cases) {
        const BoundedHtml bounded = BoundHtml(c.html, small);
        EXPECT_EQ(bounded.html, c.expected) << c.html;
        EXPECT_EQ(bounded.cuts, c.cuts) << c.html;
    }
}

// Sizes in a style: each property that sets one is held to its ceiling, in
// its own unit; a declaration the toolkit might read otherwise is left out.
TEST(BoundHtml, HoldsSizesInAStyleToTheirCeilings)
{
    struct Case {
        std::string style;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"margin-top:200000px", "margin-top:100px"},
        {"margin-top:200000", "margin-top:100"},
        {"margin-top:200000%", "margin-top:100%"},
        {"margin-top:-200000px", "margin-top:-100px"},
        {"margin-top:20000em", "margin-top:3.125em"},
        {"margin-left:1in; text-indent:200000px", "margin-left:1in; text-indent:100px"},
        {"line-height:200000px", "line-height:48px"},
        {"line-height:200000%", "line-height:150%"},
        {"line-height:200000", "line-height:1.5"},
        {"line-height:48px; -qt-line-height-type:line-distance", "line-height:48px"},
        {"border:200000px solid rgb(255, 0, 0)", "border:100px solid rgb(255, 0, 0)"},
        {"border-width:200000px; border-style:solid", "border-width:100px; border-style:solid"},
        {"padding:200000px 1px", "padding:100px 1px"},
        {"font-size:20000px", "font-size:32px"},
        {"font-size:20000pt", "font-size:24pt"},
        {"font:bold 20000px serif", "font:bold 32px serif"},
        {"font:700 12px 'Times New Roman'", "font:700 12px 'Times New Roman'"},
        {"letter-spacing:20000px; word-spacing:20000px", "letter-spacing:100px; word-spacing:100px"},
        {"-qt-block-indent:100000", "-qt-block-indent:100"},
        {"width:200000px; height:200000px", "width:1000px; height:100px"},
        {"color:#123456; font-weight:900", "color:#123456; font-weight:900"},
        {"margin-top/**/:200000px", ""},
        {"margin-top:2\\30 0000px; color:red", "color:red"},
        {"margin-top:200000px}", ""},
        {"color:red; margin-top:1e9px", "color:red; margin-top:1e9px"},
    };
    for (const Case& c : cases) {
        const std::string html = "<p style=\"" + c.style + "\">x";
        EXPECT_EQ(BoundHtml(html).html, "<p style=\"" + c.expected + "\">x") << c.style;
    }
    // Entities in a tag are read as the toolkit reads them.
    EXPECT_EQ(BoundHtml("<p st&#121;le=\"margin-top:2&#48;0000px\">x").html, "<p style=\"margin-top:100px\">x");
    EXPECT_EQ(BoundHtml("<t&#100; colspan=\"2&#48;00\">x").html, "<table><tr><td colspan=\"100\">x");
}

// The documents that held the toolkit's layout for tens of seconds.
TEST(BoundHtml, HoldsLargeTablesAndListsToTheirLimits)
{
    const HtmlLimits limits;
    // A first row 2,000 columns wide: the rows after it go.
    const BoundedHtml wide = BoundHtml("<table><tr>" + repeated("<td colspan=100>x</td>", 20) + "</tr>"
                                       + repeated("<tr><td>y</td></tr>", 40) + "</table>");
    EXPECT_EQ(count(wide.html, "<tr>"), 1);
    EXPECT_EQ(count(wide.html, "y"), 40);
    EXPECT_EQ(wide.cuts, "40 table rows merged");
    // 2,000 rows of one cell spanning 100 rows: rows times reach stays within the places.
    const BoundedHtml spans = BoundHtml("<table>" + repeated("<tr><td rowspan=100>x</td></tr>", 2000) + "</table>");
    // The toolkit's grid: rows times at most one column for each cell kept.
    EXPECT_LE(count(spans.html, "<tr>") * count(spans.html, "rowspan=100"), limits.maxCells);
    EXPECT_EQ(count(spans.html, "x"), 2000);
    // A list of 20,000 items.
    const BoundedHtml list = BoundHtml("<ul>" + repeated("<li>x", 20000) + "</ul>");
    EXPECT_EQ(count(list.html, "<li>"), limits.maxListItems);
    EXPECT_EQ(count(list.html, "x"), 20000);
    EXPECT_EQ(list.cuts, "18000 list items merged");
}

TEST(BoundHtml, ThirtyNestedTablesKeepTheirText)
{
    const BoundedHtml bounded = BoundHtml(nestedTables(30));
    EXPECT_EQ(count(bounded.html, "<table"), HtmlLimits{}.maxTableDepth);
    EXPECT_EQ(count(bounded.html, "</table>"), HtmlLimits{}.maxTableDepth);
    EXPECT_EQ(count(bounded.html, "<td>"), HtmlLimits{}.maxTableDepth);
    EXPECT_NE(bounded.html.find("deepest"), std::string::npos);
    EXPECT_EQ(bounded.cuts, "28 nested tables flattened");
}

} // namespace
