/*
 * Turns a control's size and position rules into side anchors, and then into rectangles, using
 * only integers. PlanLayout builds an AnchorPlan in three steps: planAxisSize for each axis, then
 * the anchor rules, then the parent rules. Each step can overwrite a side set by an earlier one.
 * SolveSiblings orders a parent's children so that a sibling's rectangle is known before any child
 * anchored to it. solveChild then turns each plan into a rectangle with solveAxis, which reads
 * each side through anchorLine. Coordinates are relative to the parent, whose span always starts
 * at 0.
 */
#include "scripthost/drawing/layout_solver.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv {

namespace {

// Fractions of the parent for the rules lpHalfOfParent .. lp99PercentOfParent.
constexpr std::array<double, 18> ParentFractions = {0.5,   0.25,  2.0 / 3.0, 1.0 / 3.0, 0.125, 0.375,
                                                    0.625, 0.875, 1.0 / 6.0, 5.0 / 6.0, 0.2,   0.4,
                                                    0.6,   0.75,  0.8,       0.9,       0.95,  0.99};

// Pixel sizes for lp16px through lp96px, indexed by rule - lp16px; the seven entries match the
// seven rules.
constexpr std::array<int, 7> FixedSizes = {16, 24, 32, 40, 48, 72, 96};

// Where a side anchor points to on one axis, given the target's extent.
struct Span {
    int start = 0;
    int size = 0;
};

enum class Side {
    Start,
    End
};

// Returns the coordinate a side is tied to. Parallel moves inward from the same side of the
// target, and Neighbour moves outward from its opposite side. For target {100, 50} with spacing 8,
// a Neighbour start gives 158 and a Neighbour end gives 92. Centre gives the midpoint with the
// half size truncated, so {100, 51} gives 125.
int anchorLine(const SideAnchor& anchor, Side side, Span target)
{
    const int end = target.start + target.size;
    switch (anchor.kind) {
    case AnchorKind::Parallel:
        return side == Side::Start ? target.start + anchor.spacing : end - anchor.spacing;
    case AnchorKind::Neighbour:
        return side == Side::Start ? end + anchor.spacing : target.start - anchor.spacing;
    case AnchorKind::Centre:
        break;
    }
    return target.start + target.size / 2;
}

// One axis of a planned control: its start and size from the two side anchors.
Span solveAxis(const std::optional<SideAnchor>& startAnchor, const std::optional<SideAnchor>& endAnchor, int size,
               int currentStart, Span parent, const std::optional<Span>& anchor)
{
    // A side tied to the sibling only counts when that sibling's span was given; otherwise the
    // side is ignored, as for a child that broke a cycle and has no external anchor.
    auto usable = [&](const std::optional<SideAnchor>& a) {
        return a && (a->target == AnchorTarget::Parent || anchor.has_value());
    };
    auto targetOf = [&](const SideAnchor& a) { return a.target == AnchorTarget::Parent ? parent : *anchor; };
    const bool hasStart = usable(startAnchor);
    const bool hasEnd = usable(endAnchor);
    // A centred start overrides everything else on this axis and keeps the requested size: parent
    // {0, 300} with size 100 puts the start at 150 - 50 = 100.
    if (hasStart && startAnchor->kind == AnchorKind::Centre)
        return {anchorLine(*startAnchor, Side::Start, targetOf(*startAnchor)) - size / 2, size};
    // With both sides tied, the size comes from them and is clamped at 0 when they cross: parent
    // {0, 300} with left margin 10 and right margin 20 gives start 10 and size 270.
    if (hasStart && hasEnd) {
        const int s = anchorLine(*startAnchor, Side::Start, targetOf(*startAnchor));
        const int e = anchorLine(*endAnchor, Side::End, targetOf(*endAnchor));
        return {s, std::max(0, e - s)};
    }
    if (hasStart)
        return {anchorLine(*startAnchor, Side::Start, targetOf(*startAnchor)), size};
    if (hasEnd)
        return {anchorLine(*endAnchor, Side::End, targetOf(*endAnchor)) - size, size};
    // With no usable side, the control stays where it is with the planned size.
    return {currentStart, size};
}

LayoutRect solveChild(const SiblingLayout& child, int parentWidth, int parentHeight,
                      const std::optional<LayoutRect>& anchor)
{
    // A child without a plan keeps its current rectangle unchanged.
    if (!child.plan)
        return child.current;
    const AnchorPlan& plan = *child.plan;
    std::optional<Span> ax, ay;
    if (anchor) {
        ax = Span{anchor->left, anchor->width};
        ay = Span{anchor->top, anchor->height};
    }
    const Span x = solveAxis(plan.left, plan.right, plan.width, child.current.left, {0, parentWidth}, ax);
    const Span y = solveAxis(plan.top, plan.bottom, plan.height, child.current.top, {0, parentHeight}, ay);
    return {x.start, y.start, x.size, y.size};
}

// The end side is cleared so the plan holds only the centre anchor; solveAxis would skip the end
// anyway once the start is centred.
void applyCentre(std::optional<SideAnchor>& start, std::optional<SideAnchor>& end, AnchorTarget target)
{
    start = SideAnchor{target, AnchorKind::Centre, 0};
    end.reset();
}

// Later checks overwrite earlier ones on the same side, so an align rule beats a neighbour rule:
// raBelow with raAlignTop ties the top to the anchor's top rather than below it. raToStartOf and
// raToEndOf act like left and right.
void planAnchorSides(AnchorPlan& plan, const LayoutRequest& r)
{
    const PositionSet set = r.toAnchor;
    const Margins& m = r.margins;
    constexpr auto A = AnchorTarget::Anchor;
    if (HasPosition(set, raBelow))
        plan.top = SideAnchor{A, AnchorKind::Neighbour, m.top};
    if (HasPosition(set, raAbove))
        plan.bottom = SideAnchor{A, AnchorKind::Neighbour, m.bottom};
    if (HasPosition(set, raToLeftOf) || HasPosition(set, raToStartOf))
        plan.right = SideAnchor{A, AnchorKind::Neighbour, m.right};
    if (HasPosition(set, raToRightOf) || HasPosition(set, raToEndOf))
        plan.left = SideAnchor{A, AnchorKind::Neighbour, m.left};
    // After baseline centring, raAlignTop or raAlignBottom further down still replace the centre
    // anchor or restore a bottom side.
    if (HasPosition(set, raAlignBaseline))
        applyCentre(plan.top, plan.bottom, A);
    if (HasPosition(set, raAlignLeft))
        plan.left = SideAnchor{A, AnchorKind::Parallel, 0};
    if (HasPosition(set, raAlignRight))
        plan.right = SideAnchor{A, AnchorKind::Parallel, 0};
    if (HasPosition(set, raAlignTop))
        plan.top = SideAnchor{A, AnchorKind::Parallel, 0};
    if (HasPosition(set, raAlignBottom))
        plan.bottom = SideAnchor{A, AnchorKind::Parallel, 0};
}

// Runs after planAnchorSides, so a parent rule replaces an anchor rule on the same side. The
// centring rules come last and override explicit parent sides on their axis.
void planParentSides(AnchorPlan& plan, const LayoutRequest& r)
{
    const PositionSet set = r.toParent;
    const Margins& m = r.margins;
    constexpr auto P = AnchorTarget::Parent;
    if (HasPosition(set, rpRight))
        plan.right = SideAnchor{P, AnchorKind::Parallel, m.right};
    if (HasPosition(set, rpLeft))
        plan.left = SideAnchor{P, AnchorKind::Parallel, m.left};
    if (HasPosition(set, rpTop))
        plan.top = SideAnchor{P, AnchorKind::Parallel, m.top};
    if (HasPosition(set, rpBottom))
        plan.bottom = SideAnchor{P, AnchorKind::Parallel, m.bottom};
    if (HasPosition(set, rpCenterInParent) || HasPosition(set, rpCenterHorizontal))
        applyCentre(plan.left, plan.right, P);
    if (HasPosition(set, rpCenterInParent) || HasPosition(set, rpCenterVertical))
        applyCentre(plan.top, plan.bottom, P);
}

// One axis of the size rules: match-parent ties both sides, wrap-content leaves
// the widget to size itself, anything else turns auto-size off and only grows.
void planAxisSize(TLayoutParams rule, std::uint32_t parentExtent, int& size, bool& keepAutoSize,
                  std::optional<SideAnchor>& start, std::optional<SideAnchor>& end, int startMargin, int endMargin)
{
    // Match-parent fills the parent between the margins and leaves both auto-size and the stored
    // size alone.
    if (rule == lpMatchParent) {
        start = SideAnchor{AnchorTarget::Parent, AnchorKind::Parallel, startMargin};
        end = SideAnchor{AnchorTarget::Parent, AnchorKind::Parallel, endMargin};
        return;
    }
    if (rule == lpWrapContent)
        return;
    // Any other rule, lpExact and lpUseWeight included, turns auto-size off. The size only grows:
    // a width of 300 with lpHalfOfParent on a 400 parent (186) stays 300, and lpUseWeight's -1
    // never replaces a non-negative size.
    keepAutoSize = false;
    if (rule != lpExact)
        size = std::max(size, LayoutParamSize(rule, parentExtent));
}

} // namespace

