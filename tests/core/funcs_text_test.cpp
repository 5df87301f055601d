/*
 * Checks the text helpers: splitting and joining, trimming, case and replacement, filling number
 * marks, Russian-to-Latin transliteration, building user names, identifier and digit-shape checks,
 * control and caption keys, length-prefixed stream texts, and stripping of direction marks. Each
 * test is a table of inputs and expected outputs, so most rules show up in the cases themselves.
 */
#include "core/funcs_text.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace qv;

TEST(Explode, CutsAsTheTableSays)
{
    struct Case {
        std::string separator, s;
        int limit;
        TStringArray expected;
    };
    // Limit 0 means no limit, and a trailing empty piece is dropped. A positive limit caps the
    // number of pieces, with the last piece holding the rest. A negative limit gives nothing, an
    // empty separator gives the whole text, and empty input gives no pieces. In the long case the
    // separator is found at offset 100, after many near misses, leaving 100 and 299 letters.
    const Case cases[] = {
        {",", "a,,b,", 0, {"a", "", "b"}},
        {",", "a,,b,", 2, {"a", ",b,"}},
        {",", ",a", 0, {"", "a"}},
        {",", "abc", 0, {"abc"}},
        {"", "abc", 0, {"abc"}},
        {",", "", 0, {}},
        {",", "a,b", -1, {}},
        {",", "a,b,c", 1, {"a,b,c"}},
        {"::", "a::b::::c", 0, {"a", "b", "", "c"}},
        {",", std::string("a,b\0,c", 6), 0, {"a", "b"}}, // the scan stops at a zero
        {",", ",", 0, {""}},
        // A long separator that almost matches at every place.
        {std::string(300, 'a') + "b",
         std::string(400, 'a') + "b" + std::string(299, 'a'),
         0,
         {std::string(100, 'a'), std::string(299, 'a')}},
        {std::string(300, 'a') + "b", std::string(600, 'a'), 0, {std::string(600, 'a')}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Explode(c.separator, c.s, c.limit), c.expected) << c.s << " / " << c.limit;
}

TEST(Explode, ImplodeAndInArray)
{
    // An empty piece in the middle survives the round trip through Explode and implode.
    EXPECT_EQ(implode("-", {}), "");
    EXPECT_EQ(implode("-", {"a"}), "a");
    EXPECT_EQ(implode(", ", {"a", "", "b"}), "a, , b");
    EXPECT_EQ(implode(",", Explode(",", "a,,b")), "a,,b");

    // InArray trims both sides and ignores case, but a prefix is not a match.
    EXPECT_TRUE(InArray("  Foo ", {"bar", " FOO\t"}));
    EXPECT_FALSE(InArray("fo", {"foo"}));
    EXPECT_FALSE(InArray("x", {}));
}

TEST(Trim, CutsControlCharactersAndBlanks)
{
    // Trim removes bytes up to 32 (control characters and blanks) from both ends.
    EXPECT_EQ(Trim("\t\r\n a b \x01"), "a b");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim("\xD0\x90 "), "\xD0\x90"); // UTF-8 bytes are above 32 and stay
    // Only ASCII letters change case, so Ä stays.
    EXPECT_EQ(LowerCase("AbC-Ä"), "abc-Ä");
    EXPECT_EQ(UpperCase("abc.ogg"), "ABC.OGG");
    EXPECT_EQ(ReplaceAll("a__b__", "__", "_"), "a_b_");
    EXPECT_EQ(ReplaceAll("aaaa", "aa", "b"), "bb"); // left to right, never inside a replaced piece
    const std::string nearMiss = std::string(300, 'a') + "b";
    // The input is 500 'a', then 'b', then 300 'a' and 'b'. The first match starts at offset 200
    // and the second is the tail, giving 200 'a' followed by "xx".
    EXPECT_EQ(ReplaceAll(std::string(500, 'a') + "b" + nearMiss, nearMiss, "x"), std::string(200, 'a') + "xx");
}

TEST(FormatNumbers, MarksTakeTheNumbersInOrder)
{
    // A mark with no number left stays as "%d", and extra numbers are ignored.
    EXPECT_EQ(FormatNumbers("%d of %d", {2, 7}), "2 of 7");
    EXPECT_EQ(FormatNumbers("%d of %d", {12}), "12 of %d");
    EXPECT_EQ(FormatNumbers("Ten %d", {-1, 3}), "Ten -1");
}

TEST(Translit, RussianLettersBecomeLatin)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Пётр", "Pyotr"},
        {"Щука и ёж", "Shchuka i yozh"},
        {"ЁЖИК", "YoZhIK"},
        {"объявление, мышь", "ob'yavlenie, mysh'"},
        {"Съезд Ъ Ь Ы", "S'ezd ' ' Y"},
        {"абвгдежзийклмнопрстуфхцчшщъыьэюя", "abvgdezhziyklmnoprstufkhtschshshch'y'eyuya"},
        {"Hello, мир! №5 Ї", "Hello, mir! №5 Ї"}, // other letters and signs stay
        {"\xD0", "\xD0"},                         // a cut sequence stays as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslitText(c.in), c.out) << c.in;
}

