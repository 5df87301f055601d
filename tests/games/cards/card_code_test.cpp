// Card codes, face names, image files and the spoken words of a card.
#include "core/funcs_text.h"
#include "games/cards/card_code.h"

#include <gtest/gtest.h>

#include <map>

namespace qv::cards {
namespace {

// Text lookup handed to ValueAndSuitToStr. It holds only the words these cases need, and any other
// key comes back unchanged, so a missing word would show up as its raw key in the result.
std::string english(std::string_view key)
{
    // The transparent std::less<> comparator lets find take the string_view directly, without
    // building a std::string first.
    static const std::map<std::string, std::string, std::less<>> texts = {
        {"_app_card_value_ace", "Ace"},     {"_app_card_value_ten", "Ten"},   {"_app_card_value_queen", "Queen"},
        {"_app_card_value_joker", "Joker"}, {"_app_card_suit_club", "Clubs"}, {"_app_card_suit_heart", "Hearts"},
        {"_app_card_suit_spade", "Spades"},
    };
    const auto it = texts.find(key);
    return it == texts.end() ? std::string(key) : it->second;
}

// Each code packs four fields into one word: the id in the low ten bits, the suit from bit 10, the
// value from bit 13 and the data from bit 17. For example, the ace of clubs with id 0 is 1 << 13
// plus 1 << 10, which is 8192 + 1024 = 9216, and adding data 1 puts 131072 on top to give 140288.
TEST(CardCode, EncodesTheFieldsAtTheirBits)
{
    struct Case {
        std::uint16_t id;
        std::uint8_t value, suit;
        std::uint16_t data;
        std::uint32_t code;
    };
    const Case cases[] = {
        {0, 1, 1, 0, 9216},    // ace of clubs
        {0, 1, 1, 1, 140288},  // with a data word
        {1023, 0, 0, 0, 1023}, // a bare id
        {5, 14, 4, 0x7FFF, (0x7FFFu << 17) | (14u << 13) | (4u << 10) | 5u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(EncodeCardCode(c.id, c.value, c.suit, c.data), c.code);
        const CardFields fields = DecodeCardCode(c.code);
        EXPECT_EQ(fields.id, c.id);
        EXPECT_EQ(fields.value, c.value);
        EXPECT_EQ(fields.suit, c.suit);
        EXPECT_EQ(fields.data, c.data);
        // A face counts as known exactly when some bit above the ten id bits is set; a code of
        // 1023 or less is a bare id.
        EXPECT_EQ(fields.faceKnown, c.code > 1023);
    }
}

// The data field keeps only bits 0..14, so 0x8000 decodes as 0 and 0xFFFF as 0x7FFF; the id keeps
// ten bits, so 1031 decodes as 1031 & 1023 = 7.
TEST(CardCode, KeepsOnlyFifteenDataBitsAndTenIdBits)
{
    EXPECT_EQ(DecodeCardCode(EncodeCardCode(3, 2, 2, 0x8000)).data, 0);
    EXPECT_EQ(DecodeCardCode(EncodeCardCode(3, 2, 2, 0xFFFF)).data, 0x7FFF);
    EXPECT_EQ(DecodeCardCode(EncodeCardCode(1024 + 7, 2, 2, 0)).id, 7);
    // A bare id decodes with nothing known of the face.
    const CardFields hidden = DecodeCardCode(40);
    EXPECT_EQ(hidden.value, 0);
    EXPECT_EQ(hidden.suit, 0);
    EXPECT_FALSE(hidden.faceKnown);
}

// A face name is a two-digit value followed by the suit letter c, d, h or s for suits 1 to 4.
// Value 14 becomes "j" plus the suit number, and a non-empty name replaces the whole result.
TEST(CardCode, FaceNamesAndImageFiles)
{
    struct Case {
        std::uint8_t value, suit;
        const char* name;
        const char* face;
    };
    const Case cases[] = {
        {1, 1, "", "01c"}, {10, 3, "", "10h"},       {13, 4, "", "13s"},     {12, 2, "", "12d"},
        {14, 2, "", "j2"}, {0, 3, "token", "token"}, {5, 0, "chip", "chip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardFaceName(c.value, c.suit, c.name), c.face);

    // The folder, the set and the face are joined with backslashes and ".bmp" is added; an empty
    // set drops that level, and all-empty input gives an empty path.
    EXPECT_EQ(CardImageFile("cards\\", "default", "01c"), "cards\\default\\01c.bmp");
    EXPECT_EQ(CardImageFile("cards\\", "default", "j2"), "cards\\default\\j2.bmp");
    EXPECT_EQ(CardImageFile("cards\\", "", "back1"), "cards\\back1.bmp");
    EXPECT_EQ(CardImageFile("", "", ""), "");
    // The image manager falls back to the built-in bitmap of this name.
    EXPECT_EQ(ResourceNameOf(CardImageFile("cards\\", "default", "01c")), "CARDS_DEFAULT_01C_BMP");
}

TEST(CardCode, SpokenWords)
{
    struct Case {
        std::uint8_t valueAndSuit;
        const char* words;
    };
    // Words are looked up through the function given. The joker is spoken without its suit, and a
    // part with no word (value 0 or 15, suit 0 or 5..7) is left out rather than spoken as a key.
    const Case cases[] = {
        {0, ""},
        {ValueAndSuit(1, 1), "Ace Clubs"},
        {ValueAndSuit(10, 3), "Ten Hearts"},
        {ValueAndSuit(14, 3), "Joker"},
        {ValueAndSuit(0, 4), "Spades"},
        {ValueAndSuit(12, 0), "Queen"},
        {ValueAndSuit(15, 1), "Clubs"}, // value 15 has no word
        {ValueAndSuit(1, 6), "Ace"},    // nor have suits 5..7
    };
    for (const Case& c : cases)
        EXPECT_EQ(ValueAndSuitToStr(c.valueAndSuit, english), c.words) << int(c.valueAndSuit);
    // ValueOf and SuitOf take apart what ValueAndSuit packs together.
    EXPECT_EQ(ValueOf(ValueAndSuit(13, 2)), 13);
    EXPECT_EQ(SuitOf(ValueAndSuit(13, 2)), 2);
}

} // namespace
} // namespace qv::cards
