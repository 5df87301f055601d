/*
 * Keeps one card's value, suit, data and face, and ties the card to a board item. SetState records
 * changes and renews the caption. AttachItem binds the item's click, position, paint and focus
 * handlers through a guarded pointer. ItemClicked decides whether a click fires the card's handler
 * or its event group's handler. Moves go through the table's MoveCards, and data writes by a
 * script queue a command on the table.
 */
#include "games/cards/card.h"

#include "games/board/board_item.h"
#include "games/board/board_region.h"
#include "games/cards/card_group.h"
#include "games/cards/card_list.h"
#include "games/cards/card_table.h"

namespace qv {

TCard::TCard(TCardTable& table, TCustomCards* owner, std::uint16_t id, std::uint8_t value, std::uint8_t suit,
             bool faceUp, std::uint16_t data)
    : TScriptObject(table.host())
    , m_table(table)
    , m_owner(owner)
    , m_id(id)
    , m_faceRequested(faceUp)
    , m_faceShown(faceUp)
{
    SetState(value, suit, faceUp, data);
}

TCard::~TCard() = default;

std::string TCard::faceFile() const
{
    const TCustomCards* group = owner();
    return group ? cards::CardImageFile(group->path, group->deck, faceName()) : std::string();
}

std::string TCard::backFile() const
{
    const TCustomCards* group = owner();
    return group ? cards::CardImageFile(group->path, group->deck, group->back) : std::string();
}

void TCard::SetState(std::uint8_t value, std::uint8_t suit, bool faceUp, std::uint16_t data)
{
    // m_changed only accumulates here; only setChanged clears it. It is computed before the
    // requested face may be kept, so a differing face still marks a card in a played bot hand as
    // changed.
    m_changed = m_changed || value != m_value || suit != m_suit || data != m_data || faceUp != m_faceRequested;
    // A bot's hand being played keeps the faces it shows.
    if (!(owner() && owner()->botHandInPlay))
        m_faceRequested = faceUp;
    m_value = value;
    m_suit = suit;
    m_data = data;
    // For a card whose value or suit is 0, faceName returns the current name, so the name stays as
    // it was.
    m_name = faceName();
    if (m_changed)
        renewCaption();
}

void TCard::SetStateFromCode(std::uint32_t code)
{
    const cards::CardFields fields = cards::DecodeCardCode(code);
    SetState(fields.value, fields.suit, fields.faceKnown, fields.data);
}

void TCard::SetDataByScript(std::uint16_t data)
{
    TCustomCards* group = owner();
    if (group && group->readOnly)
        throw TScriptError("Can't change read only property.");
    if (data == m_data)
        return;
    m_changed = true;
    m_data = data;
    if (group)
        m_table.QueueCommand(cards::DataCommand(m_table.tableName(), group->GetName(), m_id, data));
}

void TCard::SetOwner(TCustomCards* group)
{
    // A move to the current owner, or to the table's own-cards group, is ignored.
    if (group == owner() || (group && group == m_table.ownCards()))
        return;
    m_changed = true;
    setNew(true);
    // A card moved into a deck forgets where it came from; any other move remembers the old owner.
    m_previousOwner = group && group->isDeck() ? nullptr : owner();
    m_owner = group;
}

int TCard::index() const
{
    return owner() ? owner()->indexOf(this) : -1;
}

std::string TCard::Caption()
{
    if (faceUp()) {
        std::string text = m_table.ValueAndSuitToStr(valueAndSuit());
        // The card's own caption handler comes before the group's onCaptionCard. A handler that
        // answers with a string replaces the value-and-suit words.
        const EventHandler* handler = onCaption ? &onCaption : (owner() ? &owner()->onCaptionCard : nullptr);
        if (handler && *handler) {
            const EventArgs args = fire(*handler, {text});
            if (!args.empty())
                if (const auto* answer = std::get_if<std::string>(&args.front()))
                    text = *answer;
        }
        if (!text.empty())
            return text;
    }
    // A face-down card, or one whose caption ends up empty, reads as the hidden-card text.
    return m_table.langText("_app_hidden_card");
}

std::string TCard::SpokenText()
{
    const std::string caption = Caption();
    return m_selected ? m_table.langText("_app_selected") + " " + caption : caption;
}

void TCard::setSelected(bool on)
{
    if (on == m_selected)
        return;
    m_selected = on;
    if (item())
        item()->RepaintWhenRefresh();
}

bool TCard::canFocus() const
{
    return item() && item()->canFocus;
}

void TCard::setCanFocus(bool on)
{
    if (item())
        item()->canFocus = on;
}

void TCard::renewCaption()
{
    if (item())
        item()->setCaption(Caption());
}

void TCard::AttachItem(TBoardItem& item)
{
    m_item = &item;
    item.setObj(this);
    // The handlers hold the card through a QPointer, so a card destroyed before its item fires
    // them does nothing.
    QPointer<TCard> self(this);
    item.onClick = EventHandler([self](EventArgs&) {
        if (self)
            self->ItemClicked(self->m_table.lastClickByKeyboard());
    });
    item.onPosition = EventHandler([self](EventArgs&) {
        if (self && self->item()) {
            const TBoardItem& i = *self->item();
            self->PositionChanged({i.absLeft(), i.absTop(), i.place().width, i.place().height});
        }
    });
    item.OnPaint = EventHandler([self](EventArgs&) {
        if (self)
            self->PaintItem();
    });
    // The arguments are the sender and the text to speak.
    item.onFocus = EventHandler([self](EventArgs& args) {
        if (self && args.size() >= 2)
            args[1] = self->SpokenText();
    });
    // The item takes over the caption and the added and moving flags, which may have changed while
    // no item was attached.
    item.setCaption(Caption());
    item.place().added = m_new;
    item.place().moving = m_moving;
    if (m_changed)
        item.RepaintWhenRefresh();
}

void TCard::DetachItem()
{
    m_item = nullptr;
}

void TCard::setNew(bool on)
{
    m_new = on;
    if (item())
        item()->place().added = on;
}

void TCard::setMoving(bool on)
{
    m_moving = on;
    if (item())
        item()->place().moving = on;
}

void TCard::Click()
{
    if (item())
        item()->Click(true);
}

bool TCard::moveTo(TCustomCards* receiver, int afterIndex)
{
    return m_table.MoveCards(owner(), {m_id}, receiver, afterIndex);
}

void TCard::setFocus()
{
    if (item())
        item()->setFocus();
}

bool TCard::isFocused() const
{
    return owner() && owner()->focusedCard() == this;
}

TCustomCards* TCard::eventGroup() const
{
    return owner() ? owner()->eventGroup() : nullptr;
}

void TCard::ItemClicked(bool byKeyboard)
{
    CardEnvironment& environment = m_table.cardEnvironment();
    // In a table game, clicks do nothing before the game has started.
    if (environment.isTableGame() && !environment.gameStarted())
        return;
    // Clicks wait while the service works through the command queue.
    if (m_table.waiting()) {
        m_table.holdClick(this, byKeyboard);
        return;
    }
    TCustomCards* group = eventGroup();
    const bool groupTakesIt = group && group->OnClickCard;
    // Without a card handler, the group's handler runs only if the card is face up (or the group
    // allows clicks on face-down cards) and both the event group and the owner are enabled.
    if (!OnClick) {
        if (!groupTakesIt || !(group->canClickToFaceDown || faceUp()) || !group->enabled() || !owner()->enabled())
            return;
    }
    if (!byKeyboard)
        environment.playAppSound("click.ogg");
    // The handler may delete or move the card, so the card is recorded as last clicked only if it
    // survives and its owner is not a deck.
    QPointer<TCard> self(this);
    fire(groupTakesIt ? group->OnClickCard : OnClick);
    if (self && owner() && !owner()->isDeck())
        m_table.setLastClicked(this);
}

void TCard::fireMoved()
{
    TCustomCards* group = eventGroup();
    fire(group && group->OnMovedCard ? group->OnMovedCard : OnMoved);
}

} // namespace qv
