/*
 * A card table is a board that owns every card and every group, and the id index m_byId maps card
 * ids to cards. Each group gets its own board region, whose caption, refresh and painting are
 * routed to the group through guarded pointers. On each board refresh the script's table handler
 * runs, or else AutoBounds lays out the groups. Refresh does nothing until the first resize and
 * while an animation runs; after a refresh that starts none, it clears the cards' new marks. Clear
 * detaches and disposes the cards before the groups.
 */
#include "games/cards/card_table.h"

#include "core/config_manager.h"
#include "core/funcs_text.h"
#include "games/board/board_item.h"
#include "games/board/board_region.h"
#include "games/cards/card_names.h"
#include "games/cards/group_layout.h"
#include "games/cards/player_cards.h"
#include "games/state/game.h"
#include "scripthost/drawing/image_manager.h"

namespace qv {

namespace {

// Keeps script-given layout areas where pixel sums cannot overflow.
constexpr int MaxLayoutExtent = 1 << 20;

std::string checkedTableName(std::string_view name)
{
    return cards::CheckedCardName(name, "card table", "default");
}

} // namespace

// The name is checked twice, once for the board and once for m_tableName, and a blank one becomes
// "default" both times.
TCardTable::TCardTable(ControlOwner owner, std::string_view name, const ControlLayout& layout, ControlHost* host,
                       std::shared_ptr<BoardEnvironment> board, std::shared_ptr<CardEnvironment> cards)
    : TBoard(owner, checkedTableName(name), layout, host, std::move(board))
    , m_cards(std::move(cards))
    , m_tableName(checkedTableName(name))
{
    setStaggerGap(StaggerGapMs);
    QPointer<TCardTable> self(this);
    // The handler holds a guarded pointer, so a refresh that arrives after the table is gone does
    // nothing.
    OnRefresh = EventHandler([self](EventArgs&) {
        if (self)
            self->surfaceRefresh();
    });
}

TCardTable::~TCardTable()
{
    // This is set first, so Clear forgets the groups' list parameters instead of writing them, and
    // refreshes during teardown do nothing.
    m_destroyingTable = true;
    // The game's table is cleared only when it still points at this table.
    if (TGame* g = game(); g && g->CardTable() == this)
        g->SetCardTable(nullptr);
    Clear();
}

std::string TCardTable::langText(std::string_view key) const
{
    return environment().langText(key);
}

std::string TCardTable::langNumber(std::string_view key, std::int64_t n) const
{
    return m_cards->langNumber(key, n);
}

TGame* TCardTable::game() const
{
    return m_cards->game();
}

TBitMapImage* TCardTable::CardImage(const std::string& file) const
{
    TImageManager* images = m_cards->images();
    // An empty file name or a missing image manager gives no image.
    if (!images || file.empty())
        return nullptr;
    TBitMapImage* image = nullptr;
    try {
        image = images->GetItems(file);
    } catch (const std::exception&) {
        return nullptr; // missing, or a name that would leave the image folder
    }
    // An image without pixels is neither painted nor laid out.
    return image && image->width() > 0 && image->height() > 0 ? image : nullptr;
}

bool TCardTable::lastClickByKeyboard() const
{
    return clickByKeyboard();
}

// --- Cards ----------------------------------------------------------------

TCard* TCardTable::adopt(std::unique_ptr<TCard> card)
{
    // Both callers hand in a card whose id slot is empty: CreateCard searches for one, and
    // CreateCardFromCode returns the existing card instead.
    TCard* raw = card.get();
    m_byId[raw->id()] = raw;
    m_allCards.push_back(std::move(card));
    return raw;
}

TCard* TCardTable::CreateCard(TCustomCards* owner, std::uint8_t value, std::uint8_t suit, bool faceUp,
                              std::uint16_t data)
{
    // The cap also guarantees a free slot for the search below. With fewer than MaxCards cards,
    // some id is unused.
    if (m_allCards.size() >= cards::MaxCards)
        throw TScriptError("Too many cards on the table: " + std::to_string(cards::MaxCards) + " at most");
    // Ids follow creation order; a slot a service code took already is skipped.
    std::size_t id = m_allCards.size();
    // The search starts at the card count and wraps. If three cards exist and a service code
    // already took id 3, the new card gets id 4.
    while (m_byId[id])
        id = (id + 1) % cards::MaxCards;
    return adopt(std::make_unique<TCard>(*this, owner, static_cast<std::uint16_t>(id), value, suit, faceUp, data));
}

TCard* TCardTable::CreateCardFromCode(TCustomCards* owner, std::uint32_t code)
{
    const cards::CardFields fields = cards::DecodeCardCode(code);
    // An existing card of that id is returned unchanged: its owner and state are not set from the
    // code.
    if (TCard* existing = m_byId[fields.id])
        return existing;
    return adopt(
        std::make_unique<TCard>(*this, owner, fields.id, fields.value, fields.suit, fields.faceKnown, fields.data));
}

TCard* TCardTable::findCardByID(std::int64_t id) const
{
    // Negative ids and ids of MaxCards or more give null instead of indexing past the array.
    return id >= 0 && id < cards::MaxCards ? m_byId[static_cast<std::size_t>(id)] : nullptr;
}

void TCardTable::clearNewMarks()
{
    for (const auto& card : m_allCards)
        card->setNew(false);
}

// --- Groups ---------------------------------------------------------------

int TCardTable::groupIndex(const TCustomCards* group) const
{
    // The position is the same index GetItem accepts. A group not owned by this table gives -1.
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].get() == group)
            return static_cast<int>(i);
    return -1;
}

