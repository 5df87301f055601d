// Card lists as the configuration carries them, their local rewrites and the
// card commands.
#include "games/cards/card_list.h"
#include "games/cards/card_names.h"
#include "scripthost/api/script_object.h"

#include <gtest/gtest.h>

namespace qv::cards {
namespace {

// Accepts decimal digits with an optional single leading '+' and surrounding spaces, up to
// 4294967295. Empty text, a bare sign, negatives, 2^32, trailing letters, hex, a doubled sign and
// inner spaces are all rejected.
TEST(CardList, ReadsUnsignedElementsAndSkipsMalformedOnes)
{
    EXPECT_EQ(ParseCardElement("9216"), 9216u);
    EXPECT_EQ(ParseCardElement(" +5 "), 5u);
    EXPECT_EQ(ParseCardElement("4294967295"), 4294967295u);
    for (const char* bad : {"", "+", "-1", "4294967296", "12a", "0x10", "++3", "1 2"})
        EXPECT_FALSE(ParseCardElement(bad)) << bad;
    // The list is split on '|', and elements that fail to parse, empty ones included, are dropped
    // rather than failing the whole list.
    EXPECT_EQ(CardListNumbers("1|x|+2||3"), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_TRUE(CardListNumbers("  ").empty());
}

// Index 0 inserts at the front, so 5 and then 6 give 6|5|1|2. Index 1 puts 5 after the 1 and then
// 6 in front of it, giving 1|6|5|2. An index of -1, or one past the end, appends.
TEST(CardList, MovesElementsBeforeAnIndexOrToTheEnd)
{
    struct Case {
        int index;
        const char* receiver;
    };
    const Case cases[] = {{0, "6|5|1|2"}, {-1, "1|2|5|6"}, {99, "1|2|5|6"}, {1, "1|6|5|2"}};
    for (const Case& c : cases) {
        // 9216 is the ace of clubs with id 0, so taking ids 5 and 6 leaves it in place.
        CardList source("5|9216|6");
        CardList receiver("1|2");
        for (std::uint16_t id : {5, 6})
            receiver.insert(c.index, *source.take(id));
        EXPECT_EQ(receiver.text(), c.receiver) << c.index;
        EXPECT_EQ(source.text(), "9216");
    }
    CardList source("9216|3");
    EXPECT_FALSE(source.take(7));      // not there
    // Matching is by the id inside a code, so id 0 finds 9216, and the element taken is removed
    // from the list.
    EXPECT_EQ(source.take(0), "9216"); // found by the id inside the code
    EXPECT_EQ(source.text(), "3");
}

// The first two elements are full codes whose ids are 2 and 1. The result keeps only the bare ids,
// with value and suit dropped, here coming out as 1, 2, 5.
TEST(CardList, LocalShuffleLeavesBareIdsInOrder)
{
    const std::string twoOfClubsId2 = std::to_string((2u << 13) + (1u << 10) + 2u);
    const std::string aceOfHeartsId1 = std::to_string((1u << 13) + (3u << 10) + 1u);
    EXPECT_EQ(ShuffledLocally(twoOfClubsId2 + "|" + aceOfHeartsId1 + "|5"), "1|2|5");
    EXPECT_EQ(ShuffledLocally(""), "");
}

// The command fields are joined with '#'. AppendCommand joins commands with '/', and an empty
// first part yields just the second.
TEST(CardList, CommandTexts)
{
    EXPECT_EQ(ShuffleCommand("default", "deck"), "shuffle#default#deck");
    EXPECT_EQ(MoveCommand("default", "deck", "3|7", "default", "p__1", -1), "move#default#deck#3|7#default#p__1#-1");
    EXPECT_EQ(CreateCommand("default", "deck", "9216|9217"), "create#default#deck#9216|9217");
    EXPECT_EQ(SortCommand("default", "p__2", 3), "sort#default#p__2#3");
    EXPECT_EQ(DataCommand("default", "table", 12, 32767), "data#default#table#12#32767");
    EXPECT_EQ(AppendCommand("", "first"), "first");
    EXPECT_EQ(AppendCommand("first", "second"), "first/second");
}

// Names are trimmed and lower-cased, and an empty name takes the default when one is given. The
// '#', '/' and '|' separators, other punctuation, non-ASCII bytes, an embedded NUL, a 65-character
// name and an empty name without a default all throw TScriptError.
TEST(CardNames, OnlyCharactersNoTextGivesAMeaning)
{
    EXPECT_EQ(CheckedCardName(" Deck ", "group"), "deck");
    EXPECT_EQ(CheckedCardName("p__1", "group"), "p__1");
    EXPECT_EQ(CheckedCardName("", "table", "default"), "default");
    for (const std::string& bad :
         std::vector<std::string>{"a#b", "a/b", "a|b", "a b", "a{b", "a,b", "a}b", "a\"b", "a.b", "..", "a\\b",
                                  "\xc3\xa9t\xc3\xa9", std::string("a\0b", 3), std::string(65, 'a'), std::string()})
        EXPECT_THROW(CheckedCardName(bad, "group"), TScriptError) << bad;
}

} // namespace
} // namespace qv::cards
