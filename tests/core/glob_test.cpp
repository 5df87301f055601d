/*
 * Pins fixed tables from the shared globals: the build's identity texts, the reserved request
 * keywords, and the colour table with its names, values and conversions between colour indices and
 * RGB numbers. Entries are checked by index, so reordering an array breaks these tests even when
 * its contents stay the same.
 */
#include "core/glob.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qv;

TEST(Glob, VersionTextsTravelUnchanged)
{
    EXPECT_EQ(AppVersion, "0.0.0.168");
    EXPECT_EQ(AppPlatform, "win64");
    EXPECT_EQ(AppChannel, "R");
}

TEST(Glob, ReservedKeywordsKeepTheirDoubles)
{
    // The list is 22 long because two keywords appear twice, and each duplicate keeps its own
    // position.
    ASSERT_EQ(ReservedRequestKeywords.size(), 22u);
    EXPECT_EQ(ReservedRequestKeywords[4], "changeconf");
    EXPECT_EQ(ReservedRequestKeywords[15], "changeconf");
    EXPECT_EQ(ReservedRequestKeywords[10], "updtmngr");
    EXPECT_EQ(ReservedRequestKeywords[19], "updtmngr");
    EXPECT_EQ(ReservedRequestKeywords.front(), "get");
    EXPECT_EQ(ReservedRequestKeywords.back(), "invcapwear");
}

TEST(Colors, TableHoldsTheListedValues)
{
    ASSERT_EQ(ColorCount, 146);
    struct Case {
        TColor color;
        const char* name;
        std::int32_t value;
    };
    // Entries are pinned exactly as stored, including Fuchsia and Magenta sharing one value and
    // three entries that hold 0.
    const Case cases[] = {
        {clrBlack, "Black", 0x000000},
        {clrHoneyDew, "HoneyDew", 0xADFF2F},
        {clrGreenYellow, "GreenYellow", 0xF0FFF0},
        {clrFuchsia, "Fuchsia", 0xFF00FF},
        {clrMagenta, "Magenta", 0xFF00FF},
        {clrWhite, "White", 0xFFFFFF},
        {clrMediumPurple, "MediumPurple", 0x9370D8},
        {clrDarkViolet, "DarkViolet", 0x9400D3},
        {clrNone, "None", 0},
        {clrDefault, "Default", 0},
        {clrCustom, "Custom", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorNames[c.color], c.name);
        EXPECT_EQ(ColorTable[c.color], c.value) << c.name;
    }
    EXPECT_EQ(clrDarkViolet, 142);
    EXPECT_EQ(clrMagenta, 60);
    EXPECT_EQ(clrCyan, 116);
}

TEST(Colors, ConversionsBothWays)
{
    const std::int32_t custom = 0x123456;
    // ClrToRGB returns the custom value for clrCustom and for indices outside the table, 0 for
    // clrNone, and the table value otherwise.
    EXPECT_EQ(ClrToRGB(custom, clrCustom), custom);
    EXPECT_EQ(ClrToRGB(custom, clrNone), 0);
    EXPECT_EQ(ClrToRGB(custom, clrRed), 0xFF0000);
    EXPECT_EQ(ClrToRGB(custom, -1), custom); // script numbers out of range
    EXPECT_EQ(ClrToRGB(custom, 500), custom);

    EXPECT_EQ(RGBToClr(custom, 0), clrCustom); // black: the highest index holding 0
    EXPECT_EQ(RGBToClr(custom, 0xFF00FF), clrMagenta);
    EXPECT_EQ(RGBToClr(custom, 0x00FFFF), clrCyan);
    EXPECT_EQ(RGBToClr(custom, 0xFF0000), clrRed);
    EXPECT_EQ(RGBToClr(custom, custom), clrCustom);
    // A colour found in no entry gives clrCustom. When the colour equals the custom value,
    // clrCustom wins even over a table entry holding the same colour.
    EXPECT_EQ(RGBToClr(custom, 0x010203), clrCustom);
    EXPECT_EQ(RGBToClr(0xFF0000, 0xFF0000), clrCustom);
}
