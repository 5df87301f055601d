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
    const std::string html = "<html><body><h1>Rules</h1><p>First<p>Second &amp; a < b<br>"
                             "<ul><li>one<li>two</ul><dl><dt>a<dd>b</dl><!-- <table> -->"
                             "<table cellpadding=4 border=\"1\"><tr><td colspan='2'>x<td>y<tr><td>z</table>"
                             + nestedTables(HtmlLimits{}.maxTableDepth) + "</body></html>";
    const BoundedHtml bounded = BoundHtml(html);
    EXPECT_EQ(bounded.html, html);
    EXPECT_EQ(bounded.cuts, "");
}

TEST(BoundHtml, CutsWhatWouldHoldTheLayout)
{
    HtmlLimits small;
    small.maxBytes = 200;
    small.maxDepth = 8;
    small.maxTableDepth = 2;
    small.maxCells = 3;
    small.maxSpan = 5;
    small.maxSpacing = 10;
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
        {"<ul><li>a<li>b<li>c<li>d</ul>", "<ul><li>a<li>b<li>c<li>d</ul>", ""},
        {"<table><tr><td>a<td>b<tr><td>c<td>d</table>", "<table><tr><td>a<td>b<tr><td>cd</table>",
         "1 table cells merged"},
        {"<table cellpadding=100000000 CellSpacing = \"99999999999999999999\"><tr><td rowspan='70'>x</table>",
         "<table cellpadding=10 CellSpacing = \"10\"><tr><td rowspan='5'>x</table>", "3 spans or spacings reduced"},
        {"<p>" + repeated("word ", 39) + "<b>bold</b>", "<p>" + repeated("word ", 39), "cut to 198 bytes"},
    };
    for (const Case& c : cases) {
        const BoundedHtml bounded = BoundHtml(c.html, small);
        EXPECT_EQ(bounded.html, c.expected) << c.html;
        EXPECT_EQ(bounded.cuts, c.cuts) << c.html;
    }
}

TEST(BoundHtml, ThirtyNestedTablesKeepTheirText)
{
    const BoundedHtml bounded = BoundHtml(nestedTables(30));
    EXPECT_EQ(count(bounded.html, "<table"), HtmlLimits{}.maxTableDepth);
    EXPECT_EQ(count(bounded.html, "</table>"), HtmlLimits{}.maxTableDepth);
    EXPECT_EQ(count(bounded.html, "<td>"), HtmlLimits{}.maxTableDepth);
    EXPECT_NE(bounded.html.find("deepest"), std::string::npos);
    EXPECT_EQ(bounded.cuts, "26 nested tables flattened");
}

} // namespace
