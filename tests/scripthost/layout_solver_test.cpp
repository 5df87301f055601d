/*
 * Tests the layout rules for script controls as plain functions. LayoutParamSize turns a size rule
 * and a parent extent into pixels, and the position-set helpers convert script arrays to bit sets
 * and back. PlanLayout turns one LayoutRequest into an AnchorPlan of four optional side anchors
 * and a size. SolveSiblings takes the planned children of one parent and returns their rectangles,
 * plus the children where it cut an anchor cycle.
 */
#include "scripthost/drawing/layout_solver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv;

namespace {

struct SizeCase {
    TLayoutParams rule;
    std::uint32_t parent;
    int expected;
};

// Each fraction rule except one eighth expects 14 under the plain fraction: half of 600 is 300,
// giving 286, and two thirds of 300 is 200, giving 186. Half of an empty parent likewise gives
// -14, and the fixed steps ignore the parent.
TEST(LayoutParamSize, FractionsFixedStepsAndSpecialValues)
{
    const std::vector<SizeCase> cases = {
        {lpHalfOfParent, 600, 286},
        {lpOneFifthOfParent, 100, 6},
        {lpOneEighthOfParent, 100, -1},
        {lpTwoThirdOfParent, 300, 186},
        {lpOneThirdOfParent, 300, 86},
        {lp99PercentOfParent, 1000, 976},
        {lp95PercentOfParent, 1000, 936},
        {lpMatchParent, 500, -1},
        {lpUseWeight, 500, -1},
        {lpWrapContent, 500, -2},
        {lpExact, 500, 0},
        {lp16px, 0, 16},
        {lp96px, 0, 96},
        {lpHalfOfParent, 0, -14},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayoutParamSize(c.rule, c.parent), c.expected) << int(c.rule) << " of " << c.parent;
}

TEST(PositionSets, ScriptArraysRoundTripAndOddValuesAreTamed)
{
    const std::vector<std::int64_t> values = {2, 2048};
    // The values 2 and 2048 map onto the raBelow and raAlignLeft bits, and converting back with
    // the same count yields the same array.
    const PositionSet set = PositionSetFromValues(values, AnchorPositionCount);
    EXPECT_EQ(set, PositionBit(raBelow) | PositionBit(raAlignLeft));
    EXPECT_EQ(PositionSetToValues(set, AnchorPositionCount), values);
    // 0 and 1 both give element 0; negatives too; elements past the set are dropped.
    const std::vector<std::int64_t> odd = {0, 1, -5, 1 << 20, 3};
    // Only elements 0 and 1 survive. The values 0, 1 and -5 fold into element 0, 3 lands on
    // element 1, and 1 << 20 is dropped.
    EXPECT_EQ(PositionSetFromValues(odd, ParentPositionCount), PositionBit(0) | PositionBit(1));
}

// One row: the request, the parent, the expected plan.
struct PlanCase {
    std::string name;
    LayoutRequest request;
    AnchorPlan expected;
    // The parent height is 400 for every row of the table.
    std::uint32_t parentWidth = 600;
};

// Anchors an edge to the parent's edge, the given spacing away.
constexpr SideAnchor parentEdge(int spacing)
{
    return {AnchorTarget::Parent, AnchorKind::Parallel, spacing};
}
constexpr SideAnchor parentCentre()
{
    return {AnchorTarget::Parent, AnchorKind::Centre, 0};
}
// Places the control next to its anchor sibling, the given spacing apart.
constexpr SideAnchor nextTo(int spacing)
{
    return {AnchorTarget::Anchor, AnchorKind::Neighbour, spacing};
}
constexpr SideAnchor alignedTo()
{
    return {AnchorTarget::Anchor, AnchorKind::Parallel, 0};
}

TEST(PlanLayout, TableOfRules)
{
    const Margins m{1, 2, 3, 4};
    // In every expected plan, the k-th side slot carries the k-th margin as its spacing, so the
    // margins 1 to 4 show which slot each rule filled. Match-parent width becomes parent edges in
    // slots 0 and 2, and the 24 px height replaces the current 20.
    std::vector<PlanCase> cases;
    // A button, match-parent by 24 px in a 600-wide parent.
    cases.push_back({"match x 24",
                     {lpMatchParent, lp24px, 0, 0, false, m, 75, 20, true},
                     {parentEdge(1), std::nullopt, parentEdge(3), std::nullopt, 75, 24, false}});
    cases.push_back({"wrap content keeps auto size",
                     {lpWrapContent, lpWrapContent, 0, 0, false, m, 50, 20, true},
                     {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 50, 20, true}});
    // Half of 600 is 286 and 16 px is 16, both under the current 400 by 30, so the size stays and
    // only autoSize turns false.
    cases.push_back({"sizes only grow",
                     {lpHalfOfParent, lp16px, 0, 0, false, m, 400, 30, true},
                     {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 400, 30, false}});
    // In a 100-wide parent, one eighth gives -1 and exact gives 0, and neither overwrites the
    // current 7 by 9.
    cases.push_back({"negative size leaves the size",
                     {lpOneEighthOfParent, lpExact, 0, 0, false, m, 7, 9, true},
                     {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 7, 9, false},
                     100});
    cases.push_back({"below and right of the anchor",
                     {lpExact, lpExact, 0, PositionBit(raBelow) | PositionBit(raToRightOf), true, m, 10, 10, false},
                     {nextTo(1), nextTo(2), std::nullopt, std::nullopt, 10, 10, false}});
    cases.push_back({"above and left of the anchor",
                     {lpExact, lpExact, 0, PositionBit(raAbove) | PositionBit(raToStartOf), true, m, 10, 10, false},
                     {std::nullopt, std::nullopt, nextTo(3), nextTo(4), 10, 10, false}});
    // The anchor bits are ignored while hasAnchor is false.
    cases.push_back({"anchor set without anchor does nothing",
                     {lpExact, lpExact, 0, PositionBit(raBelow), false, m, 10, 10, false},
                     {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 10, 10, false}});
    cases.push_back({"aligned edges",
                     {lpExact, lpExact, 0, 0x1980 /* top, bottom, left, right */, true, m, 10, 10, false},
                     {alignedTo(), alignedTo(), alignedTo(), alignedTo(), 10, 10, false}});
    cases.push_back({"start, end and their parent forms change nothing",
                     {lpExact, lpExact, PositionBit(rpStart) | PositionBit(rpEnd),
                      PositionBit(raAlignStart) | PositionBit(raAlignEnd), true, m, 10, 10, false},
                     {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 10, 10, false}});
    // Centring fills the first two slots with centre anchors in place of the parent edges that
    // match-parent would set.
    cases.push_back({"centre in parent replaces match-parent sides",
                     {lpMatchParent, lpMatchParent, PositionBit(rpCenterInParent), 0, false, m, 10, 10, false},
                     {parentCentre(), parentCentre(), std::nullopt, std::nullopt, 10, 10, false}});
    // Only the parent edges remain, in slots 2 and 3, so raToLeftOf leaves no side of its own
    // here.
    cases.push_back({"parent right and bottom after the anchor",
                     {lpExact, lpExact, PositionBit(rpRight) | PositionBit(rpBottom), PositionBit(raToLeftOf), true, m,
                      10, 10, false},
                     {std::nullopt, std::nullopt, parentEdge(3), parentEdge(4), 10, 10, false}});
    for (const auto& c : cases)
        EXPECT_EQ(PlanLayout(c.request, c.parentWidth, 400), c.expected) << c.name;
}

// Feeding the width and autoSize back in models a second layout pass. Half of 1000 is 486, above
// 286, so the width grows; half of 100 is 36, so 286 stays.
TEST(PlanLayout, RepeatedInitGrowsButNeverShrinks)
{
    LayoutRequest r{lpHalfOfParent, lpExact, 0, 0, false, {}, 10, 10, true};
    AnchorPlan first = PlanLayout(r, 600, 100);
    EXPECT_EQ(first.width, 286);
    r.width = first.width;
    r.autoSize = first.autoSize;
    EXPECT_EQ(PlanLayout(r, 1000, 100).width, 486);
    EXPECT_EQ(PlanLayout(r, 100, 100).width, 286);
}

// Plans against a 600 by 400 parent and starts the child at (5, 5) with its requested size, which
// is where a child without anchors stays.
SiblingLayout planned(const LayoutRequest& r, std::optional<int> anchor = std::nullopt)
{
    SiblingLayout s;
    s.plan = PlanLayout(r, 600, 400);
    s.anchorIndex = anchor;
    s.current = {5, 5, r.width, r.height};
    return s;
}

struct SolveCase {
    std::string name;
    std::vector<SiblingLayout> children;
    std::vector<LayoutRect> expected;
    std::vector<int> broken;
};

TEST(SolveSiblings, TableOfAnchorCases)
{
    const Margins m{10, 20, 30, 40};
    const LayoutRequest fixed{lpExact, lpExact, 0, 0, false, m, 100, 50, false};
    // hasAnchor follows whether any anchor bit is set; the anchor index itself is passed to
    // planned.
    auto with = [&](PositionSet toParent, PositionSet toAnchor = 0) {
        LayoutRequest r = fixed;
        r.toParent = toParent;
        r.toAnchor = toAnchor;
        r.hasAnchor = toAnchor != 0;
        return r;
    };
    // A default SiblingLayout has no plan, so the solver returns its current rectangle.
    SiblingLayout unplanned;
    unplanned.current = {7, 8, 9, 10};
    // With margins 10, 20, 30, 40: bottom right is 600 - 100 - 30 = 470 and 400 - 50 - 40 = 310,
    // and centred is 250 and 175. Match-parent spans 560 by 340. Right of an anchor at left 10 is
    // 10 + 100 + 10 = 120, and the baseline child sits at 20 + (50 - 10) / 2 = 40.
    std::vector<SolveCase> cases = {
        {"unplanned child keeps its place", {unplanned}, {{7, 8, 9, 10}}, {}},
        {"no anchors keeps the position", {planned(fixed)}, {{5, 5, 100, 50}}, {}},
        {"parent top left with margins",
         {planned(with(PositionBit(rpTop) | PositionBit(rpLeft)))},
         {{10, 20, 100, 50}},
         {}},
        {"parent bottom right with margins",
         {planned(with(PositionBit(rpBottom) | PositionBit(rpRight)))},
         {{470, 310, 100, 50}},
         {}},
        {"centre in parent", {planned(with(PositionBit(rpCenterInParent)))}, {{250, 175, 100, 50}}, {}},
        {"match parent stretches between margins",
         {planned({lpMatchParent, lpMatchParent, 0, 0, false, m, 5, 5, true})},
         {{10, 20, 560, 340}},
         {}},
        {"below the anchor, anchor listed later",
         {planned(with(PositionBit(rpLeft), PositionBit(raBelow)), 1), planned(with(PositionBit(rpTop)))},
         {{10, 70 + 20, 100, 50}, {5, 20, 100, 50}},
         {}},
        {"right of and aligned top with the anchor",
         {planned(with(PositionBit(rpTop) | PositionBit(rpLeft))),
          planned(with(0, PositionBit(raToRightOf) | PositionBit(raAlignTop)), 0)},
         {{10, 20, 100, 50}, {120, 20, 100, 50}},
         {}},
        {"above and left of the anchor",
         {planned(with(PositionBit(rpBottom) | PositionBit(rpRight))),
          planned(with(0, PositionBit(raAbove) | PositionBit(raToLeftOf)), 0)},
         {{470, 310, 100, 50}, {340, 220, 100, 50}},
         {}},
        {"baseline centres on the anchor",
         {planned(with(PositionBit(rpTop))),
          planned({lpExact, lpExact, 0, PositionBit(raAlignBaseline), true, m, 10, 10, false}, 0)},
         {{5, 20, 100, 50}, {5, 40, 10, 10}},
         {}},
        {"a freed anchor counts as none",
         {planned(with(0, PositionBit(raBelow)), std::nullopt)},
         {{5, 5, 100, 50}},
         {}},
        {"a cycle is broken where it closes",
         {planned(with(PositionBit(rpLeft), PositionBit(raBelow)), 1),
          planned(with(PositionBit(rpLeft), PositionBit(raBelow)), 0)},
         {{10, 5 + 50 + 20, 100, 50}, {10, 5, 100, 50}},
         {1}},
        {"anchored to itself", {planned(with(0, PositionBit(raBelow)), 0)}, {{5, 5, 100, 50}}, {0}},
        {"anchor index out of range is ignored", {planned(with(0, PositionBit(raBelow)), 9)}, {{5, 5, 100, 50}}, {}},
    };
    // In the cycle case child 1 is reported and keeps top 5, and child 0 goes below it at 5 + 50 +
    // 20 = 75. A self-anchor is reported too, while an index past the children is ignored without
    // a report.
    for (const auto& c : cases) {
        const SolvedLayout solved = SolveSiblings(c.children, 600, 400);
        EXPECT_EQ(solved.rects, c.expected) << c.name;
        EXPECT_EQ(solved.brokenCycles, c.broken) << c.name;
    }
}

// Each child sits below the next one with zero margins and height 1. The last child stays at top 5
// and the first ends at 5 + 49999, so one chain of 50000 links must resolve.
TEST(SolveSiblings, LongChainNeedsNoDeepRecursion)
{
    const LayoutRequest below{lpExact, lpExact, 0, PositionBit(raBelow), true, {}, 10, 1, false};
    std::vector<SiblingLayout> chain;
    const int n = 50000;
    for (int i = 0; i < n; ++i)
        chain.push_back(planned(below, i + 1 < n ? std::optional<int>(i + 1) : std::nullopt));
    const SolvedLayout solved = SolveSiblings(chain, 600, 400);
    EXPECT_EQ(solved.rects.back().top, 5);
    EXPECT_EQ(solved.rects.front().top, 5 + n - 1);
}

} // namespace