template <typename Group, typename... Args>
Group* TCardTable::addGroupOf(std::string_view regionName, Args&&... args)
{
    // The group is owned before its region exists. The region starts at zero size until it is laid
    // out.
    auto group = std::make_unique<Group>(*this, std::forward<Args>(args)...);
    Group* raw = group.get();
    m_groups.push_back(std::move(group));
    TBoardRegion* region = add(regionName, 0, 0, 0, 0, raw->scriptValue(), {});
    raw->setRegion(region);
    // The caption is renewed only after setRegion, because it is shown on the region.
    raw->renewCaption();
    QPointer<TCustomCards> weak(raw);
    // Entering a group tells how many cards it holds.
    region->setCaptionDetail(
        [this, weak] { return weak ? langNumber("_app_num_of_cards", weak->count()) : std::string(); });
    region->OnRefresh = EventHandler([weak](EventArgs&) {
        if (weak)
            weak->RegionRefresh();
    });
    region->OnPaint = EventHandler([weak](EventArgs&) {
        if (weak)
            weak->PaintRegion();
    });
    return raw;
}

// Every entry is checked before anything is created, so a bad entry throws with no deck and no
// cards added. A bare value is checked with suit 1.
TDeckCards* TCardTable::addDeck(const std::vector<DeckEntry>& entries, int count, std::string_view name)
{
    const std::string deckName = cards::CheckedCardName(name, "card deck", "deck");
    for (const DeckEntry& entry : entries) {
        const auto [value, suit] = std::holds_alternative<int>(entry) ? std::pair{std::get<int>(entry), 1}
                                                                      : std::get<std::pair<int, int>>(entry);
        if (value < 0 || value > 14 || suit < 0 || suit > 4)
            throw TScriptError("Invalid card: " + std::to_string(value) + ", " + std::to_string(suit));
    }
    ++m_countDecks;
    TDeckCards* deck = addGroupOf<TDeckCards>(deckName, deckName);
    // A count below 1 acts as 1. For example, entries {2, {14,1}} with count 2 give value 2 in
    // suits 1 to 4 twice, then two copies of the pair: 10 face-down cards.
    const int times = std::max(count, 1);
    for (const DeckEntry& entry : entries) {
        for (int k = 0; k < times; ++k) {
            if (const auto* pair = std::get_if<std::pair<int, int>>(&entry)) {
                deck->appendCard(CreateCard(deck, static_cast<std::uint8_t>(pair->first),
                                            static_cast<std::uint8_t>(pair->second), false, 0));
                continue;
            }
            for (std::uint8_t suit = 1; suit <= 4; ++suit)
                deck->appendCard(CreateCard(deck, static_cast<std::uint8_t>(std::get<int>(entry)), suit, false, 0));
        }
    }
    // Done is sent only for a deck that holds cards.
    if (deck->count() > 0)
        deck->Done();
    return deck;
}

// The deck starts empty and read-only, and Done is not called for it here.
TDeckCards* TCardTable::addDeckEx(std::string_view name, std::string back, std::string path, EventHandler onCaption)
{
    const std::string deckName = cards::CheckedCardName(name, "card deck", "deck");
    ++m_countDecks;
    TDeckCards* deck = addGroupOf<TDeckCards>(deckName, deckName);
    deck->readOnly = true;
    deck->back = std::move(back);
    deck->path = std::move(path);
    deck->deck.clear();
    deck->onCaptionCard = std::move(onCaption);
    return deck;
}

