// An HTML document held to what the toolkit can lay out without holding the
// main thread: each level of tables inside tables about doubles the layout's
// cost, and a long text, many cells, a wide span or a huge cell spacing hold it
// for seconds. The text stays; only structure beyond the bounds goes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

struct HtmlLimits {
    std::size_t maxBytes = 128 * 1024;
    int maxDepth = 64;     // elements open inside each other
    int maxTableDepth = 4; // tables inside each other
    int maxCells = 2000;   // table cells in the document, spans counted
    int maxSpan = 100;     // a cell's colspan or rowspan
    int maxSpacing = 1000; // a table's border, cellpadding or cellspacing
};

struct BoundedHtml {
    std::string html;
    // Empty when the document is within the limits; else what was cut, for the log.
    std::string cuts;
};

BoundedHtml BoundHtml(std::string_view html, const HtmlLimits& limits = {});

} // namespace qv
