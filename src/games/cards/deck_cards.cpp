/*
 * A deck group: Shuffle queues the service's shuffle command and, once it is queued, rewrites the
 * bound own list in a local shuffled order under the table's rewriting flag, marking every card
 * new; addCard builds named cards; Done sends the deck's create command at most once.
 */
#include "core/config_manager.h"
#include "games/cards/card_group.h"
#include "games/cards/card_list.h"
#include "games/cards/card_table.h"
#include "games/state/game.h"
#include "games/state/game_owner.h"

namespace qv {

TDeckCards::TDeckCards(TCardTable& table, std::string name)
    : TCustomCards(table, TCardGroupType::cgDeck)
    , m_name(std::move(name))
{
    canClickToFaceDown = true;
    maxDistanceBetweenCards = 0;
}

void TDeckCards::Shuffle()
{
    // When the command cannot be queued, the list is left untouched so it still matches what the
    // service holds.
    if (!m_table.QueueCommand(cards::ShuffleCommand(m_table.tableName(), m_name)))
        return;
    if (!m_list)
        return;
    const std::string text = m_list->AsString();
    // With fewer than two cards a shuffle changes nothing.
    if (cards::CardListNumbers(text).size() < 2)
        return;
    m_table.RewriteOwnList(*m_list, cards::ShuffledLocally(text));
    for (const auto& c : m_cards)
        if (c)
            c->setNew(true);
}

TCard* TDeckCards::addCard(const std::string& name, std::uint16_t data, EventHandler onCaption, int count, bool faceUp)
{
    m_hasList = true;
    TCard* last = nullptr;
    // A count below 1 still makes one card.
    for (int k = 0; k < std::max(count, 1); ++k) {
        last = m_table.CreateCard(this, 0, 0, faceUp, data);
        last->setName(name);
        last->onCaption = onCaption;
        appendCard(last);
    }
    return last;
}

void TDeckCards::Done()
{
    if (m_doneSent)
        return;
    // The flag is set before the checks, so a call refused here is never retried.
    m_doneSent = true;
    const TGame* game = m_table.game();
    if (!m_table.cardEnvironment().isTableGame() || !game || !game->Owner.isManager() || game->Status() != 0)
        return;
    m_table.QueueCommand(cards::CreateCommand(m_table.tableName(), m_name, CardListText()));
}

} // namespace qv
