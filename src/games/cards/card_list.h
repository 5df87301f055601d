// The text forms the card table shares through the game configuration: a
// group's card list ("9216|5|140288": codes of face-up cards, bare ids of the
// others, "|"-joined) and the card commands queued for the service
// ("move#default#deck#3|7#default#p__1#-1", several joined by "/").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::cards {

// One element of a card list as an unsigned 32-bit number; a leading "+" (an
// element put into a bot's hand) is allowed. Nothing for anything else.
std::optional<std::uint32_t> ParseCardElement(std::string_view element);

// The numbers of a list, malformed elements skipped.
std::vector<std::uint32_t> CardListNumbers(std::string_view text);

// A card list being rewritten locally: its elements keep their text.
class CardList {
public:
    explicit CardList(std::string_view text);

    bool empty() const { return m_elements.empty(); }
    std::size_t size() const { return m_elements.size(); }
    // Takes out the first element carrying the id; nothing when none does.
    std::optional<std::string> take(std::uint16_t id);
    // Before the element at index; an index below 0 or past the end appends.
    void insert(int index, std::string element);
    std::string text() const;

private:
    std::vector<std::string> m_elements;
};

// The list after a local shuffle: every card as its bare id (face down), in
// ascending order, until the service sends the shuffled order.
std::string ShuffledLocally(std::string_view text);

// The card commands; the numbers are decimal.
std::string CreateCommand(std::string_view table, std::string_view deck, std::string_view cards);
std::string ShuffleCommand(std::string_view table, std::string_view deck);
std::string MoveCommand(std::string_view sourceTable, std::string_view source, std::string_view ids,
                        std::string_view receiverTable, std::string_view receiver, int index);
std::string SortCommand(std::string_view table, std::string_view group, int algorithm);
std::string DataCommand(std::string_view table, std::string_view group, std::uint16_t id, std::uint16_t data);

// The queue with one more command.
std::string AppendCommand(std::string_view queue, std::string_view command);

} // namespace qv::cards
