// TBoardItem: one thing on a game board (a piece, a cell, a card's place) in a
// region. It has a rectangle relative to its region, an optional bitmap the
// script paints, a caption spoken when it takes the focus and script events.
#pragma once

#include "engine/value/variant.h"
#include "scripthost/api/script_object.h"
#include "scripthost/drawing/image_manager.h"

#include <QPointer>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

namespace qv {

class TBoard;
class TBoardRegion;

// Where an object was last reported by onPosition; the smallest 32-bit value before that.
inline constexpr std::int32_t NoPosition = std::numeric_limits<std::int32_t>::min();

// The rectangle, bitmap and placement state that regions and items share.
struct BoardPlace {
    std::int32_t oldLeft = NoPosition, oldTop = NoPosition;
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    std::unique_ptr<TBitMapImage> bitmap;
    bool added = true;
    bool moving = false;
    bool changed = true;

    // A bitmap exists once both sides are at least 4.
    void setBounds(int l, int t, int w, int h, std::int64_t nowMs);
    bool hasContent() const { return bitmap && !bitmap->image().isNull(); }
    QRect rect() const { return QRect(left, top, width, height); }
};

// A board position plus an offset, added wide: scripts may give any 32-bit
// values, and the sum stays at the nearest end of the 32-bit range.
inline int BoardSum(std::int64_t position, std::int64_t offset)
{
    return static_cast<int>(std::clamp<std::int64_t>(position + offset, std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max()));
}

// The normal form of board object names: trimmed and lower-cased.
std::string BoardName(std::string_view name);

class TBoardItem : public TScriptObject {
    Q_OBJECT
public:
    TBoardItem(TBoardRegion &owner, std::string_view name, BoardPlace place, engine::Variant data,
               EventHandler onPaint, ControlHost *host);
    ~TBoardItem() override;
    ControlKind kind() const override { return ControlKind::BoardItem; }

    TBoardRegion &owner() const { return m_owner; }
    TBoard &board() const;
    int index() const;
    BoardPlace &place() { return m_place; }
    const BoardPlace &place() const { return m_place; }
    int absLeft() const;
    int absTop() const;

    const std::string &name() const { return m_name; }
    void setName(std::string_view name) { m_name = BoardName(name); }
    // The spoken text; a new one on the focused item renames it for screen readers.
    const std::string &caption() const { return m_caption; }
    void setCaption(std::string caption);
    const engine::Variant &data() const { return m_data; }
    void setData(const engine::Variant &data);
    TScriptObject *obj() const { return m_obj.data(); }
    void setObj(TScriptObject *object) { m_obj = object; }

    bool enabled = true;
    bool shown = true;
    bool kept = false;
    bool canFocus = true;
    // Shown and drawable.
    bool visible() const { return shown && m_place.bitmap; }
    void setVisible(bool on) { shown = on; }
    // Focusable: canFocus, visible and placed; `ask` lets OnCanFocus veto.
    bool focusable(bool ask);

    void SetBounds(int left, int top, int width, int height);
    void Repaint();
    void RepaintWhenRefresh() { m_place.changed = true; }
    void setFocus();
    bool isFocused() const;
    // Posts the click to the interface; the request pump runs it later. The
    // posted click holds the item weakly and is dropped when the item is gone.
    void Click(bool byKeyboard);
    // The deferred step of a click.
    void PerformClick(bool byKeyboard);
    // Before Delete frees the item: its OnDelete, else the region's OnDeleteItem.
    void NotifyDelete();
    void RefreshEvent();
    // Paints the bitmap at the region's position plus the item's.
    void PaintOn(class QPainter &painter, int regionLeft, int regionTop) const;
    // Repaint when changed; report the first or a new position.
    void UpdatePlacement(bool reportPositions);

    // Fires one of this item's events with its board held busy.
    EventArgs fireOnBoard(const EventHandler &handler, EventArgs args = {});

    EventHandler onFocus, OnCanFocus, onPosition, onClick, OnPaint, OnDelete, OnRefresh;

private:
    TBoardRegion &m_owner;
    std::string m_name;
    std::string m_caption;
    BoardPlace m_place;
    engine::Variant m_data;
    QPointer<TScriptObject> m_obj;
};

} // namespace qv