// Each value maps to the index of its highest set bit: 8 and 12 both give bit 3, while 0, 1 or a
// negative value give bit 0. Repeated values set the same bit once.
PositionSet PositionSetFromValues(std::span<const std::int64_t> values, int count)
{
    PositionSet set = 0;
    for (std::int64_t value : values) {
        int bit = 0;
        for (auto v = static_cast<std::uint64_t>(std::max<std::int64_t>(value, 0)); v > 1; v /= 2)
            ++bit;
        if (bit < count)
            set |= PositionBit(bit);
    }
    return set;
}

std::vector<std::int64_t> PositionSetToValues(PositionSet set, int count)
{
    std::vector<std::int64_t> values;
    for (int i = 0; i < count; ++i)
        if (HasPosition(set, i))
            values.push_back(std::int64_t{1} << i);
    return values;
}

int LayoutParamSize(TLayoutParams rule, std::uint32_t parentExtent)
{
    switch (rule) {
    case lpMatchParent:
    case lpUseWeight:
        return -1;
    case lpWrapContent:
        return -2;
    case lpExact:
        return 0;
    case lp95PercentOfParent:
        // Kept in single precision: the result differs from double for some extents.
        return static_cast<int>(std::trunc(static_cast<float>(parentExtent) * 0.95f - 14.0f));
    default:
        break;
    }
    if (rule >= lp16px && rule <= lp96px)
        return FixedSizes[rule - lp16px];
    // A fraction of the parent less 14, truncated toward zero: a 400-pixel parent with
    // lpHalfOfParent gives 186, and a 25-pixel parent gives trunc(-1.5) = -1.
    if (rule >= lpHalfOfParent && rule <= lp99PercentOfParent)
        return static_cast<int>(std::trunc(parentExtent * ParentFractions[rule - lpHalfOfParent] - 14.0));
    // Only a value outside the enum's range gets here.
    return 0;
}

