// The relative layout of script controls as pure geometry: sizes from layout
// rules, side anchors to the parent or to one sibling (the anchor), and the
// resolution of a parent's children into rectangles. No widget is touched here,
// so every rule can be tested with plain numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qv {

// Size rules of one axis; the ordinals travel to and from scripts.
enum TLayoutParams : std::uint8_t {
    lpMatchParent,
    lpWrapContent,
    lpHalfOfParent,
    lpOneQuarterOfParent,
    lpTwoThirdOfParent,
    lpOneThirdOfParent,
    lpOneEighthOfParent,
    lpThreeEighthOfParent,
    lpFiveEighthOfParent,
    lpSevenEighthOfParent,
    lpOneSixthOfParent,
    lpFiveSixthOfParent,
    lpOneFifthOfParent,
    lpTwoFifthOfParent,
    lpThreeFifthOfParent,
    lpThreeQuarterOfParent,
    lpFourFifthOfParent,
    lpNineTenthsOfParent,
    lp95PercentOfParent,
    lp99PercentOfParent,
    lp16px,
    lp24px,
    lp32px,
    lp40px,
    lp48px,
    lp72px,
    lp96px,
    lpExact,
    lpUseWeight
};
inline constexpr int LayoutParamsCount = lpUseWeight + 1;

// Positions relative to the anchor; a set keeps element i as bit i.
enum TPositionRelativeToAnchorID : std::uint8_t {
    raAbove,
    raBelow,
    raToStartOf,
    raToEndOf,
    raToLeftOf,
    raToRightOf,
    raAlignBaseline,
    raAlignTop,
    raAlignBottom,
    raAlignStart,
    raAlignEnd,
    raAlignLeft,
    raAlignRight
};
inline constexpr int AnchorPositionCount = raAlignRight + 1;

// Positions relative to the parent; a set keeps element i as bit i.
enum TPositionRelativeToParent : std::uint8_t {
    rpBottom,
    rpTop,
    rpLeft,
    rpRight,
    rpStart,
    rpEnd,
    rpCenterHorizontal,
    rpCenterInParent,
    rpCenterVertical
};
inline constexpr int ParentPositionCount = rpCenterVertical + 1;

using PositionSet = std::uint16_t;

constexpr PositionSet PositionBit(int element)
{
    return PositionSet(1u << element);
}
constexpr bool HasPosition(PositionSet set, int element)
{
    return (set & PositionBit(element)) != 0;
}

// Converts a script's array of set values (each 2^i) into a set: every element e
// sets bit floor(log2(e)); values of 1 or less set bit 0; bits beyond `count` are dropped.
PositionSet PositionSetFromValues(std::span<const std::int64_t> values, int count);
// The script's array form of a set: 2^i for every set bit i, rising.
std::vector<std::int64_t> PositionSetToValues(PositionSet set, int count);

// The size a rule gives for a parent extent: -1 for match-parent and weight,
// -2 for wrap-content, 0 for exact, fixed steps, or a fraction of the parent
// less 14 pixels, truncated toward zero.
int LayoutParamSize(TLayoutParams rule, std::uint32_t parentExtent);

enum class AnchorTarget : std::uint8_t {
    Parent,
    Anchor
};
// Parallel ties a side to the same side of the target, Neighbour to the opposite
// side, Centre puts the control's centre on the target's centre line.
enum class AnchorKind : std::uint8_t {
    Parallel,
    Neighbour,
    Centre
};

struct SideAnchor {
    AnchorTarget target = AnchorTarget::Parent;
    AnchorKind kind = AnchorKind::Parallel;
    int spacing = 0;
    bool operator==(const SideAnchor&) const = default;
};

struct Margins {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct LayoutRect {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const LayoutRect&) const = default;
};

// What a control asks of the layout.
struct LayoutRequest {
    TLayoutParams widthRule = lpMatchParent;
    TLayoutParams heightRule = lp24px;
    PositionSet toParent = 0;
    PositionSet toAnchor = 0;
    bool hasAnchor = false;
    Margins margins;
    int width = 0; // current size
    int height = 0;
    bool autoSize = true; // the widget sizes itself to its content
};

// The outcome of laying one control out: its side anchors and its size.
struct AnchorPlan {
    std::optional<SideAnchor> left, top, right, bottom;
    int width = 0;
    int height = 0;
    bool autoSize = true;
    bool operator==(const AnchorPlan&) const = default;
};

// Lays one control out against a parent of the given size: anchors cleared and
// rebuilt from the rules, sizes only ever grow.
AnchorPlan PlanLayout(const LayoutRequest& request, std::uint32_t parentWidth, std::uint32_t parentHeight);

// One child of a parent as the resolver sees it.
struct SiblingLayout {
    std::optional<AnchorPlan> plan;           // none: the child keeps `current`
    std::optional<int> anchorIndex;           // the sibling it is anchored to
    std::optional<LayoutRect> externalAnchor; // an anchor that is no sibling, in parent coordinates
    LayoutRect current;
};

struct SolvedLayout {
    std::vector<LayoutRect> rects;
    std::vector<int> brokenCycles; // children whose anchor closed a cycle and was ignored
};

// Resolves every child's rectangle; an anchor is resolved before the children
// anchored to it, and an anchor cycle is broken at the child that closes it.
SolvedLayout SolveSiblings(std::span<const SiblingLayout> children, int parentWidth, int parentHeight);

} // namespace qv
