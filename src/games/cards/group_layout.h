// The card table's automatic layout: a fixed table of variants gives, for d
// decks and g other groups, the ways to share the table among them, most
// columns first. Each group gets a number v: the count of groups in the row it
// shares, each of them 1/v of the width. The layout takes the first variant
// whose cells are at least the minimum size, lowering the minimum width in 10
// pixel steps until one fits.
#pragma once

#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

namespace qv::cards {

// One variant: a number per taking-part group, in group order.
using LayoutVariant = std::vector<int>;

// The variants of d decks and g other groups in trial order; empty when the
// table has none (d > 2, g < 1, g > 10).
const std::vector<LayoutVariant>& GroupLayoutVariants(int decks, int groups);

// Rows of a variant: the sum of 1/v, rounded to the nearest (a half to even).
int LayoutRows(const LayoutVariant& variant);

struct LayoutRequest {
    int decks = 0;
    int groups = 0;
    int tableWidth = 0; // the fit is judged against the table's own size
    int tableHeight = 0;
    std::int64_t minWidth = 300;
    std::int64_t minHeight = 150;
};

// The variant the search settles on, or nothing (then no group moves).
std::optional<LayoutVariant> ChooseLayoutVariant(const LayoutRequest& request);

// The rectangles of the groups of a variant inside area, in group order. A row
// closes after exactly the groups that share it, whether or not the width
// divides evenly.
std::vector<QRect> PlaceLayoutVariant(const LayoutVariant& variant, const QRect& area);

} // namespace qv::cards
