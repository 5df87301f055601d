// The card table's side of the replicated game: the card lists and command
// queue it binds in the game configuration, and the local rewrite of lists
// that goes with each queued command.
#include "core/config_manager.h"
#include "games/cards/card_list.h"
#include "games/cards/card_table.h"
#include "games/cards/player_cards.h"
#include "games/state/game.h"
#include "games/state/game_owner.h"

#include <QMetaObject>

#include <optional>
#include <utility>

namespace qv {

namespace {

// The section that holds the command queue and the card lists of every group except the own cards
// (see registerParams).
const char* const CommandSection = "c__";
const char* const QueueName = "o__";

// Sets the flag for the scope's lifetime and restores the earlier value on leaving, also when an
// exception passes, so an outer scope's true survives a nested one.
class RewriteScope {
public:
    explicit RewriteScope(bool& flag)
        : m_flag(flag)
        , m_was(flag)
    {
        m_flag = true;
    }
    ~RewriteScope() { m_flag = m_was; }
    RewriteScope(const RewriteScope&) = delete;
    RewriteScope& operator=(const RewriteScope&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

// Strips one leading '+', the mark MoveCards gives cards placed into a bot hand in play, so only
// the receiver decides the mark: "+12" becomes "12", "12" stays.
std::string withoutPlus(std::string element)
{
    if (!element.empty() && element.front() == '+')
        element.erase(0, 1);
    return element;
}

} // namespace

// The queue is the "o__" parameter of the "c__" section; nullptr when the game, the section or the
// parameter is absent.
TConfigParam* TCardTable::queueParam() const
{
    const TGame* g = game();
    const TConfigSection* section = g ? g->FindSection(CommandSection) : nullptr;
    return section ? section->FindParam(QueueName) : nullptr;
}

// Appends the command to whatever is still pending. It is refused outside a table game, without a
// queue, or while waiting with a non-empty queue; when not waiting, commands pile up in the queue.
bool TCardTable::QueueCommand(const std::string& command)
{
    if (!m_cards->isTableGame())
        return false;
    TConfigParam* queue = queueParam();
    if (!queue)
        return false;
    const std::string pending = queue->AsString();
    if (m_waiting && !pending.empty())
        return false;
    queue->SetValue(TConfigValue(cards::AppendCommand(pending, command)));
    return true;
}

// The value is set while m_rewriting is true, and the earlier value of m_rewriting returns
// afterwards.
void TCardTable::RewriteOwnList(TConfigParam& param, const std::string& text)
{
    RewriteScope scope(m_rewriting);
    param.SetValue(TConfigValue(text));
}

bool TCardTable::MoveCards(TCustomCards* source, const std::vector<std::uint16_t>& ids, TCustomCards* receiver,
                           int index)
{
    if (!source || !receiver)
        return false;
    TCustomCards* own = ownCards();
    TPlayerCards* hand = ownHand();
    // In a table game the own cards stand for the own hand, so a move into or out of the own cards
    // is done on the hand's list.
    if (m_cards->isTableGame() && hand) {
        source = source == own ? hand : source;
        receiver = receiver == own ? hand : receiver;
    }
    TConfigParam* sourceParam = source->configCardsStr();
    TConfigParam* receiverParam = receiver->configCardsStr();
    // With both the own cards and the hand present, the own cards' list is kept in step with the
    // hand's list whenever the hand gives or takes cards.
    TConfigParam* mirrorParam = own && hand ? own->configCardsStr() : nullptr;
    const bool sourceMirrored = mirrorParam && source == hand;
    const bool receiverMirrored = mirrorParam && receiver == hand;
    // No ids, a group without a list, or a move within one list is refused before any list is read
    // or changed.
    if (ids.empty() || !sourceParam || !receiverParam || sourceParam == receiverParam)
        return false;

    cards::CardList sourceList(sourceParam->AsString()), receiverList(receiverParam->AsString());
    std::optional<cards::CardList> sourceMirror, receiverMirror;
    if (sourceMirrored)
        sourceMirror.emplace(mirrorParam->AsString());
    if (receiverMirrored)
        receiverMirror.emplace(mirrorParam->AsString());
    std::string movedIds;
    for (const std::uint16_t id : ids) {
        // From a mirrored hand the card text comes from the own cards' list and the hand's list
        // only drops the id; an id missing from the list it is taken from is skipped.
        std::optional<std::string> element = sourceMirror ? sourceMirror->take(id) : sourceList.take(id);
        if (sourceMirror)
            sourceList.take(id);
        if (!element)
            continue;
        std::string placed = withoutPlus(std::move(*element));
        if (receiver->botHandInPlay)
            placed.insert(0, "+");
        receiverList.insert(index, placed);
        if (receiverMirror)
            receiverMirror->insert(index, placed);
        // Only ids actually found are named, joined by "|": moving ids 4 and 9 gives "4|9".
        movedIds += (movedIds.empty() ? "" : "|") + std::to_string(id);
    }
    if (movedIds.empty())
        return false;
    // The lists change only after the command is queued, so a refused command leaves every list as
    // it was and the move reports false.
    if (!QueueCommand(
            cards::MoveCommand(m_tableName, source->GetName(), movedIds, m_tableName, receiver->GetName(), index)))
        return false;
    RewriteOwnList(*sourceParam, sourceList.text());
    RewriteOwnList(*receiverParam, receiverList.text());
    // Source and receiver lists differ, so at most one of the two mirror rewrites below applies.
    if (receiverMirror)
        RewriteOwnList(*mirrorParam, receiverMirror->text());
    if (sourceMirror)
        RewriteOwnList(*mirrorParam, sourceMirror->text());
    return true;
}

// Keeps one click only: a later call replaces the held card and how it was clicked.
void TCardTable::holdClick(TCard* card, bool byKeyboard)
{
    m_heldClick = card;
    m_heldByKeyboard = byKeyboard;
}

// Only an emptied queue ends the wait; a change to a non-empty queue leaves m_waiting as it is and
// keeps any held click.
void TCardTable::queueChanged(TConfigParam& queue)
{
    if (!queue.AsString().empty())
        return;
    m_waiting = false;
    // Not inside the parameter's change: the click may queue a command again.
    if (m_heldClick)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Waiting again, the click is held again.
                if (const QPointer<TCard> card = std::exchange(m_heldClick, nullptr))
                    card->ItemClicked(m_heldByKeyboard);
            },
            Qt::QueuedConnection);
}

// The table is told OnDone each time the sequence parameter changes to 1; the QPointer check stops
// the handler once the table is gone. Any earlier OnChanged of that parameter is replaced.
void TCardTable::setSequenceParam(TConfigParam* sequence)
{
    m_sequence = sequence;
    if (!sequence)
        return;
    QPointer<TCardTable> self(this);
    sequence->OnChanged = [self](TConfigParam& param, const TConfigValue&) {
        if (self && param.AsUint() == 1)
            self->fire(self->OnDone);
    };
}

// Clear runs first, so OnPrepare handlers start from an empty table.
void TCardTable::prepare()
{
    Clear();
    fire(OnPrepare);
}

// For table "t": the shared "datat__" in "v__", "data<group>t__" in "c__" for each other group
// (e.g. "datadeckt__"), and the own cards' "datat__" in "r__".
void TCardTable::registerParams(TGame& g)
{
    const std::string suffix = m_tableName + "__";
    g.Sections("v__").RegisterRemoteParam("data" + suffix, cpStr, std::string());
    TCustomCards* own = ownCards();
    for (const auto& group : m_groups) {
        if (group.get() == own)
            continue;
        group->SetConfigCardsStr(
            &g.Sections(CommandSection).RegisterRemoteParam("data" + group->GetName() + suffix, cpStr, std::string()));
    }
    if (own)
        own->SetConfigCardsStr(&g.Sections("r__").RegisterRemoteParam("data" + suffix, cpStr, std::string()));
}

// Waiting starts when the queue is not empty and the game has a non-zero status or its owner is
// the manager; this never clears the flag.
void TCardTable::afterSave()
{
    const TGame* g = game();
    const TConfigParam* queue = queueParam();
    if (g && queue && (g->Status() != 0 || g->Owner.isManager()) && !queue->AsString().empty())
        m_waiting = true;
    Refresh();
}

// Every group loses its list parameter, every hand its seat, and the table its sequence parameter.
void TCardTable::detachSections()
{
    for (const auto& group : m_groups) {
        group->SetConfigCardsStr(nullptr);
        if (group->isHand())
            static_cast<TPlayerCards*>(group.get())->forgetPlayer();
    }
    m_sequence = nullptr;
}

} // namespace qv