TGroupCards* TCardTable::addGroup(std::string_view name)
{
    const std::string trimmed = Trim(std::string(name));
    // A blank name leaves the region unnamed. Any other name must be a card name, with no
    // fallback.
    return addGroupOf<TGroupCards>(trimmed.empty() ? std::string() : cards::CheckedCardName(trimmed, "card group"));
}

TGroupCards* TCardTable::addMyCards()
{
    TGroupCards* own = addGroup("r__");
    // The own cards' region becomes the board's default region.
    setDefault(own->region());
    return own;
}

TPlayerCards* TCardTable::addPlayer(TConfigSection* player)
{
    // The hand's region is named after the player's seat, for example "p__2" for starting index 2.
    const std::string name = "p__" + std::to_string(TGame::SeatInt(player, "startingindex"));
    return addGroupOf<TPlayerCards>(name, player);
}

void TCardTable::addAllPlayers()
{
    TGame* g = game();
    if (!m_cards->isTableGame() || !g)
        throw TScriptError("Can't add players!");
    // Players are added by seat number from 1 to the real player count, so their hands follow that
    // order in the group list.
    for (std::int32_t i = 1; i <= g->RealCountPlayers(); ++i)
        addPlayer(g->GetPlayer(i));
}

bool TCardTable::movePlayerCardsTo(TCustomCards* receiver)
{
    // Hands are moved in group order. The first refused move stops the loop, and the hands already
    // moved stay moved.
    for (std::size_t i = 0; i < m_groups.size(); ++i) {
        TCustomCards* group = m_groups[i].get();
        if (group->isHand() && !group->moveTo(receiver, -1, false))
            return false;
    }
    return true;
}

TCustomCards* TCardTable::GetItem(const std::variant<std::int64_t, std::string>& index) const
{
    // A number indexes the groups in creation order. A text is trimmed and lower-cased, then
    // matched against region names, and an error message quotes it as given.
    if (const auto* position = std::get_if<std::int64_t>(&index)) {
        if (*position < 0 || *position >= static_cast<std::int64_t>(m_groups.size()))
            throw TScriptError("Invalid index for TCustomCards: " + std::to_string(*position));
        return m_groups[static_cast<std::size_t>(*position)].get();
    }
    const std::string& text = std::get<std::string>(index);
    const std::string name = LowerCase(Trim(text));
    if (name == "my")
        throw TScriptError("Custom cards 'my' not allowed!");
    if (TCustomCards* group = groupOfRegion(regionNamed(name)))
        return group;
    throw TScriptError("Invalid index for TCustomCards: " + text);
}

TCustomCards* TCardTable::groupOfRegion(const TBoardRegion* region) const
{
    if (!region)
        return nullptr;
    for (const auto& group : m_groups)
        if (group->region() == region)
            return group.get();
    return nullptr;
}

TCustomCards* TCardTable::ownCards() const
{
    for (const auto& group : m_groups)
        if (!group->isHand() && group->region() && group->region()->name() == "r__")
            return group.get();
    return nullptr;
}

TPlayerCards* TCardTable::ownHand() const
{
    const TGame* g = game();
    TConfigSection* me = g ? g->GetMyPlayer() : nullptr;
    // The own hand is the hand whose starting index is the local player's. There is none without a
    // game or a local player.
    return me ? FindPlayerCards(TGame::SeatInt(me, "startingindex")) : nullptr;
}

TPlayerCards* TCardTable::FindPlayerCards(std::int64_t startingIndex) const
{
    for (const auto& group : m_groups)
        if (group->isHand()) {
            auto* hand = static_cast<TPlayerCards*>(group.get());
            if (hand->startingIndex() == startingIndex)
                return hand;
        }
    return nullptr;
}

TCustomCards* TCardTable::focusedGroup() const
{
    TCustomCards* group = groupOfRegion(focused());
    // Focus on the own cards reports the own hand when one exists.
    if (group && group == ownCards())
        if (TPlayerCards* hand = ownHand())
            return hand;
    return group;
}

void TCardTable::setFocusedGroup(TCustomCards* group)
{
    if (group)
        group->setFocus();
}

// --- Layout and refresh -----------------------------------------------------

