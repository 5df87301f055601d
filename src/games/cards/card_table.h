// TCardTable: the board on which a table-game script plays cards. It owns the
// card groups and every card, gives each group a region of the board, binds
// the groups' card lists to the replicated game configuration, holds the
// command queue state, and lays the groups out over its surface from a fixed
// table of layout variants.
#pragma once

#include "games/board/board.h"
#include "games/cards/card.h"
#include "games/cards/card_environment.h"
#include "games/cards/card_group.h"
#include "games/state/game_card_table.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qv {

class TPlayerCards;

// One element of a deck's description: a value (four cards, one of each suit)
// or a value and suit.
using DeckEntry = std::variant<int, std::pair<int, int>>;

class TCardTable : public TBoard, public TGameCardTable {
    Q_OBJECT
public:
    static constexpr std::uint32_t StaggerGapMs = 100;

    // Throws TScriptError for a name the card commands cannot carry.
    TCardTable(ControlOwner owner, std::string_view name, const ControlLayout& layout, ControlHost* host,
               std::shared_ptr<BoardEnvironment> board, std::shared_ptr<CardEnvironment> cards);
    ~TCardTable() override;
    std::string_view scriptClassName() const override { return "TCardTable"; }

    const std::string& tableName() const { return m_tableName; }
    CardEnvironment& cardEnvironment() const { return *m_cards; }
    std::string langText(std::string_view key) const;
    std::string langNumber(std::string_view key, std::int64_t n) const;
    // A card image of the interface (or built in); null when missing, refused or empty.
    TBitMapImage* CardImage(const std::string& file) const;
    // Whether the click being handled came from the keyboard.
    bool lastClickByKeyboard() const;
    TGame* game() const;

    // Cards: ids are positions in the list of all cards.
    TCard* CreateCard(TCustomCards* owner, std::uint8_t value, std::uint8_t suit, bool faceUp, std::uint16_t data);
    TCard* CreateCardFromCode(TCustomCards* owner, std::uint32_t code);
    TCard* findCardByID(std::int64_t id) const;
    int cardCount() const { return static_cast<int>(m_allCards.size()); }
    TCard* lastClicked() const { return m_lastClicked.data(); }
    void setLastClicked(TCard* card) { m_lastClicked = card; }

    // Groups.
    const std::vector<std::unique_ptr<TCustomCards>>& groups() const { return m_groups; }
    int groupIndex(const TCustomCards* group) const;
    TDeckCards* addDeck(const std::vector<DeckEntry>& cards, int count, std::string_view name);
    TDeckCards* addDeckEx(std::string_view name, std::string back, std::string path, EventHandler onCaption);
    TGroupCards* addGroup(std::string_view name);
    TGroupCards* addMyCards();
    TPlayerCards* addPlayer(TConfigSection* player);
    void addAllPlayers();
    bool movePlayerCardsTo(TCustomCards* receiver);
    // By position or by region name; script errors as the host reports them.
    TCustomCards* GetItem(const std::variant<std::int64_t, std::string>& index) const;
    // The own cards ("r__"), none when the table has none.
    TCustomCards* ownCards() const;
    // The hand of the own player while the game has one.
    TPlayerCards* ownHand() const;
    TPlayerCards* FindPlayerCards(std::int64_t startingIndex) const;
    int countDecks() const { return m_countDecks; }
    TCustomCards* focusedGroup() const;
    void setFocusedGroup(TCustomCards* group);

    // Layout.
    int minWidthOfGroupCard = 300;
    int minHeightOfGroupCard = 150;
    bool showNumOfCards = true;
    void AutoBounds(int left, int top, int width, int height);

    // Commands.
    bool waiting() const { return m_waiting; }
    // A click that came while waiting runs once the service has taken the queue.
    void holdClick(TCard* card, bool byKeyboard);
    bool canMove() const { return !m_waiting; }
    bool QueueCommand(const std::string& command);
    bool MoveCards(TCustomCards* source, const std::vector<std::uint16_t>& ids, TCustomCards* receiver, int index);
    bool rewritingOwnLists() const { return m_rewriting; }
    // Runs write with the rewriting flag set.
    void RewriteOwnList(TConfigParam& param, const std::string& text);
    bool loadingVirtualPlayer = false;

    std::string ValueAndSuitToStr(std::uint8_t valueAndSuit) const;
    std::string DebugText() const override;
    bool surfaceSized() const { return m_sized; }
    bool destroyingTable() const { return m_destroyingTable; }

    void Clear() override;
    std::string kindName() const override { return langText("_app_card_table"); }
    using TBoard::Refresh;
    void Refresh() override;
    void Resized(int oldWidth, int oldHeight, int width, int height) override;

    // The game's side.
    bool hasPrepareEvent() const override { return static_cast<bool>(OnPrepare); }
    void queueChanged(TConfigParam& queue) override;
    void setSequenceParam(TConfigParam* sequence) override;
    void prepare() override;
    void registerParams(TGame& game) override;
    void afterSave() override;
    void detachSections() override;

    EventHandler OnPrepare, OnDone, onTableRefresh;

private:
    template <typename Group, typename... Args>
    Group* addGroupOf(std::string_view regionName, Args&&... args);
    void surfaceRefresh();
    TConfigParam* queueParam() const;
    TCard* adopt(std::unique_ptr<TCard> card);
    void clearNewMarks();
    TCustomCards* groupOfRegion(const TBoardRegion* region) const;

    std::shared_ptr<CardEnvironment> m_cards;
    std::string m_tableName;
    std::vector<std::unique_ptr<TCustomCards>> m_groups;
    std::vector<std::unique_ptr<TCard>> m_allCards;
    // Cards by id: ids come from the service, so they are looked up only through this bounded table.
    std::array<TCard*, cards::MaxCards> m_byId{};
    QPointer<TCard> m_lastClicked;
    QPointer<TCard> m_heldClick;
    bool m_heldByKeyboard = false;
    TConfigParam* m_sequence = nullptr;
    int m_countDecks = 0;
    bool m_waiting = false;
    bool m_rewriting = false;
    bool m_sized = false;
    bool m_destroyingTable = false;
};

} // namespace qv
