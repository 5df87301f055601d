// TCard: one playing card on a card table. It belongs to one card group, is
// shown by one board item of the group's region, and is known to the other
// players only through its card code. Moving to another place and turning over
// are animated on the table's surface; the item is hidden meanwhile.
#pragma once

#include "games/cards/card_code.h"
#include "scripthost/api/script_object.h"

#include <QPointer>

#include <cstdint>
#include <limits>
#include <string>

namespace qv {

class TBitMapImage;
class TBoardItem;
class TCardTable;
class TCustomCards;

// Where a card was last laid out, in board pixels.
struct CardRect {
    // The left and top of a card that was never placed.
    static constexpr std::int32_t NeverPlaced = std::numeric_limits<std::int32_t>::min();
    std::int32_t left = NeverPlaced, top = NeverPlaced, width = 0, height = 0;

    bool placed() const { return left != NeverPlaced && top != NeverPlaced && width >= 1 && height >= 1; }
    bool operator==(const CardRect&) const = default;
};

class TCard : public TScriptObject {
    Q_OBJECT
public:
    // Cards are made by their table (which gives the id) for their first group.
    TCard(TCardTable& table, TCustomCards* owner, std::uint16_t id, std::uint8_t value, std::uint8_t suit, bool faceUp,
          std::uint16_t data);
    ~TCard() override;
    ControlKind kind() const override { return ControlKind::Card; }
    std::string_view scriptClassName() const override { return "TCard"; }

    TCardTable& table() const { return m_table; }
    std::uint16_t id() const { return m_id; }
    std::uint8_t value() const { return m_value; }
    std::uint8_t suit() const { return m_suit; }
    std::uint8_t valueAndSuit() const { return cards::ValueAndSuit(m_value, m_suit); }
    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    std::uint16_t data() const { return m_data; }
    // Face up as requested and as last shown.
    bool faceUp() const { return m_faceRequested && m_faceShown; }
    bool faceRequested() const { return m_faceRequested; }
    std::uint32_t code() const { return cards::EncodeCardCode(m_id, m_value, m_suit, m_data); }
    // The face name ("01c") and the image files of face and back.
    std::string faceName() const { return cards::CardFaceName(m_value, m_suit, m_name); }
    std::string faceFile() const;
    std::string backFile() const;

    // Sets value, suit, face and data as a code tells them.
    void SetState(std::uint8_t value, std::uint8_t suit, bool faceUp, std::uint16_t data);
    void SetStateFromCode(std::uint32_t code);
    // A script writes the data word: refused for read-only groups; queues a data command.
    void SetDataByScript(std::uint16_t data);
    // Script write of Owner: moves the card locally (the lists decide membership).
    void SetOwner(TCustomCards* group);
    TCustomCards* owner() const { return m_owner.data(); }
    TCustomCards* previousOwner() const { return m_previousOwner.data(); }
    // Position in the owner's list, -1 without.
    int index() const;

    std::string Caption();
    // The caption, preceded by the selection word for a selected card.
    std::string SpokenText();
    bool selected() const { return m_selected; }
    void setSelected(bool on);
    bool canFocus() const;
    void setCanFocus(bool on);

    // The board item that shows the card; handlers are bound on attaching.
    TBoardItem* item() const { return m_item.data(); }
    void AttachItem(TBoardItem& item);
    void DetachItem();

    void Click();
    bool moveTo(TCustomCards* receiver, int afterIndex);
    void setFocus();
    bool isFocused() const;

    // Animation and placement state.
    bool changed() const { return m_changed; }
    void setChanged(bool on) { m_changed = on; }
    bool isNew() const { return m_new; }
    void setNew(bool on);
    bool moving() const { return m_moving; }
    const CardRect& lastRect() const { return m_lastRect; }

    // The item's position changed (board coordinates): move, else turn.
    void PositionChanged(const CardRect& rect);
    // Starts the move animation to rect; false when it cannot start.
    bool TryMove(const CardRect& rect);
    // Starts the turn to the requested face; false when it does not run.
    bool TryTurn(bool faceUp);
    // The image the card shows: the face when face up, else the back; null when none.
    TBitMapImage* shownImage() const;
    // Paints the card into its item's bitmap.
    void PaintItem();
    void ItemClicked(bool byKeyboard);

    EventHandler onCaption, OnClick, OnTurned, OnMoved;

private:
    void setMoving(bool on);
    void renewCaption();
    void fireMoved();
    void moveStarted();
    void moveEnded();
    void turnEnded();
    TCustomCards* eventGroup() const;

    TCardTable& m_table;
    QPointer<TCustomCards> m_owner;
    QPointer<TCustomCards> m_previousOwner;
    QPointer<TBoardItem> m_item;
    std::string m_name;
    std::uint16_t m_id;
    std::uint8_t m_value = 0;
    std::uint8_t m_suit = 0;
    std::uint16_t m_data = 0;
    bool m_faceRequested;
    bool m_faceShown;
    bool m_changed = true;
    bool m_moving = false;
    bool m_new = true;
    bool m_selected = false;
    CardRect m_lastRect;
};

} // namespace qv
