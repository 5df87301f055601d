// TBoardRegion: a named part of a game board (a hand, a pile, a row of cells)
// that owns its items in navigation order and knows which of them has the
// focus. Announcing an item builds the text a blind player hears: its caption,
// what the script's focus event makes of it and its position among the items.
#pragma once

#include "games/board/board_item.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {

class TBoardRegion : public TScriptObject {
    Q_OBJECT
public:
    TBoardRegion(TBoard& board, std::string_view name, BoardPlace place, engine::Variant data, EventHandler onPaint,
                 ControlHost* host);
    ~TBoardRegion() override;
    ControlKind kind() const override { return ControlKind::BoardRegion; }

    TBoard& board() const { return m_board; }
    int index() const;
    BoardPlace& place() { return m_place; }
    const BoardPlace& place() const { return m_place; }
    const std::string& name() const { return m_name; }
    void setName(std::string_view name) { m_name = BoardName(name); }
    const engine::Variant& data() const { return m_data; }
    void setData(const engine::Variant& data);

    // The spoken text; a new one on the focused region renames it for screen readers.
    const std::string& caption() const { return m_caption; }
    void setCaption(std::string caption);
    // What the host adds when the region is entered, after the caption the
    // script gave (a card group's number of cards); empty adds nothing.
    void setCaptionDetail(std::function<std::string()> detail) { m_captionDetail = std::move(detail); }
    bool noBeep = false;
    bool noSpeakPosition = false;
    bool canFocus = true;
    bool enabled = true;
    bool visible = true;
    // Focusable: canFocus, visible and placed.
    bool focusable() const { return canFocus && visible && !m_place.added; }

    // Items.
    TBoardItem* add(std::string_view name, int left, int top, int width, int height, engine::Variant data,
                    EventHandler onPaint);
    int count() const { return static_cast<int>(m_items.size()); }
    TBoardItem* item(int index) const;
    // The first item of that (normalised) name.
    TBoardItem* itemNamed(std::string_view name) const;
    int indexOf(const TBoardItem* item) const;
    bool itemExists(const TScriptObject* object) const;
    // Throws TScriptError "Index out of bounds: <index>" outside the list.
    void Delete(int index);
    // Frees every item (no delete notifications) and forgets focus and default.
    void Clear();
    int IndexOfData(const engine::Variant& data) const;
    // Keeps one item per number of the list; malformed numbers are skipped.
    // `inStep` runs once the items follow the list and before the focus
    // settles: the owner brings what the items show up to date, so that an
    // item that takes the focus is announced as it now is.
    bool ExtractCardinalDataFromString(const std::string& text, const std::string& delim = "|",
                                       const std::function<void()>& inStep = {});
    // The topmost visible, placed item at a point relative to the region.
    TBoardItem* ItemAt(int x, int y) const;

    // Focus.
    TBoardItem* focused() const { return item(m_focused); }
    int focusedIndex() const { return m_focused; }
    void SetFocused(TBoardItem* item);
    TBoardItem* defaultItem() const { return item(m_default); }
    int defaultIndex() const { return m_default; }
    void setDefault(TBoardItem* item);
    void setDefaultIndex(int index) { m_default = index; }
    void setLastAnnounced(int index) { m_lastAnnounced = index; }
    // Position k of n among the focusable items, OnCanFocus not asked.
    std::pair<int, int> positionOf(const TBoardItem* item) const;
    // The text an announcement of the item or of the region says: the caption,
    // what the script's focus event makes of it and, for an item, its
    // position; none when the event freed what it was asked about.
    std::optional<std::string> DescribeItem(TBoardItem& item, bool addPosition);
    std::optional<std::string> DescribeCaption();
    void AnnounceItem(TBoardItem& item, bool interrupt, bool addPosition);
    void AnnounceCaption(bool interrupt);
    // Whether the focused item was last announced with its position.
    bool positionAnnounced() const { return m_positionAnnounced; }
    void setFocus();
    bool isFocused() const;

    void SetBounds(int left, int top, int width, int height);
    void Repaint();
    void RepaintWhenRefresh() { m_place.changed = true; }
    void RefreshEvents(bool duringAnimation);
    void UpdatePlacement(bool reportPositions);
    void PaintOn(class QPainter& painter) const;

    // Fires one of this region's events with its board held busy.
    EventArgs fireOnBoard(const EventHandler& handler, EventArgs args = {});

    EventHandler onFocus, onFocusItem, onPosition, onPositionItem, OnClickItem, OnPaint, OnPaintItem, OnDelete,
        OnDeleteItem, OnRefresh, OnRefreshItem;

private:
    void freeItem(std::unique_ptr<TBoardItem> item);
    void keepItemsOf(const std::vector<std::uint32_t>& numbers);
    // After a new list: the focused item keeps the focus when it stayed;
    // when it left, the item at its place (or the last one) takes it.
    void settleFocus(const TBoardItem* rememberedItem, int rememberedIndex);

    TBoard& m_board;
    std::string m_name;
    std::string m_caption;
    std::function<std::string()> m_captionDetail;
    BoardPlace m_place;
    engine::Variant m_data;
    std::vector<std::unique_ptr<TBoardItem>> m_items;
    std::string m_dataText;
    int m_focused = -1;
    int m_lastAnnounced = -1;
    int m_default = -1;
    bool m_positionAnnounced = false;
};

} // namespace qv
