/*
 * Implements board items and the rectangle-and-bitmap record they share with regions. An item
 * reaches its board only through its owning region, and every script event it raises goes through
 * fireOnBoard, so the board is held busy while a handler runs. A click takes two steps: Click
 * posts a closure to the environment, and PerformClick runs on a later pump cycle, checking the
 * item's and region's state as it is then. UpdatePlacement, which the region calls for each item,
 * repaints a changed bitmap, reports a new position and then clears the added state.
 */
#include "games/board/board_item.h"

#include "core/funcs_text.h"
#include "games/board/board.h"
#include "games/board/board_region.h"
#include "scripthost/controls/control_host.h"
#include "scripthost/drawing/tick_source.h"

#include <QPainter>

namespace qv {

void BoardPlace::setBounds(int l, int t, int w, int h, std::int64_t nowMs)
{
    // Only a change of size touches the bitmap or the changed flag; a pure move keeps both. A size
    // of 3 or less on either side makes no bitmap, so the item stays invisible. An existing bitmap
    // is resized with each side capped at MaxImageSide.
    if (w != width || h != height) {
        if (w > 3 && h > 3) {
            if (bitmap)
                bitmap->SetSize(std::min(w, MaxImageSide), std::min(h, MaxImageSide));
            else
                bitmap = TBitMapImage::CreateBlank(w, h, nowMs);
        }
        changed = true;
    }
    left = l;
    top = t;
    width = w;
    height = h;
}

std::string BoardName(std::string_view name)
{
    return LowerCase(Trim(std::string(name)));
}

TBoardItem::TBoardItem(TBoardRegion& owner, std::string_view name, BoardPlace place, engine::Variant data,
                       EventHandler onPaint, ControlHost* host)
    : TScriptObject(host)
    , OnPaint(std::move(onPaint))
    , m_owner(owner)
    , m_name(BoardName(name))
    , m_place(std::move(place))
    , m_data(std::move(data))
{
    // The caption starts as the language text of the normalised name, so an item named " Pile "
    // looks up "pile".
    m_caption = owner.board().environment().langText(m_name);
}

void TBoardItem::setCaption(std::string text)
{
    if (text == m_caption)
        return;
    m_caption = std::move(text);
    // Screen readers hear of the rename only when this item is the region's focus and the region
    // is the board's focus. Otherwise the new text is simply said at the next announcement.
    if (isFocused() && m_owner.isFocused())
        board().CaptionChanged(m_owner, this);
}

TBoardItem::~TBoardItem() = default;

EventArgs TBoardItem::fireOnBoard(const EventHandler& handler, EventArgs args)
{
    TBoard::Busy busy(board());
    return fire(handler, std::move(args));
}

TBoard& TBoardItem::board() const
{
    return m_owner.board();
}

int TBoardItem::index() const
{
    return m_owner.indexOf(this);
}

int TBoardItem::absLeft() const
{
    // BoardSum adds the region's offset and clamps the result instead of wrapping. For example, a
    // region at 2147483647 plus an item at 10 gives 2147483647.
    return BoardSum(m_owner.place().left, m_place.left);
}

int TBoardItem::absTop() const
{
    return BoardSum(m_owner.place().top, m_place.top);
}

void TBoardItem::setData(const engine::Variant& data)
{
    m_data = data;
    // This only marks the item for repaint. The painting itself happens at the next
    // UpdatePlacement.
    if (board().repaintOnData())
        m_place.changed = true;
}

bool TBoardItem::focusable(bool ask)
{
    // An item still in its added state has not been placed yet, so it cannot take the focus.
    if (!canFocus || !visible() || m_place.added)
        return false;
    if (!ask || !OnCanFocus)
        return true;
    EventArgs args = fireOnBoard(OnCanFocus, {true});
    // Only a bool true as the handler's first result allows the focus. An empty or non-bool result
    // is a veto.
    return !args.empty() && std::holds_alternative<bool>(args[0]) && std::get<bool>(args[0]);
}

void TBoardItem::SetBounds(int left, int top, int width, int height)
{
    m_place.setBounds(left, top, width, height, host() ? host()->ticks().nowMs() : 0);
}

void TBoardItem::Repaint()
{
    // Without a bitmap, changed stays set, so the item paints once SetBounds gives it a bitmap.
    if (!m_place.bitmap)
        return;
    m_place.changed = false;
    // The item's own OnPaint takes precedence over the region's OnPaintItem.
    if (OnPaint)
        fireOnBoard(OnPaint);
    else
        fireOnBoard(m_owner.OnPaintItem);
}

void TBoardItem::setFocus()
{
    // The board's focus moves to the region first. The region's SetFocused then announces the
    // item.
    m_owner.board().SetFocused(&m_owner);
    m_owner.SetFocused(this);
}

bool TBoardItem::isFocused() const
{
    return m_owner.focused() == this;
}

void TBoardItem::Click(bool byKeyboard)
{
    // The weak pointer lets the posted click notice an item that was freed before the pump ran it.
    QPointer<TBoardItem> self(this);
    board().environment().postClick([self, byKeyboard] {
        if (self && !self->isDisposed())
            self->PerformClick(byKeyboard);
    });
}

void TBoardItem::PerformClick(bool byKeyboard)
{
    if (!enabled || !m_owner.enabled || !m_owner.visible || !shown)
        return;
    if (m_place.added || m_place.moving) {
        // Return on an item still sliding to its place (a hand closing up
        // after a play) is the choice of what the user heard: it is made once
        // the item lands. A pointer cannot hit such an item.
        if (byKeyboard)
            board().holdClick(*this);
        return;
    }
    const EventHandler& handler = onClick ? onClick : m_owner.OnClickItem;
    if (!handler)
        return;
    // The click sound plays only for pointer clicks on items that have no linked object.
    if (!byKeyboard && !m_obj)
        board().environment().playSound("click.ogg");
    // The flag is set before the handler runs, so the handler can read how it was clicked.
    board().setClickByKeyboard(byKeyboard);
    fireOnBoard(handler);
}

void TBoardItem::NotifyDelete()
{
    // No delete event fires while the board is being destroyed, or for an item that never showed
    // on the board.
    if (board().destroying() || m_place.moving || m_place.added || !m_place.hasContent())
        return;
    fireOnBoard(OnDelete ? OnDelete : m_owner.OnDeleteItem);
}

void TBoardItem::RefreshEvent()
{
    fireOnBoard(OnRefresh ? OnRefresh : m_owner.OnRefreshItem);
}

void TBoardItem::PaintOn(QPainter& painter, int regionLeft, int regionTop) const
{
    if (!shown || m_place.moving || !m_place.hasContent())
        return;
    painter.drawImage(BoardSum(regionLeft, m_place.left), BoardSum(regionTop, m_place.top), m_place.bitmap->drawable());
}

void TBoardItem::UpdatePlacement(bool reportPositions)
{
    if (m_place.changed)
        Repaint();
    // Repaint runs script, which may have disposed this item.
    if (isDisposed())
        return;
    if (m_place.hasContent() && !m_place.moving) {
        // oldLeft and oldTop start at NoPosition, so the first placement with content reports
        // onPosition with NoPosition twice as the old position.
        if (m_place.left != m_place.oldLeft || m_place.top != m_place.oldTop) {
            if (reportPositions)
                fireOnBoard(onPosition ? onPosition : m_owner.onPositionItem, {m_place.oldLeft, m_place.oldTop});
            m_place.oldLeft = m_place.left;
            m_place.oldTop = m_place.top;
            m_place.added = false;
        }
    }
    // A bitmap with a null image still ends the added state here, just without a position report.
    if (m_place.added && !m_place.moving && m_place.bitmap)
        m_place.added = false;
}

} // namespace qv
