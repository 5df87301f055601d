// Card groups: a deck (cards are made in it and dealt from it), the hand of one
// player, or any other named place (the table, the own cards). Each group is
// one region of the card table's board and one card list of the replicated game
// configuration, so that every player sees the same cards. A client never
// changes another player's view directly: it rewrites the lists locally and
// queues a card command that the service carries out.
#pragma once

#include "games/cards/card.h"
#include "scripthost/api/script_object.h"

#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class TBoardRegion;
class TCardTable;
class TConfigParam;
class TConfigSection;

enum class TCardGroupType : std::uint8_t {
    cgDeck,
    cgPlayer,
    cgGroup
};

class TCustomCards : public TScriptObject {
    Q_OBJECT
public:
    TCustomCards(TCardTable& table, TCardGroupType type);
    ~TCustomCards() override;
    ControlKind kind() const override { return ControlKind::CardGroup; }
    std::string_view scriptClassName() const override;

    TCardTable& table() const { return m_table; }
    TCardGroupType type() const { return m_type; }
    bool isDeck() const { return m_type == TCardGroupType::cgDeck; }
    bool isHand() const { return m_type == TCardGroupType::cgPlayer; }
    virtual std::string GetName() const;
    TBoardRegion* region() const { return m_region.data(); }
    void setRegion(TBoardRegion* region) { m_region = region; }
    int index() const;

    // The cards in list order; a group made without cards has no list yet.
    const std::vector<QPointer<TCard>>& cards() const { return m_cards; }
    bool hasList() const { return m_hasList; }
    int count() const { return static_cast<int>(m_cards.size()); }
    // Throws "Index out of bounds: <i>" outside the list.
    TCard* card(int index) const;
    int indexOf(const TCard* card) const;
    void appendCard(TCard* card);
    int countSelected() const;
    TCard* firstCard() const { return m_cards.empty() ? nullptr : m_cards.front().data(); }
    TCard* lastCard() const { return m_cards.empty() ? nullptr : m_cards.back().data(); }

    std::string path, deck, back;
    bool canClickToFaceDown = false;
    int maxDistanceBetweenCards = -1;
    bool autoBounds = true;
    bool readOnly = false;
    // Set by the table-game interface while it plays a bot's move for this hand.
    bool botHandInPlay = false;

    std::string caption() const;
    void setCaption(const std::string& text);
    bool enabled() const;
    bool visible() const;

    // The card-list parameter; binding it routes its changes here.
    TConfigParam* configCardsStr() const { return m_list; }
    void SetConfigCardsStr(TConfigParam* param);
    // Drops the parameter without touching it (its game may be gone).
    void forgetList() { m_list = nullptr; }
    // The list's text: codes of face-up cards, bare ids of the others.
    std::string SavedListText() const;
    // Every card's code ("create#").
    std::string CardListText() const;
    void SaveCards();

    // Script methods.
    void SetBounds(int left, int top, int width, int height);
    void SetBoundsOf(const TCustomCards& other);
    void Repaint();
    void UnselectAll();
    void SelectAll();
    void InvertSelection();
    bool moveTo(TCustomCards* receiver, int index, bool onlySelected);
    bool Sort(int algorithm);
    bool cardExists(std::uint8_t value, std::uint8_t suit) const;
    void setFocus();
    bool isFocused() const;
    std::string implodeIDS(bool onlySelected, const std::string& separator) const;
    TCard* defaultCard() const;
    void setDefaultCard(TCard* card);
    TCard* focusedCard() const;
    void setFocusedCard(TCard* card);

    // The group that takes this group's events and focus: the own cards ("r__")
    // stand in for the own hand.
    TCustomCards* eventGroup();
    // The list parameter changed.
    void ListChanged();
    // Reads one list element: the table's card of that id (its state set from
    // the number, moved here) or a new card of this group.
    TCard* ReadElement(std::uint32_t number);
    // Drops the list (the cards stay on the table).
    void DropList();

    // The region's caption, the script's refresh and the layout of the cards.
    virtual void RegionRefresh();
    // What the region is called: a user who focuses it before the table is
    // laid out hears this too, never the group's inner name.
    virtual std::string RegionCaption() const;
    void renewCaption();
    // The region's painting: the region stays see-through for a group.
    virtual void PaintRegion();
    // Card item rectangles for n cards in this region (region coordinates).
    std::vector<CardRect> CardPlaces(int n) const;
    // The size of a card in this region; empty when the back image has none.
    QSize CardSize() const;

    EventHandler OnRefresh, onCaptionCard, OnClickCard, OnTurnedCard, OnMovedCard, onChanged;

protected:
    void layOutItems();
    void rebuildItems(const std::string& text);
    void loadList(const std::string& text);

    TCardTable& m_table;
    TCardGroupType m_type;
    QPointer<TBoardRegion> m_region;
    std::vector<QPointer<TCard>> m_cards;
    bool m_hasList = false;
    TConfigParam* m_list = nullptr;
};

class TDeckCards : public TCustomCards {
    Q_OBJECT
public:
    TDeckCards(TCardTable& table, std::string name);
    std::string GetName() const override { return m_name; }

    void Shuffle();
    TCard* addCard(const std::string& name, std::uint16_t data, EventHandler onCaption, int count, bool faceUp);
    void Done();

private:
    std::string m_name;
    bool m_doneSent = false;
};

class TGroupCards : public TCustomCards {
    Q_OBJECT
public:
    explicit TGroupCards(TCardTable& table)
        : TCustomCards(table, TCardGroupType::cgGroup)
    { }
};

} // namespace qv
