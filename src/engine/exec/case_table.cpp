/*
 * Turns a case statement whose labels are all 32-bit integer constants into a lookup. build
 * collects each label or label range with the index of the kid that runs for it, sorts the ranges
 * and refuses any overlap. It then keeps either a dense array indexed by x - m_low, when the span
 * is at most 4096 and at most four times the number of labelled values, or the sorted ranges for a
 * binary search. An arm of 0 means no labelled arm; the arms stored are kid indexes of 2 or more,
 * so they never read as 0.
 */
#include "engine/exec/case_table.h"

#include "engine/exec/program.h"

#include <algorithm>

namespace qv::engine {

namespace {
// A dense table pays when the labels fill at least a quarter of their span.
constexpr std::int64_t kMaxDenseSpan = 4096;
} // namespace

std::unique_ptr<CaseTable> CaseTable::build(const Ex& caseEx)
{
    auto table = std::make_unique<CaseTable>();
    std::int64_t labels = 0;
    const std::size_t n = caseEx.kids.size();
    // Kids at odd positions are label lists and the kid after each is its arm; a last kid with no
    // successor is never read as labels.
    for (std::size_t i = 1; i + 1 < n; i += 2) {
        for (const auto& label : caseEx.kids[i]->kids) {
            const Ex& lo = label->op == Op::Range ? *label->kids[0] : *label;
            const Ex& hi = label->op == Op::Range ? *label->kids[1] : *label;
            if (lo.op != Op::Const || hi.op != Op::Const || lo.k.type() != VType::Int32 || hi.k.type() != VType::Int32)
                return nullptr;
            if (lo.k.rawInt() > hi.k.rawInt())
                continue; // an empty range matches nothing
            table->m_ranges.push_back({lo.k.rawInt(), hi.k.rawInt(), static_cast<std::uint32_t>(i + 1)});
            // Every label is an Int32, so hi - lo + 1 is at most 2^32 and fits the int64 sum.
            labels += hi.k.rawInt() - lo.k.rawInt() + 1;
        }
    }
    auto& ranges = table->m_ranges;
    if (ranges.empty())
        return nullptr;
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.lo < b.lo; });
    // After sorting by lo, touching ranges such as 1..3 and 3..5 also count as overlapping.
    for (std::size_t i = 1; i < ranges.size(); ++i)
        if (ranges[i].lo <= ranges[i - 1].hi)
            return nullptr;
    std::int64_t span = ranges.back().hi - ranges.front().lo + 1;
    // For example, labels 1..3 and 10 give labels = 4 and span = 10, which is at most 16, so the
    // table becomes a dense array of 10 entries from m_low = 1: entries 0-2 and 9 hold their arms
    // and the rest hold 0.
    if (span <= kMaxDenseSpan && span <= 4 * labels) {
        table->m_low = ranges.front().lo;
        table->m_dense.assign(static_cast<std::size_t>(span), 0);
        for (const Range& r : ranges)
            for (std::int64_t x = r.lo; x <= r.hi; ++x)
                table->m_dense[static_cast<std::size_t>(x - table->m_low)] = r.arm;
        // armFor tests m_dense first, and the dense array is never empty here, so the ranges are
        // not needed.
        ranges.clear();
    }
    return table;
}

// The ranges are sorted and disjoint, so only the last one starting at or below x can hold x. With
// {1,3} and {10,20}, x = 5 lands on {1,3} and fails its hi, giving 0.
std::size_t CaseTable::searchRanges(std::int64_t x) const
{
    // The last range starting at or below x.
    auto it =
        std::upper_bound(m_ranges.begin(), m_ranges.end(), x, [](std::int64_t v, const Range& r) { return v < r.lo; });
    if (it == m_ranges.begin())
        return 0;
    --it;
    return x <= it->hi ? it->arm : 0;
}

} // namespace qv::engine
