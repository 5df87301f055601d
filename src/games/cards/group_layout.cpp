#include "games/cards/group_layout.h"

#include <array>
#include <string_view>

namespace qv::cards {

namespace {

// A common multiple of 1..12, so that shares of a row add up exactly.
constexpr std::int64_t RowUnit = 27720;

struct VariantRow {
    int decks;
    int groups;
    std::string_view variants; // "a×b" written "axb", variants split by ';'
};

// clang-format off
constexpr std::array<VariantRow, 30> VariantText = {{
    {0, 1, "1"},
    {0, 2, "2x2;1x2"},
    {0, 3, "3x3;1x3"},
    {0, 4, "4x4;2x4;1x4"},
    {0, 5, "5x5;1x5;2x2 3x3;1 2x4"},
    {0, 6, "6x6;3x6;2x6;1x6"},
    {0, 7, "7x7;1x7;3x3 4x4;1 2x6"},
    {0, 8, "8x8;4x8;2x8;1x8"},
    {0, 9, "9x9;3x9;1x9;4x4 5x5;1 2x8"},
    {0, 10, "10x10;5x10;2x10;1x10;2x4 3x6;1 2x9"},
    {1, 1, "2x2;1x2"},
    {1, 2, "3x3;1 2x2;1x3"},
    {1, 3, "4x4;2x4;1 3x3;1x4"},
    {1, 4, "5x5;1 4x4;1 2x4;1x5"},
    {1, 5, "6x6;3x6;2x6;1x6"},
    {1, 6, "7x7;1 6x6;1 3x6;1 2x6;1x7"},
    {1, 7, "8x8;4x8;2x8;1x8"},
    {1, 8, "1 8x8;1 4x8;3x9;1 2x8;1x9"},
    {1, 9, "10x10;1 9x9;5x10;1 3x9;2x10;1x10"},
    {1, 10, "1 10x10;1 5x10;1 2x10;1x11"},
    {2, 1, "3x3;1x3"},
    {2, 2, "4x4;2x4;1x4"},
    {2, 3, "5x5;2x2 3x3;1x5"},
    {2, 4, "6x6;2x2 4x4;2x6;1x6"},
    {2, 5, "7x7;2x2 5x5;2x2 1x5;1x7"},
    {2, 6, "8x8;2x2 6x6;4x8;2x8;1x8"},
    {2, 7, "9x9;2x2 7x7;3x9;2x2 1x7;1x9"},
    {2, 8, "10x10;2x2 8x8;5x10;2x2 4x8;2x10;1x10"},
    {2, 9, "11x11;2x2 9x9;2x2 3x9;2x2 1x9;1x11"},
    {2, 10, "12x12;2x2 10x10;6x12;2x2 5x10;3x12;4x12;2x12;2x2 1x10;1x12"},
}};
// clang-format on

int readNumber(std::string_view& text)
{
    int number = 0;
    while (!text.empty() && text.front() >= '0' && text.front() <= '9') {
        number = number * 10 + (text.front() - '0');
        text.remove_prefix(1);
    }
    return number;
}

// "1 2x4" -> 1, 2, 2, 2, 2
LayoutVariant parseVariant(std::string_view text)
{
    LayoutVariant variant;
    while (!text.empty()) {
        const int number = readNumber(text);
        int times = 1;
        if (!text.empty() && text.front() == 'x') {
            text.remove_prefix(1);
            times = readNumber(text);
        }
        variant.insert(variant.end(), static_cast<std::size_t>(times), number);
        if (!text.empty())
            text.remove_prefix(1); // the blank between parts
    }
    return variant;
}

std::vector<LayoutVariant> parseVariants(std::string_view text)
{
    std::vector<LayoutVariant> variants;
    while (!text.empty()) {
        const auto end = text.find(';');
        variants.push_back(parseVariant(text.substr(0, end)));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return variants;
}

// numerator / denominator rounded to the nearest whole number, a half to even.
std::int64_t roundedQuotient(std::int64_t numerator, std::int64_t denominator)
{
    const std::int64_t quotient = numerator / denominator;
    const std::int64_t twiceRest = 2 * (numerator % denominator);
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0))
        return quotient + 1;
    return quotient;
}

// The narrowest cell of a variant.
std::int64_t narrowestCell(const LayoutVariant& variant, int width)
{
    std::int64_t narrowest = width;
    for (const int v : variant)
        narrowest = std::min(narrowest, roundedQuotient(width, v));
    return narrowest;
}

} // namespace

