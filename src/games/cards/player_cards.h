// TPlayerCards: the hand of one player. Other players' hands are painted from
// the card images (their cards have no items); a hand's region shows the
// player's name in a header and, on request, rows with the player's game
// parameters and the number of cards.
#pragma once

#include "games/cards/card_group.h"

#include <functional>
#include <string>
#include <vector>

class QPainter;

namespace qv {

class TConfigSection;

class TPlayerCards : public TCustomCards {
    Q_OBJECT
public:
    TPlayerCards(TCardTable& table, TConfigSection* seat);
    std::string GetName() const override;

    // The seat, none outside a table game or once the game freed it.
    TConfigSection* player() const;
    void forgetPlayer() { m_seat = nullptr; }
    std::int64_t startingIndex() const;
    // The player is the own user. Read from the seat while the hand has one:
    // the manager's client makes the hands before it writes who sits where.
    bool ownHand() const;

    int countVisibleParams() const;
    TConfigParam* addParam(TConfigParam* param);
    std::string GetFormattedValueOfParam(std::string_view name) const;
    bool visibleParam(std::string_view name) const;
    void setVisibleParam(std::string_view name, bool visible);

    void RegionRefresh() override;
    std::string RegionCaption() const override;
    // The region's painting: other players' cards, then the name header.
    void PaintRegion() override;

    // A parameter row got the focus: the seat's parameter of that row (none for
    // the card count) and the text the row speaks, which the handler may change.
    using FocusParamEvent = std::function<void(TConfigParam* param, std::string& speak)>;
    FocusParamEvent OnFocusParam;

private:
    struct Entry {
        std::string name;
        bool visible = true;
    };
    void showParamRows();
    void focusRow(int row, const std::string& name, std::string& speak);
    void paintOthersCards(QPainter& painter);
    TConfigParam* paramNamed(std::string_view name) const;

    TConfigSection* m_seat;
    std::int64_t m_startingIndex;
    bool m_own;
    std::vector<Entry> m_params;
};

} // namespace qv
