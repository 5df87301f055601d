#pragma once
// A case statement whose labels are all integer constants: the arm for a
// selector found by one lookup instead of a comparison per label.

#include <cstdint>
#include <memory>
#include <vector>

namespace qv::engine {

struct Ex;

class CaseTable {
public:
    // Null when some label is not an integer, or labels overlap (the first one
    // written then wins, which the linear walk keeps).
    static std::unique_ptr<CaseTable> build(const Ex& caseEx);
    // The kid of the case that runs for the selector x, or 0 for none (else or nothing).
    std::size_t armFor(std::int64_t x) const
    {
        if (!m_dense.empty()) {
            auto at = static_cast<std::uint64_t>(x - m_low);
            return at < m_dense.size() ? m_dense[at] : 0;
        }
        return searchRanges(x);
    }

private:
    struct Range {
        std::int64_t lo, hi;
        std::uint32_t arm;
    };
    std::size_t searchRanges(std::int64_t x) const;
    std::int64_t m_low = 0;
    std::vector<std::uint32_t> m_dense; // by x - m_low, when the labels span a short run
    std::vector<Range> m_ranges;        // sorted, disjoint
};

} // namespace qv::engine
