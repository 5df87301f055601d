/*
 * Card-list and card-command texts are built and taken apart here without touching any table. A
 * list is split on "|" into trimmed elements, and only those that parse as unsigned 32-bit numbers
 * survive, whether as numbers (CardListNumbers) or as their own text (CardList). CardList::take
 * can therefore parse every kept element without checking. ShuffledLocally reduces each number to
 * its id with CardIdMask. Commands join their fields with "#" and are queued with "/".
 */
#include "games/cards/card_list.h"

#include "games/cards/card_code.h"

#include <algorithm>
#include <charconv>

namespace qv::cards {

namespace {

// Only space, tab, CR and LF are stripped. A text made only of these gives an empty view, e.g. "
// 5 \n" becomes "5" and " \t" becomes "".
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A blank text yields no element at all. Otherwise every "|"-separated piece is passed on, empty
// ones included: "5||7 " gives "5", "" and "7". The empty pieces fail ParseCardElement, so callers
// drop them.
template <typename Each>
void forEachElement(std::string_view text, Each each)
{
    if (trimmed(text).empty())
        return;
    while (true) {
        const auto end = text.find('|');
        each(trimmed(text.substr(0, end)));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// A "#" goes before every field except the first, so ("sort", "default", "p__1", "2") gives
// "sort#default#p__1#2".
std::string joined(std::initializer_list<std::string_view> fields)
{
    std::string text;
    for (const auto field : fields) {
        if (!text.empty())
            text += '#';
        text += field;
    }
    return text;
}

} // namespace

// The "+" is stripped here because from_chars does not accept a sign. Only one "+" is removed, so
// "++5" fails. from_chars into uint32 rejects "-1" and values above 4294967295. The end check
// rejects trailing text such as "12a". A lone "+" is empty after stripping and gives nothing.
std::optional<std::uint32_t> ParseCardElement(std::string_view element)
{
    element = trimmed(element);
    if (!element.empty() && element.front() == '+')
        element.remove_prefix(1);
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(element.data(), element.data() + element.size(), number);
    if (element.empty() || error != std::errc{} || end != element.data() + element.size())
        return std::nullopt;
    return number;
}

std::vector<std::uint32_t> CardListNumbers(std::string_view text)
{
    std::vector<std::uint32_t> numbers;
    forEachElement(text, [&](std::string_view element) {
        if (const auto number = ParseCardElement(element))
            numbers.push_back(*number);
    });
    return numbers;
}

// The trimmed text of each valid element is kept as written, "+" included, so text() gives the
// elements back unchanged minus whitespace and malformed pieces.
CardList::CardList(std::string_view text)
{
    forEachElement(text, [&](std::string_view element) {
        if (ParseCardElement(element))
            m_elements.emplace_back(element);
    });
}

std::optional<std::string> CardList::take(std::uint16_t id)
{
    const auto found = std::find_if(m_elements.begin(), m_elements.end(), [id](const std::string& element) {
        // The dereference cannot fail, because the constructor kept only parseable elements.
        // Masking makes a face-up code and a bare id of the same card both match.
        return (*ParseCardElement(element) & CardIdMask) == id;
    });
    if (found == m_elements.end())
        return std::nullopt;
    std::string element = std::move(*found);
    m_elements.erase(found);
    return element;
}

void CardList::insert(int index, std::string element)
{
    // An index equal to the size also lands here, which is the same as inserting at the end.
    if (index < 0 || static_cast<std::size_t>(index) >= m_elements.size())
        m_elements.push_back(std::move(element));
    else
        m_elements.insert(m_elements.begin() + index, std::move(element));
}

// An empty list gives an empty text.
std::string CardList::text() const
{
    std::string text;
    for (const auto& element : m_elements) {
        if (!text.empty())
            text += '|';
        text += element;
    }
    return text;
}

// Duplicate ids are kept. A list holding ids 7 and 3, in either face, becomes "3|7", so every card
// reads as face down.
std::string ShuffledLocally(std::string_view text)
{
    std::vector<std::uint32_t> ids = CardListNumbers(text);
    for (auto& id : ids)
        id &= CardIdMask;
    std::sort(ids.begin(), ids.end());
    std::string shuffled;
    for (const auto id : ids) {
        if (!shuffled.empty())
            shuffled += '|';
        shuffled += std::to_string(id);
    }
    return shuffled;
}

std::string CreateCommand(std::string_view table, std::string_view deck, std::string_view cards)
{
    return joined({"create", table, deck, cards});
}

std::string ShuffleCommand(std::string_view table, std::string_view deck)
{
    return joined({"shuffle", table, deck});
}

std::string MoveCommand(std::string_view sourceTable, std::string_view source, std::string_view ids,
                        std::string_view receiverTable, std::string_view receiver, int index)
{
    return joined({"move", sourceTable, source, ids, receiverTable, receiver, std::to_string(index)});
}

std::string SortCommand(std::string_view table, std::string_view group, int algorithm)
{
    return joined({"sort", table, group, std::to_string(algorithm)});
}

std::string DataCommand(std::string_view table, std::string_view group, std::uint16_t id, std::uint16_t data)
{
    return joined({"data", table, group, std::to_string(id), std::to_string(data)});
}

// An empty queue gives the command alone, so a queue never starts with "/". A queue "a" plus "b"
// gives "a/b".
std::string AppendCommand(std::string_view queue, std::string_view command)
{
    if (queue.empty())
        return std::string(command);
    std::string text(queue);
    text += '/';
    text += command;
    return text;
}

} // namespace qv::cards