TEST(ComposeUserName, NickThenNamesThenDefault)
{
    struct Case {
        const char *nick, *first, *last;
        bool translit;
        const char* expected;
    };
    // A nickname wins over names. Otherwise the first and last names present are joined with one
    // blank and transliterated when asked. With nothing given, the default is used.
    const Case cases[] = {
        {"", "Пётр", "", true, "Pyotr"},         {"", "Пётр", "", false, "Пётр"},
        {"", "", "Иванов", true, "Ivanov"},      {"", "Анна", "Иванова", true, "Anna Ivanova"},
        {"Ник", "Анна", "Иванова", true, "Nik"}, {"", "", "", true, "guest"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeUserName(c.nick, c.first, c.last, "guest", c.translit), c.expected) << c.expected;
}

TEST(Names, IdentifiersAndShapes)
{
    // Leading and trailing blanks are trimmed before the check. Only Latin letters, digits and '_'
    // are accepted, so blank text and Cyrillic fail.
    EXPECT_TRUE(IsIdentName(" Chat_2 "));
    EXPECT_FALSE(IsIdentName("chat-2"));
    EXPECT_FALSE(IsIdentName("  "));
    EXPECT_FALSE(IsIdentName("чат"));
    EXPECT_EQ(CollapseUnderscores("a____b_c__"), "a_b_c_");
    // Each digit becomes 'c' and separators stay. Everything from the blank on is left out of the
    // result.
    EXPECT_EQ(DigitShape("12.05.2021 10:00"), "cc.cc.cccc");
    EXPECT_EQ(DigitShape("10:00"), "cc:cc");
    EXPECT_EQ(DigitShape("ч1"), "чc"); // counted in characters, not bytes
}

TEST(Names, ControlNamesAndCaptionKeys)
{
    // Letters are lowered and Cyrillic is transliterated. Blanks and punctuation are dropped, and
    // '~' becomes '_'.
    EXPECT_EQ(ControlNameOf(" Sign In~main.form "), "signin_mainform");
    EXPECT_EQ(ControlNameOf("Вход-в игру"), "vkhodvigru");
    // An "_app_" key is lowered as a whole. Where a '~' appears, the text before it is trimmed and
    // kept with its case, as " _app_Yes ~ dlg.main" gives "_app_Yes".
    EXPECT_EQ(CaptionKeyOf("_app_Close"), "_app_close");
    EXPECT_EQ(CaptionKeyOf("Да. Нет"), "danet");
    EXPECT_EQ(CaptionKeyOf(" _app_Yes ~ dlg.main"), "_app_Yes");
    EXPECT_EQ(CaptionKeyOf(""), "");
    // Letters are raised, and '/', '\\' and '.' become '_'.
    EXPECT_EQ(ResourceNameOf("click.ogg"), "CLICK_OGG");
    EXPECT_EQ(ResourceNameOf("cards/default\\01c.bmp"), "CARDS_DEFAULT_01C_BMP");
    EXPECT_EQ(MakeJID("bob", ""), "bob");
    EXPECT_EQ(MakeJID("bob", "example.org"), "bob@example.org");
}

TEST(Streams, LengthPrefixedTexts)
{
    std::stringstream stream;
    // Each text is written as a four-byte little-endian byte count followed by its bytes. The
    // count covers any zero bytes inside, as the third text shows.
    WriteStrToStream(stream, "Привет");
    WriteStrToStream(stream, "");
    WriteStrToStream(stream, std::string("a\0b", 3));
    const std::string bytes = stream.str();
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x0C\0\0\0", 4)); // 12 bytes of UTF-8, little-endian
    EXPECT_EQ(ReadStrFromStream(stream), "Привет");
    EXPECT_EQ(ReadStrFromStream(stream), "");
    EXPECT_EQ(ReadStrFromStream(stream), std::string("a\0b", 3));
    // Reading past the last text throws rather than returning empty text.
    EXPECT_THROW(ReadStrFromStream(stream), std::runtime_error);
}

TEST(Streams, ShortOrHostileCountsFail)
{
    // A count of 5 with only 3 bytes left, a huge count, and a count shorter than four bytes all
    // throw runtime_error.
    std::stringstream truncated(std::string("\x05\0\0\0abc", 7));
    EXPECT_THROW(ReadStrFromStream(truncated), std::runtime_error);
    std::stringstream huge(std::string("\xFF\xFF\xFF\xFF"
                                       "abc",
                                       7));
    EXPECT_THROW(ReadStrFromStream(huge), std::runtime_error);
    std::stringstream shortCount(std::string("\x01\0", 2));
    EXPECT_THROW(ReadStrFromStream(shortCount), std::runtime_error);
}

TEST(Names, MarksThatReorderTextAreStripped)
{
    // Removed: the embeddings and overrides U+202A to U+202E, the isolates U+2066 to U+2069,
    // U+200E, U+200F and U+061C. The code points next to these, letters of any script, and a cut
    // UTF-8 sequence all stay unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"\u202Egnp.exe", "gnp.exe"},                                     // right-to-left override
        {"Bob\u202A\u202B\u202C\u202D", "Bob"},                           // embeddings and the pop
        {"\u2066A\u2067B\u2068C\u2069", "ABC"},                           // isolates
        {"\u200Eleft\u200Fright\u061C", "leftright"},                     // marks
        {"Аня \u05E9\u05DC\u05D5\u05DD", "Аня \u05E9\u05DC\u05D5\u05DD"}, // letters of any script stay
        {"\u2028\u2010\u2070", "\u2028\u2010\u2070"},                     // neighbours of the marks stay
        {"\xE2\x80", "\xE2\x80"},                                         // a cut sequence stays as it is
        {"", ""},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(StripBidiControls(name), expected) << name;
}
