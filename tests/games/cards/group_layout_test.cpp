// The automatic layout of card groups: which variant a table size chooses and
// where its groups go.
#include "games/cards/group_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qv::cards {
namespace {

// The search as the loop it is: variant after variant, the minimum width 10
// lower after each pass over them, and the end after any try once a minimum
// is below 10. The closed form must agree with it wherever it is short enough
// to run.
std::optional<LayoutVariant> steppedSearch(const LayoutRequest& r)
{
    const auto& variants = GroupLayoutVariants(r.decks, r.groups);
    std::int64_t minWidth = r.minWidth;
    for (std::size_t n = 1;; ++n) {
        if (n > variants.size()) {
            minWidth -= 10;
            n = 0;
        } else {
            const LayoutVariant& variant = variants[n - 1];
            const int rows = LayoutRows(variant);
            bool fits = std::nearbyint(double(r.tableHeight) / rows) >= r.minHeight;
            for (const int v : variant)
                fits = fits && std::nearbyint(double(r.tableWidth) / v) >= double(minWidth);
            if (fits)
                return variant;
        }
        if (minWidth < 10 || r.minHeight < 10)
            return std::nullopt;
    }
}

TEST(GroupLayout, VariantsAndRows)
{
    EXPECT_EQ(GroupLayoutVariants(0, 5)[3], (LayoutVariant{1, 2, 2, 2, 2}));
    EXPECT_EQ(GroupLayoutVariants(2, 3)[1], (LayoutVariant{2, 2, 3, 3, 3}));
    EXPECT_EQ(GroupLayoutVariants(1, 10).back(), LayoutVariant(11, 1));
    EXPECT_EQ(GroupLayoutVariants(2, 10).size(), 9u);
    for (int decks = 0; decks <= 2; ++decks)
        for (int groups = 1; groups <= 10; ++groups)
            for (const LayoutVariant& variant : GroupLayoutVariants(decks, groups))
                EXPECT_EQ(variant.size(), std::size_t(decks + groups)) << decks << " " << groups;
    EXPECT_EQ(LayoutRows({1, 2, 2, 2, 2, 2, 2, 2, 2, 2}), 6); // 5.5 rounds to the even 6
    EXPECT_EQ(LayoutRows({3, 3, 3, 3, 3, 3, 3, 3, 3}), 3);
    // No variants: too many decks, no other group, more than ten.
    EXPECT_TRUE(GroupLayoutVariants(3, 1).empty());
    EXPECT_TRUE(GroupLayoutVariants(1, 0).empty());
    EXPECT_TRUE(GroupLayoutVariants(0, 11).empty());
}

TEST(GroupLayout, ChoosesTheFirstVariantThatFits)
{
    struct Case {
        int decks, groups, width, height;
        std::int64_t minWidth, minHeight;
        std::optional<LayoutVariant> chosen;
    };
    const Case cases[] = {
        {1, 3, 1200, 600, 300, 150, LayoutVariant{4, 4, 4, 4}},
        {1, 3, 1000, 600, 300, 150, LayoutVariant{2, 2, 2, 2}},
        {0, 1, 800, 600, 300, 150, LayoutVariant{1}},
        // Too narrow for the minimum: the minimum width comes down until 2x2 fits.
        {0, 2, 500, 200, 300, 150, LayoutVariant{2, 2}},
        // Too low for any variant: nothing.
        {0, 2, 800, 100, 300, 150, std::nullopt},
        {0, 11, 4000, 4000, 300, 150, std::nullopt},
        // A huge minimum width ends at the widest cells rather than never.
        {0, 4, 1000, 500, 2147483647, 150, LayoutVariant{2, 2, 2, 2}},
        {0, 4, 1000, 800, 2147483647, 150, LayoutVariant{1, 1, 1, 1}},
        // A minimum below 10 gives the first variant one try.
        {1, 3, 1200, 600, 300, 5, LayoutVariant{4, 4, 4, 4}},
        {1, 3, 1000, 600, 300, 5, std::nullopt},
        {1, 3, 1000, 600, 5, 150, LayoutVariant{4, 4, 4, 4}},
        {1, 3, 1000, 100, 5, 150, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.decks << "+" << c.groups << " on " << c.width << "x" << c.height);
        EXPECT_EQ(ChooseLayoutVariant({c.decks, c.groups, c.width, c.height, c.minWidth, c.minHeight}), c.chosen);
    }
}

TEST(GroupLayout, AgreesWithTheSteppedSearch)
{
    for (int decks = 0; decks <= 2; ++decks)
        for (int groups = 1; groups <= 10; ++groups)
            for (const int width : {90, 333, 640, 1001, 1366})
                for (const int height : {100, 480, 1080})
                    for (const std::int64_t minWidth : {5, 300, 1500})
                        for (const std::int64_t minHeight : {5, 150}) {
                            const LayoutRequest request{decks, groups, width, height, minWidth, minHeight};
                            ASSERT_EQ(ChooseLayoutVariant(request), steppedSearch(request))
                                << decks << "+" << groups << " " << width << "x" << height << " min " << minWidth << "x"
                                << minHeight;
                        }
}

TEST(GroupLayout, RowsCloseAfterTheirGroupsWhateverTheWidth)
{
    struct Case {
        LayoutVariant variant;
        QRect area;
        std::vector<QRect> cells;
    };
    const Case cases[] = {
        {{4, 4, 4, 4},
         {0, 0, 1200, 600},
         {{0, 0, 300, 600}, {300, 0, 300, 600}, {600, 0, 300, 600}, {900, 0, 300, 600}}},
        {{2, 2, 2, 2},
         {0, 0, 1000, 600},
         {{0, 0, 500, 300}, {500, 0, 500, 300}, {0, 300, 500, 300}, {500, 300, 500, 300}}},
        // 1000 does not divide by 3: the fourth group still starts the second row.
        {{3, 3, 3, 3, 3, 3},
         {0, 0, 1000, 600},
         {{0, 0, 333, 300},
          {333, 0, 333, 300},
          {666, 0, 333, 300},
          {0, 300, 333, 300},
          {333, 300, 333, 300},
          {666, 300, 333, 300}}},
        // Mixed rows, and an area that does not start at the origin.
        {{1, 2, 2}, {10, 20, 301, 601}, {{10, 20, 301, 300}, {10, 320, 150, 300}, {160, 320, 150, 300}}},
        {{2, 2, 3, 3, 3},
         {0, 0, 700, 400},
         {{0, 0, 350, 200}, {350, 0, 350, 200}, {0, 200, 233, 200}, {233, 200, 233, 200}, {466, 200, 233, 200}}},
    };
    for (const Case& c : cases) {
        const auto cells = PlaceLayoutVariant(c.variant, c.area);
        ASSERT_EQ(cells.size(), c.cells.size());
        for (std::size_t k = 0; k < cells.size(); ++k)
            EXPECT_EQ(cells[k], c.cells[k]) << "group " << k << " of " << c.variant.size();
    }
}

} // namespace
} // namespace qv::cards
