// Card codes: the 32-bit numbers by which the players of a table know a card.
// A code packs the card's id on its table (bits 0-9), its suit (10-12), its value
// (13-16) and the low 15 bits of its data word (17-31). A code with nothing above
// the id is a card whose face the reader may not see.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qv::cards {

enum class TCardValue : std::uint8_t {
    cvNone,
    cvAce,
    cvTwo,
    cvThree,
    cvFour,
    cvFive,
    cvSix,
    cvSeven,
    cvEight,
    cvNine,
    cvTen,
    cvJack,
    cvQueen,
    cvKing,
    cvJoker
};
enum class TCardSuit : std::uint8_t {
    csNone,
    csClub,
    csDiamond,
    csHeart,
    csSpade
};

// A table holds at most this many cards; ids are 0 .. MaxCards - 1.
inline constexpr int MaxCards = 1024;
inline constexpr std::uint32_t CardIdMask = 0x3FF;
inline constexpr std::uint16_t CardDataMask = 0x7FFF;

struct CardFields {
    std::uint16_t id = 0;
    std::uint8_t value = 0; // 0..15
    std::uint8_t suit = 0;  // 0..7
    std::uint16_t data = 0; // 15 bits
    bool faceKnown = false;
};

std::uint32_t EncodeCardCode(std::uint16_t id, std::uint8_t value, std::uint8_t suit, std::uint16_t data);
CardFields DecodeCardCode(std::uint32_t code);

inline std::uint8_t ValueAndSuit(std::uint8_t value, std::uint8_t suit)
{
    return static_cast<std::uint8_t>(value * 8 + suit);
}
inline std::uint8_t ValueOf(std::uint8_t valueAndSuit)
{
    return (valueAndSuit >> 3) & 31;
}
inline std::uint8_t SuitOf(std::uint8_t valueAndSuit)
{
    return valueAndSuit & 7;
}

// "01c".."13s", "j1".."j4"; `name` for a card without value or suit.
std::string CardFaceName(std::uint8_t value, std::uint8_t suit, std::string_view name);

// The image file of a face or back name below the interface's image folder:
// path, then deck and "\" when the deck is set, then the name and ".bmp"
// (nothing at all when every part is empty).
std::string CardImageFile(std::string_view path, std::string_view deck, std::string_view name);

// Looks a language key up ("_app_card_value_ace" -> "Ace").
using LangLookup = std::function<std::string(std::string_view key)>;

// The spoken words of a value and suit: "Ace Clubs", "Joker", "Spades"; empty for 0.
std::string ValueAndSuitToStr(std::uint8_t valueAndSuit, const LangLookup& lang);

} // namespace qv::cards