void TCardTable::AutoBounds(int left, int top, int width, int height)
{
    std::vector<TCustomCards*> placed;
    int decks = 0;
    for (const auto& group : m_groups) {
        // Only groups with autoBounds set and a region take part. Decks are counted apart because
        // the layout variant places them separately.
        if (!group->autoBounds || !group->region())
            continue;
        placed.push_back(group.get());
        decks += group->isDeck() ? 1 : 0;
    }
    // The variant is chosen from the table's own size, while the cells are cut from the area
    // given. With no fitting variant, no group moves.
    const auto variant = cards::ChooseLayoutVariant({decks, static_cast<int>(placed.size()) - decks, this->width(),
                                                     this->height(), minWidthOfGroupCard, minHeightOfGroupCard});
    if (!variant)
        return;
    // Script-given values are clamped so that later pixel sums stay in range, and negative sizes
    // become 0.
    const QRect area(std::clamp(left, -MaxLayoutExtent, MaxLayoutExtent),
                     std::clamp(top, -MaxLayoutExtent, MaxLayoutExtent), std::clamp(width, 0, MaxLayoutExtent),
                     std::clamp(height, 0, MaxLayoutExtent));
    const std::vector<QRect> cells = cards::PlaceLayoutVariant(*variant, area);
    // Cells are handed out in group order. Groups beyond the last cell keep their bounds.
    for (std::size_t k = 0; k < cells.size() && k < placed.size(); ++k)
        placed[k]->region()->SetBounds(cells[k].left(), cells[k].top(), cells[k].width(), cells[k].height());
}

void TCardTable::surfaceRefresh()
{
    // Until the first resize, and during teardown, no layout happens. A script refresh handler
    // replaces the automatic layout entirely.
    if (m_destroyingTable || !m_sized)
        return;
    if (onTableRefresh)
        fire(onTableRefresh);
    else
        AutoBounds(0, 0, width(), height());
}

void TCardTable::Resized(int oldWidth, int oldHeight, int width, int height)
{
    // The table counts as sized before the base class handles the resize.
    m_sized = true;
    TBoard::Resized(oldWidth, oldHeight, width, height);
}

void TCardTable::Refresh()
{
    // While an animation runs the refresh is skipped, so cards are not relaid in mid-flight.
    if (m_destroyingTable || !m_sized || animating())
        return;
    QPointer<TCardTable> self(this);
    // The base refresh can run script that disposes the table, hence the guarded pointer.
    TBoard::Refresh();
    if (self && !animating()) {
        // New marks, which pick the deal delay and the taken sound, survive only until a refresh
        // that starts no animation.
        clearNewMarks();
        releaseHeldClick();
    }
}

void TCardTable::Clear()
{
    // Board items are detached from their cards first, so no item points at a disposed card.
    for (const auto& card : m_allCards)
        if (TBoardItem* item = card->item())
            item->setObj(nullptr);
    m_lastClicked = nullptr;
    m_byId.fill(nullptr);
    while (!m_allCards.empty()) {
        std::unique_ptr<TCard> card = std::move(m_allCards.back());
        m_allCards.pop_back();
        DisposeScriptObject(std::move(card));
    }
    while (!m_groups.empty()) {
        std::unique_ptr<TCustomCards> group = std::move(m_groups.back());
        m_groups.pop_back();
        // During teardown the list parameter is only forgotten, because its game may be gone.
        // Otherwise it is unbound through SetConfigCardsStr.
        if (m_destroyingTable)
            group->forgetList();
        else
            group->SetConfigCardsStr(nullptr);
        DisposeScriptObject(std::move(group));
    }
    m_countDecks = 0;
    // The sequence parameter is reset to 0 only when the table stays.
    if (m_sequence && !m_destroyingTable)
        m_sequence->SetValue(TConfigValue(std::uint32_t{0}));
    TBoard::Clear();
}

std::string TCardTable::ValueAndSuitToStr(std::uint8_t valueAndSuit) const
{
    // Names of values and suits come from the environment's language texts.
    return cards::ValueAndSuitToStr(valueAndSuit, [this](std::string_view key) { return langText(key); });
}

std::string TCardTable::DebugText() const
{
    TCard* card = m_lastClicked.data();
    // The text reads "nil" when no card was clicked last.
    if (!card)
        return "nil";
    std::string text = card->Caption() + " / ";
    const TBoardItem* item = card->item();
    if (!item)
        return text + "item nil";
    const BoardPlace& p = item->place();
    const auto flag = [](bool on) { return on ? std::string("1") : std::string("0"); };
    // For example, a card of caption C at 10,20 sized 70x100, not moving, added, in region deck at
    // item index 3 and visible gives "C / 10x20 / 70x100 / 0 1owner=deck / 3 1".
    return text + std::to_string(p.left) + "x" + std::to_string(p.top) + " / " + std::to_string(p.width) + "x"
           + std::to_string(p.height) + " / " + flag(p.moving) + " " + flag(p.added) + "owner=" + item->owner().name()
           + " / " + std::to_string(item->index()) + " " + flag(item->visible());
}

} // namespace qv
