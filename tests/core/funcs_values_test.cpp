/*
 * Pins the value helpers' conversions: showing a Value as text, encoding it with a type letter and
 * decoding it back, parsing integers from text, rounding powers, logarithms and Unix times,
 * comparing values, and turning bit sets into arrays of powers of two. The text and encoding cases
 * run through a fixture parameterised on the locale, so each expectation must hold both in the C
 * locale and under a comma decimal separator. The remaining tests run once.
 */
#include "core/funcs_values.h"

#include "comma_locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qv;

namespace {

// The number texts must not change with the locale: every case runs twice, in
// the C locale and in one whose decimal separator is ",".
class NumberTexts : public ::testing::TestWithParam<bool> {
protected:
    // With the parameter true, the failed ASSERT here stops the test when the comma locale cannot
    // be made, rather than running the C locale twice.
    void SetUp() override
    {
        if (GetParam()) {
            m_locale = std::make_unique<test::CommaLocale>();
            ASSERT_TRUE(m_locale->active()) << "the comma locale could not be set up (package locales)";
        }
    }
    std::unique_ptr<test::CommaLocale> m_locale;
};

} // namespace

TEST_P(NumberTexts, VarToText)
{
    struct Case {
        Value v;
        const char* text;
    };
    // Exponents use a capital E, and 0.0001 is still printed plainly while 1.5e-5 is not.
    const Case cases[] = {
        {true, "true"},
        {false, "false"},
        {std::int32_t{-42}, "-42"},
        {std::uint32_t{4294967295u}, "-1"}, // read as a signed 32-bit value
        {2.5f, "2"},                        // singles are whole numbers here, half to even
        {3.5f, "4"},
        {std::int64_t{-9000000000}, "-9000000000"},
        {std::uint64_t{18446744073709551615u}, "18446744073709551615"},
        {0.5, "0.5"},
        {0.1, "0.1"}, // rounded to single precision, shown in its shortest form
        {1234567.89, "1234567.9"},
        {100.0, "100"},
        {-0.25, "-0.25"},
        {1e20, "1E20"},
        {1.5e-5, "1.5E-5"},
        {0.0001, "0.0001"},
        {std::string("text"), "text"},
        {Value(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VarToText(c.v), c.text) << c.text;
    // The second argument turns an empty text, from an empty string or from no value, into one NUL
    // character; a zero number still gives "0".
    EXPECT_EQ(VarToText(std::string(), true), std::string(1, '\0'));
    EXPECT_EQ(VarToText(Value(), true), std::string(1, '\0'));
    EXPECT_EQ(VarToText(std::int32_t{0}, true), "0");
    // Only a string member gives text here; a number gives an empty string rather than its digits.
    EXPECT_EQ(VarToStrOrEmpty(std::string("x")), "x");
    EXPECT_EQ(VarToStrOrEmpty(std::int32_t{5}), "");
}

TEST_P(NumberTexts, TypedValuesRoundTrip)
{
    struct Case {
        Value v;
        const char* text;
    };
    // Each encoding is a type letter, a colon and the value, with bool as 1 or 0. Only the first
    // colon separates, so "s:a:b" holds "a:b". A double carries as many digits as reading it back
    // needs: seventeen for 0.1 + 0.2.
    const Case cases[] = {
        {std::int32_t{42}, "i:42"},
        {std::int32_t{-7}, "i:-7"},
        {std::int64_t{-5}, "l:-5"},
        {std::uint64_t{5}, "q:5"},
        {0.5, "d:0.5"},
        {0.1 + 0.2, "d:0.30000000000000004"}, // every digit needed to read it back
        {-1234.0625, "d:-1234.0625"},
        {6.02e23, "d:6.02E23"},
        {true, "b:1"},
        {false, "b:0"},
        {std::string("hello"), "s:hello"},
        {std::string("a:b"), "s:a:b"},
        {std::string(), "s:"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeTypedValue(c.v), c.text);
        EXPECT_TRUE(valuesEqual(DecodeTypedValue(c.text), c.v)) << c.text;
        // Checked apart from equality, since valuesEqual would also accept 5 decoded into another
        // integer member.
        EXPECT_EQ(DecodeTypedValue(c.text).data.index(), c.v.data.index()) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, NumberTexts, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CommaLocale" : "CLocale"; });

TEST(TypedValues, EdgeKinds)
{
    // Unsigned 32-bit values above the signed range go as 64-bit so they read back.
    EXPECT_EQ(EncodeTypedValue(std::uint32_t{3000000000u}), "l:3000000000");
    EXPECT_EQ(EncodeTypedValue(std::uint32_t{7}), "i:7");
    EXPECT_EQ(EncodeTypedValue(0.75f), "d:0.75");

    // Text without a known letter and colon, even an empty text, decodes to itself as a string
    // instead of throwing.
    EXPECT_EQ(DecodeTypedValue("x:5").as<std::string>(), "x:5");
    EXPECT_EQ(DecodeTypedValue("i").as<std::string>(), "i");
    EXPECT_EQ(DecodeTypedValue("").as<std::string>(), "");
    EXPECT_EQ(DecodeTypedValue("b:7").as<bool>(), true);
    EXPECT_EQ(DecodeTypedValue("i:+3").as<std::int32_t>(), 3);
    EXPECT_EQ(DecodeTypedValue("q:18446744073709551615").as<std::uint64_t>(), 18446744073709551615u);

    // A known letter whose value does not fit throws: missing digits, overflow, a fraction in an
    // integer, a comma, nan, inf, a word for a bool, or a trailing space.
    for (const char* bad : {"i:", "i:abc", "i:2147483648", "i:1.5", "l:9223372036854775808", "q:-1", "d:1,5",
                            "d:", "d:nan", "d:inf", "b:yes", "i:5 "})
        EXPECT_THROW(DecodeTypedValue(bad), ConversionError) << bad;
}

TEST(Numbers, TextToInt)
{
    // The whole text must be the number, with leading space allowed; anything else, or a value
    // past the signed 32-bit range, gives the default passed in.
    EXPECT_EQ(TextToInt("12x", 7), 7);
    EXPECT_EQ(TextToInt("12", 7), 12);
    EXPECT_EQ(TextToInt("-12", 7), -12);
    EXPECT_EQ(TextToInt(" 12", 7), 12);
    EXPECT_EQ(TextToInt("", 7), 7);
    EXPECT_EQ(TextToInt("2147483648", 7), 7);
    EXPECT_EQ(TextToInt("+", 7), 7);

    // Only the number ending the text is read, sign included, so "12ab" gives 0 while "x-5" gives
    // -5.
    EXPECT_EQ(TextToInt64("abc123"), 123);
    EXPECT_EQ(TextToInt64("12ab"), 0);
    EXPECT_EQ(TextToInt64("x-5"), -5);
    EXPECT_EQ(TextToInt64(""), 0);
    EXPECT_EQ(TextToInt64("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    // Too long for 64 bits: the first digits are dropped until the rest fits.
    EXPECT_EQ(TextToInt64("99999999999999999999"), 999999999999999999);
    EXPECT_EQ(TextToInt64(std::string(100000, 'a') + "1"), 1);
}

TEST(Numbers, PowersAndLogs)
{
    // Out-of-range exponents clamp, to 0 below and to the int64 maximum above; Log2Int rounds
    // down, so 15 gives 3.
    EXPECT_EQ(Pow2Int(0), 1);
    EXPECT_EQ(Pow2Int(12), 4096);
    EXPECT_EQ(Pow2Int(62), std::int64_t{1} << 62);
    EXPECT_EQ(Pow2Int(-1), 0);
    EXPECT_EQ(Pow2Int(100), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Log2Int(0), 0);
    EXPECT_EQ(Log2Int(1), 0);
    EXPECT_EQ(Log2Int(8), 3);
    EXPECT_EQ(Log2Int(15), 3);
    EXPECT_EQ(Log2Int(0xFFFFFFFFu), 31);
}

TEST(Numbers, UnixTimeRoundsHalvesToEven)
{
    using namespace std::chrono;
    const auto at = [](std::int64_t ms) { return system_clock::time_point(milliseconds(ms)); };
    EXPECT_EQ(ToUnixTime(at(0)), 0);
    // Milliseconds round to the nearest second, with exact halves going to the even one. Half a
    // second past 1600000000 stays there, while half a second past 1600000001 goes up to
    // 1600000002.
    EXPECT_EQ(ToUnixTime(at(1'600'000'000'400)), 1'600'000'000);
    EXPECT_EQ(ToUnixTime(at(1'600'000'000'600)), 1'600'000'001);
    EXPECT_EQ(ToUnixTime(at(1'600'000'000'500)), 1'600'000'000);
    EXPECT_EQ(ToUnixTime(at(1'600'000'001'500)), 1'600'000'002);
    EXPECT_EQ(ToUnixTime(at(-1'500)), -2);
}

TEST(Values, EqualityAndArrays)
{
    EXPECT_TRUE(valuesEqual(std::int32_t{1}, 1.0));
    EXPECT_TRUE(valuesEqual(std::uint64_t{5}, std::int64_t{5}));
    // Numbers compare by value across members, but 4294967295 is not read as -1 here the way
    // VarToText reads it. Numeric text equals its number.
    EXPECT_FALSE(valuesEqual(std::int32_t{-1}, std::uint32_t{4294967295u}));
    EXPECT_TRUE(valuesEqual(std::string("2.5"), 2.5));
    EXPECT_FALSE(valuesEqual(std::string("abc"), std::int32_t{0}));
    EXPECT_TRUE(valuesEqual(Value(), Value()));
    EXPECT_FALSE(valuesEqual(Value(), std::string()));
    EXPECT_FALSE(valuesEqual(true, std::int32_t{1}));

    // Elements are compared with valuesEqual, so 3.0 finds the int 3 and nested arrays match
    // element by element.
    const ValueArray arr = {std::int32_t{3}, std::string("x"), ValueArray{1.0}};
    EXPECT_TRUE(arrayValueExists(3.0, arr));
    EXPECT_TRUE(arrayValueExists("x", arr));
    EXPECT_TRUE(arrayValueExists(ValueArray{std::int32_t{1}}, arr));
    EXPECT_FALSE(arrayValueExists("y", arr));
    EXPECT_FALSE(arrayValueExists("x", {}));
}

TEST(Values, PositionSetsAndArrays)
{
    EXPECT_EQ(AnchorPosToVarArray(0).size(), 0u);
    for (std::uint16_t set : {0x0000, 0x0001, 0x1FFF, 0x0A05, 0x1000})
        EXPECT_EQ(VarArrayToAnchorPos(AnchorPosToVarArray(set)), set);
    for (std::uint16_t set : {0x000, 0x1FF, 0x105})
        EXPECT_EQ(VarArrayToParentPos(ParentPosToVarArray(set)), set);

    // Each set bit becomes its power of two, lowest first: 0x105 has bits 0, 2 and 8.
    const ValueArray array = ParentPosToVarArray(0x105);
    ASSERT_EQ(array.size(), 3u);
    EXPECT_EQ(array[0].as<std::int32_t>(), 1);
    EXPECT_EQ(array[1].as<std::int32_t>(), 4);
    EXPECT_EQ(array[2].as<std::int32_t>(), 256);

    // Elements 0 and 1 both mean bit 0; values outside the set's bits are dropped.
    EXPECT_EQ(VarArrayToParentPos(ValueArray{std::int32_t{0}}), 1);
    // 512 is bit 9, beyond the parent set's nine bits, so only 2 remains; 8192 is likewise past
    // the anchor set's thirteen bits.
    EXPECT_EQ(VarArrayToParentPos(ValueArray{std::int32_t{512}, std::int32_t{2}}), 2);
    EXPECT_EQ(VarArrayToAnchorPos(ValueArray{std::int32_t{4096}, std::int32_t{8192}}), 0x1000);
    // 8.0 and the text "16" give bits 3 and 4, while "x" is skipped.
    EXPECT_EQ(VarArrayToAnchorPos(ValueArray{8.0, std::string("16"), std::string("x")}), 0x18);
    EXPECT_EQ(VarArrayToAnchorPos(std::int32_t{4}), 0); // not an array
}
