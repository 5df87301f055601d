// An HTML document held to what the toolkit can lay out without holding the
// main thread. What costs: each level of tables inside tables multiplies the
// layout of all they hold; a table costs its rows times its columns (the
// toolkit fills every row to the widest, spans included); a list costs the
// square of its items; a word too long for a line costs the square of its
// length; and content that reaches about 8.4 million pixels down sends the
// layout into a loop of many seconds, which a few huge margins, paddings,
// borders, line heights or font sizes do. So every tag is read as the toolkit
// reads it and passed on in a form it cannot read otherwise, sizes are held to
// ceilings (lengths in a style and in size attributes), style sheets are left
// out, long words get invisible break opportunities, and tables, list items
// and nesting are counted. The text stays; only structure and sizes beyond the
// bounds go.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

struct HtmlLimits {
    std::size_t maxBytes = 128 * 1024;
    int maxDepth = 64;       // elements open inside each other
    int maxTableDepth = 2;   // tables inside each other
    int maxCells = 2000;     // places in the document's tables: rows times columns of each, spans included
    int maxSpan = 100;       // a cell's colspan or rowspan
    int maxListItems = 2000; // list items in the document
    // Characters without a place to break the line: the toolkit breaks a
    // longer word at a cost that grows with the square of its length, so an
    // invisible break opportunity (a zero-width space) goes in after these.
    int maxWord = 200;
};

// The ceilings on sizes, in pixels (other units converted, an em counted as
// the largest font); see BoundHtml.
struct HtmlCeilings {
    static constexpr double length = 100;    // margins, paddings, borders, spacings, indents, heights
    static constexpr double width = 1000;    // widths
    static constexpr double fontSize = 32;   // font sizes
    static constexpr double lineHeight = 48; // line heights
    static constexpr double lineHeightPercent = 150;
};

struct BoundedHtml {
    std::string html;
    // Empty when the document is within the limits; else what was cut, for the log.
    std::string cuts;
};

// Linear in the document's size.
BoundedHtml BoundHtml(std::string_view html, const HtmlLimits& limits = {});

} // namespace qv
