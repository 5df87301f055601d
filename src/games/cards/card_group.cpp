/*
 * Implements a group of cards on a card table. The group holds its cards as weak pointers in list
 * order, shows them through a board region, and follows a configuration parameter that holds the
 * card list. When that parameter changes, ListChanged either reloads the cards directly (hands,
 * through loadList) or rebuilds the region's items and then the cards from them (rebuildItems). It
 * then refreshes the table and fires onChanged. Moving, sorting and focus go through the table,
 * which looks up cards and queues commands.
 */
#include "games/cards/card_group.h"

#include "core/config_manager.h"
#include "core/log.h"
#include "games/board/board_item.h"
#include "games/board/board_region.h"
#include "games/cards/card_list.h"
#include "games/cards/card_table.h"
#include "games/cards/player_cards.h"
#include "games/state/game.h"

#include <algorithm>

namespace qv {

TCustomCards::TCustomCards(TCardTable& table, TCardGroupType type)
    : TScriptObject(table.host())
    , path("cards\\")
    , deck("default")
    , back("back1")
    , m_table(table)
    , m_type(type)
{ }

// The list's change handler holds the group weakly, so a group going away
// need not touch a parameter whose game may be gone already.
TCustomCards::~TCustomCards() = default;

std::string_view TCustomCards::scriptClassName() const
{
    switch (m_type) {
    case TCardGroupType::cgDeck:
        return "TDeckCards";
    case TCardGroupType::cgPlayer:
        return "TPlayerCards";
    case TCardGroupType::cgGroup:
        break;
    }
    return "TGroupCards";
}

std::string TCustomCards::GetName() const
{
    if (m_region && !m_region->name().empty())
        return m_region->name();
    // Without a named region, the name comes from the group's index on the table, for example
    // "cards2".
    return "cards" + std::to_string(index());
}

int TCustomCards::index() const
{
    return m_table.groupIndex(this);
}

TCard* TCustomCards::card(int i) const
{
    if (i < 0 || i >= count())
        throw TScriptError("Index out of bounds: " + std::to_string(i));
    // An index out of range raises a script error. A slot whose card is gone returns null.
    return m_cards[static_cast<std::size_t>(i)].data();
}

int TCustomCards::indexOf(const TCard* target) const
{
    for (std::size_t i = 0; i < m_cards.size(); ++i)
        if (m_cards[i] == target)
            return static_cast<int>(i);
    return -1;
}

void TCustomCards::appendCard(TCard* target)
{
    // appendCard marks the group as having a list, which moveTo requires before it moves anything.
    m_hasList = true;
    m_cards.emplace_back(target);
}

int TCustomCards::countSelected() const
{
    return static_cast<int>(
        std::count_if(m_cards.begin(), m_cards.end(), [](const QPointer<TCard>& c) { return c && c->selected(); }));
}

std::string TCustomCards::caption() const
{
    return m_region ? m_region->caption() : std::string();
}

void TCustomCards::setCaption(const std::string& text)
{
    if (m_region)
        m_region->setCaption(text);
}

bool TCustomCards::enabled() const
{
    return m_region && m_region->enabled;
}

bool TCustomCards::visible() const
{
    return m_region && m_region->visible;
}

void TCustomCards::SetConfigCardsStr(TConfigParam* param)
{
    // Changing the parameter first unhooks the old one, so it no longer calls into this group. The
    // new hook holds the group weakly.
    if (m_list == param)
        return;
    if (m_list)
        m_list->OnChanged = nullptr;
    m_list = param;
    if (!param)
        return;
    QPointer<TCustomCards> self(this);
    param->OnChanged = [self](TConfigParam&, const TConfigValue&) {
        if (self)
            self->ListChanged();
    };
}

// The cards' numbers "|"-joined, each as `number` gives it.
template <typename Number>
static std::string joinedCards(const std::vector<QPointer<TCard>>& cards, Number number)
{
    std::string text;
    for (const auto& c : cards) {
        if (!c)
            continue;
        if (!text.empty())
            text += '|';
        text += std::to_string(number(*c));
    }
    return text;
}

std::string TCustomCards::SavedListText() const
{
    // A face-down card is saved as its id alone, so its value and suit are not written. A face-up
    // card saves its full code.
    return joinedCards(m_cards, [](const TCard& c) { return c.faceUp() ? c.code() : std::uint32_t{c.id()}; });
}

std::string TCustomCards::CardListText() const
{
    return joinedCards(m_cards, [](const TCard& c) { return c.code(); });
}

void TCustomCards::SaveCards()
{
    if (m_list)
        m_list->SetValue(TConfigValue(SavedListText()));
}

void TCustomCards::SetBounds(int left, int top, int width, int height)
{
    autoBounds = false;
    if (m_region)
        m_region->SetBounds(left, top, width, height);
}

void TCustomCards::SetBoundsOf(const TCustomCards& other)
{
    autoBounds = false;
    if (m_region && other.m_region) {
        const BoardPlace& p = other.m_region->place();
        m_region->SetBounds(p.left, p.top, p.width, p.height);
    }
}

void TCustomCards::Repaint()
{
    if (!m_region)
        return;
    m_region->RepaintWhenRefresh();
    for (int i = 0; i < m_region->count(); ++i)
        m_region->item(i)->RepaintWhenRefresh();
}

void TCustomCards::UnselectAll()
{
    for (const auto& c : m_cards)
        if (c)
            c->setSelected(false);
}

void TCustomCards::SelectAll()
{
    for (const auto& c : m_cards)
        if (c)
            c->setSelected(true);
}

void TCustomCards::InvertSelection()
{
    for (const auto& c : m_cards)
        if (c)
            c->setSelected(!c->selected());
}

bool TCustomCards::moveTo(TCustomCards* receiver, int toIndex, bool onlySelected)
{
    // A group that never received a list has nothing to move and reports success.
    if (!m_hasList)
        return true;
    std::vector<std::uint16_t> ids;
    for (const auto& c : m_cards) {
        if (!c || (onlySelected && !c->selected()))
            continue;
        ids.push_back(c->id());
        // Each moved card loses its selection before the table carries out the move.
        c->setSelected(false);
    }
    return m_table.MoveCards(this, ids, receiver, toIndex);
}

bool TCustomCards::Sort(int algorithm)
{
    // Sorting is refused when no list is bound or the list is empty; otherwise a sort command is
    // queued.
    if (!m_list || m_list->AsString().empty())
        return false;
    return m_table.QueueCommand(cards::SortCommand(m_table.tableName(), GetName(), algorithm));
}

bool TCustomCards::cardExists(std::uint8_t value, std::uint8_t suit) const
{
    return std::any_of(m_cards.begin(), m_cards.end(), [&](const QPointer<TCard>& c) {
        // A zero value or suit matches anything: cardExists(0, 2) asks for any card of suit 2.
        return c && (value == 0 || c->value() == value) && (suit == 0 || c->suit() == suit);
    });
}

void TCustomCards::setFocus()
{
    TCustomCards* group = eventGroup();
    if (group && group->m_region)
        m_table.SetFocused(group->m_region);
}

bool TCustomCards::isFocused() const
{
    return m_table.focusedGroup() == this;
}

std::string TCustomCards::implodeIDS(bool onlySelected, const std::string& separator) const
{
    std::string text;
    bool first = true;
    for (const auto& c : m_cards) {
        if (!c || (onlySelected && !c->selected()))
            continue;
        if (!first)
            text += separator;
        text += std::to_string(c->id());
        first = false;
    }
    return text;
}

static TCard* cardOf(const TBoardItem* item)
{
    return item ? qobject_cast<TCard*>(item->obj()) : nullptr;
}

TCard* TCustomCards::defaultCard() const
{
    return m_region ? cardOf(m_region->defaultItem()) : nullptr;
}

void TCustomCards::setDefaultCard(TCard* target)
{
    // Only null, or a card shown by an item of this group's region, is accepted; any other card is
    // ignored.
    if (m_region && (!target || (target->item() && &target->item()->owner() == m_region)))
        m_region->setDefault(target ? target->item() : nullptr);
}

TCard* TCustomCards::focusedCard() const
{
    return m_region ? cardOf(m_region->focused()) : nullptr;
}

void TCustomCards::setFocusedCard(TCard* target)
{
    if (m_region && (!target || (target->item() && &target->item()->owner() == m_region)))
        m_region->SetFocused(target ? target->item() : nullptr);
}

TCustomCards* TCustomCards::eventGroup()
{
    // The own hand passes its events to the table's own-cards group when that group exists.
    if (isHand() && static_cast<TPlayerCards*>(this)->ownHand())
        if (TCustomCards* own = m_table.ownCards())
            return own;
    return this;
}

TCard* TCustomCards::ReadElement(std::uint32_t number)
{
    // A code whose id matches an existing card updates that card and moves it here; otherwise the
    // table creates a new card.
    TCard* existing = m_table.findCardByID(number & cards::CardIdMask);
    if (existing) {
        existing->SetStateFromCode(number);
        existing->SetOwner(this);
        return existing;
    }
    return m_table.CreateCardFromCode(this, number);
}

void TCustomCards::DropList()
{
    m_cards.clear();
}

void TCustomCards::ListChanged()
{
    // Handlers fired below may destroy this group, so self is checked before the group is used
    // afterwards.
    QPointer<TCustomCards> self(this);
    try {
        const std::string text = m_list ? m_list->AsString() : std::string();
        TGame* game = m_table.game();
        CardEnvironment& environment = m_table.cardEnvironment();
        if (isHand()) {
            // The own cards arrive through the "r__" list.
            const bool viaOwnCards =
                m_table.ownCards()
                && (!environment.isTableGame() || (environment.gameStarted() && game && game->GetMyPlayer()));
            if (static_cast<TPlayerCards*>(this)->ownHand() && viaOwnCards)
                return;
            loadList(text);
        } else {
            // The own-cards group feeds the own hand with the same text and fires the hand's
            // onChanged before it rebuilds its own items.
            if (this == m_table.ownCards() && game && game->GetMyPlayer()) {
                if (TPlayerCards* hand = m_table.ownHand()) {
                    hand->loadList(text);
                    hand->fire(hand->onChanged);
                    if (!self)
                        return;
                }
            }
            rebuildItems(text);
        }
        renewCaption();
        // The table is not refreshed while it rewrites its own lists or loads a virtual player.
        if (!m_table.rewritingOwnLists() && !m_table.loadingVirtualPlayer)
            m_table.Refresh();
        if (self)
            fire(onChanged);
    } catch (const std::exception& e) {
        writeLog(std::string("A card list could not be read: ") + e.what());
    }
}

void TCustomCards::loadList(const std::string& text)
{
    if (m_region)
        m_region->RepaintWhenRefresh();
    DropList();
    m_hasList = true;
    // Cards keep their items only in the own hand, and only while a region named "r__" exists.
    // Cards of other hands are detached.
    const bool keepItems = isHand() && static_cast<TPlayerCards*>(this)->ownHand() && m_table.regionNamed("r__");
    for (const std::uint32_t number : cards::CardListNumbers(text)) {
        TCard* c = ReadElement(number);
        appendCard(c);
        if (!keepItems)
            c->DetachItem();
    }
}

void TCustomCards::rebuildItems(const std::string& text)
{
    if (!m_region)
        return;
    m_region->RepaintWhenRefresh();
    // Items follow the numbers; a "+" marks bot hands only and no item needs it.
    std::string numbers;
    for (const std::uint32_t number : cards::CardListNumbers(text)) {
        if (!numbers.empty())
            numbers += '|';
        numbers += std::to_string(number);
    }
    // The cards follow the items before the focus settles: a card that takes
    // the focus is announced with its face, and the group with its count.
    QPointer<TCustomCards> self(this);
    // The callback reads each item's number back and builds the card list in item order, attaching
    // each card to its item. It returns early if the group or its region is gone by then.
    m_region->ExtractCardinalDataFromString(numbers, "|", [this, self] {
        if (!self || !m_region)
            return;
        DropList();
        m_hasList = true;
        for (int i = 0; i < m_region->count(); ++i) {
            TBoardItem* item = m_region->item(i);
            const auto number = static_cast<std::uint32_t>(item->data().toInt());
            TCard* c = ReadElement(number);
            appendCard(c);
            c->AttachItem(*item);
        }
        renewCaption();
    });
}

} // namespace qv