// Starts from a plan with no sides, so anchors from an earlier layout never survive. keepAutoSize
// stays true only if neither axis rule turned it off, and the anchor rules apply only when the
// request has an anchor.
AnchorPlan PlanLayout(const LayoutRequest& request, std::uint32_t parentWidth, std::uint32_t parentHeight)
{
    AnchorPlan plan;
    plan.width = request.width;
    plan.height = request.height;
    bool keepAutoSize = request.autoSize;
    const Margins& m = request.margins;
    planAxisSize(request.widthRule, parentWidth, plan.width, keepAutoSize, plan.left, plan.right, m.left, m.right);
    planAxisSize(request.heightRule, parentHeight, plan.height, keepAutoSize, plan.top, plan.bottom, m.top, m.bottom);
    if (request.hasAnchor)
        planAnchorSides(plan, request);
    planParentSides(plan, request);
    plan.autoSize = keepAutoSize;
    return plan;
}

SolvedLayout SolveSiblings(std::span<const SiblingLayout> children, int parentWidth, int parentHeight)
{
    enum class State : std::uint8_t {
        Unvisited,
        Visiting,
        Done
    };
    const int n = static_cast<int>(children.size());
    SolvedLayout out;
    out.rects.resize(children.size());
    std::vector<State> state(children.size(), State::Unvisited);
    std::vector<bool> broken(children.size(), false);
    // Returns -1 for a child with no plan, no anchor index, or an index outside the list, so such
    // a child is solved on its own.
    auto dependency = [&](int i) -> int {
        const auto& c = children[i];
        if (!c.plan || !c.anchorIndex || *c.anchorIndex < 0 || *c.anchorIndex >= n)
            return -1;
        return *c.anchorIndex;
    };
    // Depth-first without recursion: a long chain of anchors must not exhaust the stack.
    std::vector<int> stack;
    for (int root = 0; root < n; ++root) {
        if (state[root] != State::Unvisited)
            continue;
        stack.push_back(root);
        while (!stack.empty()) {
            const int k = stack.back();
            const int j = dependency(k);
            // On first visit a child is marked Visiting and its unseen anchor is pushed. The child
            // stays on the stack and is solved when revisited, once its anchor is Done.
            if (state[k] == State::Unvisited) {
                state[k] = State::Visiting;
                if (j >= 0 && state[j] == State::Unvisited) {
                    stack.push_back(j);
                    continue;
                }
                // Reaching a sibling that is still Visiting closes a cycle; this includes a child
                // anchored to itself. With 0 anchored to 1 and 1 to 0, child 1 is marked broken
                // and solved against its external anchor, then child 0 is solved against child 1's
                // rectangle.
                if (j >= 0 && state[j] == State::Visiting) {
                    broken[k] = true;
                    out.brokenCycles.push_back(k);
                }
            }
            // The external anchor is the fallback; a resolved sibling replaces it unless this
            // child broke a cycle.
            std::optional<LayoutRect> anchor = children[k].externalAnchor;
            if (j >= 0 && !broken[k])
                anchor = out.rects[j];
            out.rects[k] = solveChild(children[k], parentWidth, parentHeight, anchor);
            state[k] = State::Done;
            stack.pop_back();
        }
    }
    return out;
}

} // namespace qv