const std::vector<LayoutVariant>& GroupLayoutVariants(int decks, int groups)
{
    static const auto table = [] {
        std::array<std::array<std::vector<LayoutVariant>, 11>, 3> parsed;
        for (const auto& row : VariantText)
            parsed[static_cast<std::size_t>(row.decks)][static_cast<std::size_t>(row.groups)] =
                parseVariants(row.variants);
        return parsed;
    }();
    static const std::vector<LayoutVariant> none;
    if (decks < 0 || decks > 2 || groups < 1 || groups > 10)
        return none;
    return table[static_cast<std::size_t>(decks)][static_cast<std::size_t>(groups)];
}

int LayoutRows(const LayoutVariant& variant)
{
    std::int64_t units = 0;
    for (const int v : variant)
        units += RowUnit / v;
    return static_cast<int>(roundedQuotient(units, RowUnit));
}

std::optional<LayoutVariant> ChooseLayoutVariant(const LayoutRequest& request)
{
    // The search lowers the minimum width by 10 per pass over the variants and
    // gives up below 10. Rather than walking those passes (a script may ask for
    // a minimum of two billion pixels), each variant's first fitting pass is
    // computed, and the earliest pass wins, the earlier variant within a pass.
    constexpr std::int64_t step = 10;
    constexpr std::int64_t floor = 10;
    std::optional<LayoutVariant> best;
    std::int64_t bestPass = 0;
    // A minimum already below the floor ends the search after its first try.
    const bool firstOnly = request.minWidth < floor || request.minHeight < floor;
    for (const LayoutVariant& variant : GroupLayoutVariants(request.decks, request.groups)) {
        const int rows = LayoutRows(variant);
        const bool tallEnough = rows >= 1 && roundedQuotient(request.tableHeight, rows) >= request.minHeight;
        const std::int64_t shortfall = request.minWidth - narrowestCell(variant, request.tableWidth);
        if (firstOnly)
            return tallEnough && shortfall <= 0 ? std::optional<LayoutVariant>(variant) : std::nullopt;
        if (!tallEnough)
            continue;
        const std::int64_t pass = shortfall <= 0 ? 0 : (shortfall + step - 1) / step;
        if (pass > 0 && request.minWidth - pass * step < floor)
            continue;
        if (!best || pass < bestPass) {
            best = variant;
            bestPass = pass;
        }
    }
    return best;
}

std::vector<QRect> PlaceLayoutVariant(const LayoutVariant& variant, const QRect& area)
{
    std::vector<QRect> cells;
    const int rows = LayoutRows(variant);
    if (rows < 1)
        return cells;
    const std::int64_t width = area.width();
    const std::int64_t height = area.height();
    std::int64_t rowShare = 0; // of RowUnit, taken by the groups placed in this row
    std::int64_t row = 0;
    for (const int v : variant) {
        const auto left = area.left() + static_cast<int>(rowShare * width / RowUnit);
        const auto top = area.top() + static_cast<int>(row * height / rows);
        cells.emplace_back(left, top, static_cast<int>(width / v), static_cast<int>(height / rows));
        rowShare += RowUnit / v;
        if (rowShare >= RowUnit) {
            rowShare = 0;
            ++row;
        }
    }
    return cells;
}

} // namespace qv::cards
