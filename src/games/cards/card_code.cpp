/*
 * Packs and unpacks card codes, and turns a value and suit into face names, image file paths and
 * spoken words.
 */
#include "games/cards/card_code.h"

#include <array>

namespace qv::cards {

std::uint32_t EncodeCardCode(std::uint16_t id, std::uint8_t value, std::uint8_t suit, std::uint16_t data)
{
    // For example, id 5, value 1, suit 1 and data 0 give high = (1<<3)+1 = 9 and code = 9*1024 + 5
    // = 9221. Only 4 bits of the value and 3 of the suit are kept.
    const std::uint32_t high =
        ((std::uint32_t{data} & CardDataMask) << 7) + (std::uint32_t{value & 0xFu} << 3) + (suit & 7u);
    return (high << 10) + (id & CardIdMask);
}

CardFields DecodeCardCode(std::uint32_t code)
{
    CardFields fields;
    fields.id = static_cast<std::uint16_t>(code & CardIdMask);
    // Any bit above the id counts as a known face. A card with value, suit and data all 0
    // therefore decodes as face unknown.
    fields.faceKnown = (code & ~CardIdMask) != 0;
    fields.suit = static_cast<std::uint8_t>((code >> 10) & 7);
    fields.value = static_cast<std::uint8_t>((code >> 13) & 0xF);
    fields.data = static_cast<std::uint16_t>((code >> 17) & CardDataMask);
    return fields;
}

std::string CardFaceName(std::uint8_t value, std::uint8_t suit, std::string_view name)
{
    if (value == 0 || suit == 0)
        return std::string(name);
    if (value == static_cast<std::uint8_t>(TCardValue::cvJoker))
        return "j" + std::to_string(suit);
    static constexpr std::string_view letters = "?cdhs";
    std::string face;
    // Two decimal digits, then the suit letter: value 1 with suit 3 gives "01h". A suit above 4
    // gets "?".
    face += static_cast<char>('0' + value / 10);
    face += static_cast<char>('0' + value % 10);
    face += suit < letters.size() ? letters[suit] : '?';
    return face;
}

std::string CardImageFile(std::string_view path, std::string_view deck, std::string_view name)
{
    std::string file(path);
    if (!deck.empty()) {
        file += deck;
        file += '\\';
    }
    file += name;
    // The extension is added only when something comes before it, so all-empty parts give an empty
    // string.
    if (!file.empty())
        file += ".bmp";
    return file;
}

std::string ValueAndSuitToStr(std::uint8_t valueAndSuit, const LangLookup& lang)
{
    static constexpr std::array<std::string_view, 15> valueKeys = {
        "",
        "_app_card_value_ace",
        "_app_card_value_two",
        "_app_card_value_three",
        "_app_card_value_four",
        "_app_card_value_five",
        "_app_card_value_six",
        "_app_card_value_seven",
        "_app_card_value_eight",
        "_app_card_value_nine",
        "_app_card_value_ten",
        "_app_card_value_jack",
        "_app_card_value_queen",
        "_app_card_value_king",
        "_app_card_value_joker",
    };
    static constexpr std::array<std::string_view, 5> suitKeys = {
        "", "_app_card_suit_club", "_app_card_suit_diamond", "_app_card_suit_heart", "_app_card_suit_spade",
    };
    const unsigned value = ValueOf(valueAndSuit);
    const unsigned suit = SuitOf(valueAndSuit);
    std::string text;
    // A value or suit outside the tables gives no word, and a joker is spoken without its suit.
    if (value > 0 && value < valueKeys.size())
        text = lang(valueKeys[value]);
    if (value != static_cast<unsigned>(TCardValue::cvJoker) && suit > 0 && suit < suitKeys.size()) {
        if (!text.empty())
            text += ' ';
        text += lang(suitKeys[suit]);
    }
    return text;
}

} // namespace qv::cards
