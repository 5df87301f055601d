/*
 * Implements regions: they own their items, track focus, build announcements and drive per-frame
 * placement and painting. The focus, default and last-announced markers are indices into the item
 * list, with -1 meaning none, so removing items must shift or clear them. Script events run
 * through fireOnBoard and may free items or the region itself, so loops walk weak snapshots and
 * recheck liveness after each call. ExtractCardinalDataFromString rebuilds the list from a number
 * list, reusing items whose Data matches, and settleFocus then keeps or moves the focus and
 * informs the board.
 */
#include "games/board/board_region.h"

#include "core/funcs_text.h"
#include "engine/exec/operators.h"
#include "games/board/board.h"
#include "games/board/cardinal_list.h"
#include "scripthost/controls/control_host.h"
#include "scripthost/drawing/tick_source.h"

#include <QPainter>

#include <map>

namespace qv {

namespace {

// The items of a region as weak pointers: events may free any of them.
std::vector<QPointer<TBoardItem>> snapshot(const std::vector<std::unique_ptr<TBoardItem>>& items)
{
    std::vector<QPointer<TBoardItem>> list;
    list.reserve(items.size());
    for (const auto& item : items)
        list.emplace_back(item.get());
    return list;
}

// The number a Data value holds, for matching against a number list.
std::optional<std::uint32_t> cardinalOf(const engine::Variant& data)
{
    // Non-integer values never match a number, and neither do integers outside 0..4294967295.
    if (!data.isInt())
        return std::nullopt;
    const std::int64_t v = data.toInt();
    if (v < 0 || v > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

} // namespace

TBoardRegion::TBoardRegion(TBoard& board, std::string_view name, BoardPlace place, engine::Variant data,
                           EventHandler onPaint, ControlHost* host)
    : TScriptObject(host)
    , OnPaint(std::move(onPaint))
    , m_board(board)
    , m_name(BoardName(name))
    , m_place(std::move(place))
    , m_data(std::move(data))
{
    m_caption = board.environment().langText(m_name);
}

TBoardRegion::~TBoardRegion()
{
    // The board may be gone already: the items go without it.
    for (auto& item : m_items)
        DisposeScriptObject(std::move(item));
}

EventArgs TBoardRegion::fireOnBoard(const EventHandler& handler, EventArgs args)
{
    TBoard::Busy busy(m_board);
    return fire(handler, std::move(args));
}

int TBoardRegion::index() const
{
    return m_board.indexOf(this);
}

void TBoardRegion::setData(const engine::Variant& data)
{
    // A change needs both an equal value and the same type name to be skipped. Replacing 1 by "1"
    // is therefore stored as a change.
    if (engine::equalValues(m_data, data) && m_data.typeName() == data.typeName())
        return;
    m_data = data;
    if (m_board.repaintOnData())
        m_place.changed = true;
}

TBoardItem* TBoardRegion::add(std::string_view name, int left, int top, int width, int height, engine::Variant data,
                              EventHandler onPaint)
{
    BoardPlace place;
    place.setBounds(left, top, width, height, host() ? host()->ticks().nowMs() : 0);
    // An add with zero size makes setBounds see no change, so changed is set here to force the
    // first paint.
    place.changed = true;
    m_items.push_back(
        std::make_unique<TBoardItem>(*this, name, std::move(place), std::move(data), std::move(onPaint), host()));
    return m_items.back().get();
}

TBoardItem* TBoardRegion::item(int index) const
{
    return index >= 0 && index < count() ? m_items[static_cast<std::size_t>(index)].get() : nullptr;
}

TBoardItem* TBoardRegion::itemNamed(std::string_view name) const
{
    const std::string wanted = BoardName(name);
    for (const auto& item : m_items)
        if (item->name() == wanted)
            return item.get();
    return nullptr;
}

int TBoardRegion::indexOf(const TBoardItem* item) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return static_cast<int>(i);
    return -1;
}

bool TBoardRegion::itemExists(const TScriptObject* object) const
{
    const auto* item = qobject_cast<const TBoardItem*>(object);
    return item && indexOf(item) >= 0;
}

void TBoardRegion::freeItem(std::unique_ptr<TBoardItem> item)
{
    // The board drops its record of a pressed item before that item is freed.
    m_board.forgetPressed(item.get());
    m_board.dispose(std::move(item));
}

void TBoardRegion::Delete(int index)
{
    if (index < 0 || index >= count())
        throw TScriptError("Index out of bounds: " + std::to_string(index));
    // The item leaves the list before its OnDelete runs, so the handler already sees the region
    // without it.
    std::unique_ptr<TBoardItem> item = std::move(m_items[static_cast<std::size_t>(index)]);
    m_items.erase(m_items.begin() + index);
    // The indices after it move down with it.
    for (int* at : {&m_focused, &m_default, &m_lastAnnounced}) {
        // For example, deleting index 2 turns a focus at 4 into 3 and a focus at 2 into -1.
        if (*at == index)
            *at = -1;
        else if (*at > index)
            --*at;
    }
    {
        EventScope scope(*item);
        item->NotifyDelete();
    }
    freeItem(std::move(item));
    m_board.focusMoved();
}

void TBoardRegion::Clear()
{
    // The last-announced index is left as it is here. m_dataText is cleared further down, so the
    // same list given again rebuilds the items.
    m_focused = -1;
    m_default = -1;
    while (!m_items.empty()) {
        std::unique_ptr<TBoardItem> item = std::move(m_items.back());
        m_items.pop_back();
        freeItem(std::move(item));
    }
    m_dataText.clear();
}

int TBoardRegion::IndexOfData(const engine::Variant& data) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const TBoardItem& item = *m_items[i];
        // Kept items never match a Data search.
        if (item.kept)
            continue;
        try {
            if (engine::equalValues(item.data(), data))
                return static_cast<int>(i);
        } catch (const std::exception&) {
            // Values that cannot be compared are not equal.
        }
    }
    return -1;
}

bool TBoardRegion::ExtractCardinalDataFromString(const std::string& text, const std::string& delim,
                                                 const std::function<void()>& inStep)
{
    // The focused item is held weakly, and its index saved, so settleFocus can tell whether it
    // survived the rebuild.
    const QPointer<TBoardItem> rememberedItem(focused());
    const int rememberedIndex = m_focused;
    QPointer<TBoardRegion> alive(this);
    // Text equal to the last list returns early after inStep, with no focus settling or caption
    // update.
    if (IsBlankList(text)) {
        Clear();
    } else if (text == m_dataText) {
        // Nothing changes.
        if (inStep)
            inStep();
        return true;
    } else {
        m_dataText = text;
        keepItemsOf(ParseCardinalList(text, delim));
    }
    if (inStep)
        inStep();
    // inStep runs script, which may have freed this region.
    if (alive && !isDisposed())
        settleFocus(rememberedItem, rememberedIndex);
    return true;
}

void TBoardRegion::keepItemsOf(const std::vector<std::uint32_t>& numbers)
{
    // Each number takes the first item not yet taken that carries it, in list
    // order; the rest are new. Moving taken items forward keeps the order of
    // the untaken ones, so a queue per number finds the same item.
    std::map<std::uint32_t, std::vector<std::size_t>> holders;
    for (std::size_t i = m_items.size(); i-- > 0;)
        if (auto v = cardinalOf(m_items[i]->data()))
            holders[*v].push_back(i);
    std::vector<std::unique_ptr<TBoardItem>> ordered;
    const std::int64_t now = host() ? host()->ticks().nowMs() : 0;
    for (std::uint32_t v : numbers) {
        auto& queue = holders[v];
        if (queue.empty()) {
            BoardPlace place;
            // New items have zero size, so they have no bitmap and stay in the added state. They
            // cannot be focused or painted until the script sizes them.
            place.setBounds(0, 0, 0, 0, now);
            auto made =
                std::make_unique<TBoardItem>(*this, std::to_string(v), std::move(place),
                                             engine::Variant(static_cast<std::int64_t>(v)), EventHandler{}, host());
            ordered.push_back(std::move(made));
        } else {
            ordered.push_back(std::move(m_items[queue.back()]));
            queue.pop_back();
            // A reused item is shown again even if the script had hidden it.
            ordered.back()->shown = true;
        }
    }
    std::vector<std::unique_ptr<TBoardItem>> dropped;
    // Taken slots are now null; the remaining items are the ones no number took.
    for (auto& item : m_items)
        if (item)
            dropped.push_back(std::move(item));
    m_items = std::move(ordered);
    // The old focus index no longer fits the new order; settleFocus sets it again.
    m_focused = -1;
    for (auto& item : dropped) {
        {
            EventScope scope(*item);
            // Dropped items are notified only after m_items holds the new list.
            item->NotifyDelete();
        }
        freeItem(std::move(item));
    }
}

void TBoardRegion::settleFocus(const TBoardItem* rememberedItem, int rememberedIndex)
{
    if (const int kept = indexOf(rememberedItem); kept >= 0) {
        m_focused = kept;
        // The surviving item keeps the focus silently.
        m_lastAnnounced = kept;
    } else if (rememberedIndex >= 0) {
        // The focused item left: the one now at its place, else the last,
        // takes the focus. Where the player is, that is a move they hear, so
        // Enter never clicks an item they did not hear.
        const int at = std::min(rememberedIndex, count() - 1);
        if (!isFocused()) {
            m_focused = at;
            m_lastAnnounced = at;
        } else if (at >= 0) {
            // Clearing both indices stops SetFocused from returning early, and makes it announce
            // without the position.
            m_focused = -1;
            m_lastAnnounced = -1;
            SetFocused(item(at));
        } else {
            // Nothing left: the region itself has the focus, and says so.
            m_board.SetFocused(nullptr);
            m_board.SetFocused(this);
        }
        if (isFocused())
            m_board.focusMoved();
    }
    // What screen readers read of the region (its number of items) is current.
    if (isFocused())
        m_board.CaptionChanged(*this, nullptr);
}

TBoardItem* TBoardRegion::ItemAt(int x, int y) const
{
    // A hidden region hits no item.
    if (!visible)
        return nullptr;
    // PaintOn draws the items in list order, so the last item is the topmost and is searched
    // first.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        const TBoardItem& item = **it;
        if (item.visible() && !item.place().moving && !item.place().added && item.place().rect().contains(x, y))
            return it->get();
    }
    return nullptr;
}

void TBoardRegion::SetFocused(TBoardItem* target)
{
    if (target) {
        const int at = indexOf(target);
        // Refocusing the current item does nothing, not even the context menu update.
        if (at < 0 || !target->shown || at == m_focused)
            return;
        m_focused = at;
        // An announcement interrupts speech only while the mouse is pressed, and only when the
        // board's focused region is the pointer's region or this region has no caption.
        const bool interrupt =
            m_board.mousePressed() && (m_board.focusedIndex() == m_board.pointerRegionIndex() || m_caption.empty());
        // The position is added only when this same item was the last one announced.
        AnnounceItem(*target, interrupt, m_lastAnnounced == m_focused);
        m_lastAnnounced = m_focused;
    } else {
        if (m_focused >= 0)
            m_board.forgetLastPressed();
        m_focused = -1;
        m_board.focusMoved();
    }
    m_board.ContextMenuPopup();
}

void TBoardRegion::setDefault(TBoardItem* target)
{
    // A hidden item or one from another region leaves the default unchanged.
    if (!target)
        m_default = -1;
    else if (target->shown && indexOf(target) >= 0)
        m_default = indexOf(target);
}

std::pair<int, int> TBoardRegion::positionOf(const TBoardItem* target) const
{
    int before = 0, total = 0;
    bool seen = false;
    for (const auto& item : m_items) {
        if (item.get() == target)
            seen = true;
        // OnCanFocus is not asked here. Non-focusable items count toward neither number, and the
        // target counts only in the total.
        if (!item->focusable(false))
            continue;
        ++total;
        if (!seen)
            ++before;
    }
    return {before + 1, total};
}

std::optional<std::string> TBoardRegion::DescribeItem(TBoardItem& target, bool addPosition)
{
    QPointer<TBoardItem> alive(&target);
    // The trimmed caption goes to the handler as its first argument. A string result replaces it,
    // and any other result keeps it.
    std::string s = Trim(target.caption());
    const EventHandler& event = target.onFocus ? target.onFocus : onFocusItem;
    if (event) {
        EventArgs args = target.fireOnBoard(event, {s});
        if (!args.empty() && std::holds_alternative<std::string>(args[0]))
            s = std::get<std::string>(args[0]);
    }
    // No text comes back when the handler freed the item or took it out of this region.
    if (!alive || indexOf(alive) < 0)
        return std::nullopt;
    // The position uses the language text "_app_out_of" filled with k and n. An empty description
    // gets no position.
    if (!noSpeakPosition && addPosition && !s.empty()) {
        const auto [k, n] = positionOf(&target);
        s += " " + FormatNumbers(m_board.environment().langText("_app_out_of"), {k, n});
    }
    return s;
}

std::optional<std::string> TBoardRegion::DescribeCaption()
{
    std::string s = m_caption;
    if (onFocus) {
        EventArgs args = fireOnBoard(onFocus, {s});
        if (!args.empty() && std::holds_alternative<std::string>(args[0]))
            s = std::get<std::string>(args[0]);
    }
    if (isDisposed())
        return std::nullopt;
    if (m_captionDetail) {
        // A caption that tells it already (a hand showing its count) keeps as it is.
        const std::string detail = m_captionDetail();
        // For example, the caption "Hand" with detail "5 cards" becomes "Hand, 5 cards"; an empty
        // caption becomes just "5 cards".
        if (!detail.empty() && s.find(detail) == std::string::npos)
            s += (s.empty() ? "" : ", ") + detail;
    }
    return s;
}

void TBoardRegion::AnnounceItem(TBoardItem& target, bool interrupt, bool addPosition)
{
    // The flag records the request even when noSpeakPosition or an empty text keeps the position
    // out of the spoken text.
    m_positionAnnounced = addPosition;
    if (std::optional<std::string> s = DescribeItem(target, addPosition))
        m_board.Announce(*this, &target, *s, interrupt);
}

void TBoardRegion::AnnounceCaption(bool interrupt)
{
    if (std::optional<std::string> s = DescribeCaption())
        m_board.Announce(*this, nullptr, *s, interrupt);
}

void TBoardRegion::setCaption(std::string text)
{
    if (text == m_caption)
        return;
    m_caption = std::move(text);
    if (isFocused())
        m_board.CaptionChanged(*this, nullptr);
}

void TBoardRegion::setFocus()
{
    m_board.SetFocused(this);
}

bool TBoardRegion::isFocused() const
{
    return m_board.focused() == this;
}

void TBoardRegion::SetBounds(int left, int top, int width, int height)
{
    m_place.setBounds(left, top, width, height, host() ? host()->ticks().nowMs() : 0);
}

void TBoardRegion::Repaint()
{
    if (!m_place.bitmap)
        return;
    m_place.changed = false;
    fireOnBoard(OnPaint);
}

void TBoardRegion::RefreshEvents(bool duringAnimation)
{
    // A refresh is skipped during an animation unless the animation itself asks for it.
    if (m_board.destroying() || (m_board.animating() && !duringAnimation))
        return;
    QPointer<TBoardRegion> alive(this);
    fireOnBoard(OnRefresh);
    for (const auto& item : snapshot(m_items)) {
        if (!alive || isDisposed() || m_board.destroying())
            return;
        if (item && !item->isDisposed())
            item->RefreshEvent();
    }
}

void TBoardRegion::UpdatePlacement(bool reportPositions)
{
    QPointer<TBoardRegion> alive(this);
    if (m_place.changed)
        Repaint();
    if (!alive || isDisposed())
        return;
    // Same position rule as for items: reports need content and no motion, and the first report
    // carries NoPosition.
    if (m_place.hasContent() && !m_place.moving) {
        if (m_place.left != m_place.oldLeft || m_place.top != m_place.oldTop) {
            if (reportPositions)
                fireOnBoard(onPosition, {m_place.oldLeft, m_place.oldTop});
            m_place.oldLeft = m_place.left;
            m_place.oldTop = m_place.top;
            m_place.added = false;
        }
    } else if (m_place.added && !m_place.moving && m_place.bitmap) {
        m_place.added = false;
    }
    // Items are updated after their region, each from a weak snapshot, because any event may free
    // them.
    for (const auto& item : snapshot(m_items)) {
        if (!alive || isDisposed())
            return;
        if (item && !item->isDisposed())
            item->UpdatePlacement(reportPositions);
    }
}

void TBoardRegion::PaintOn(QPainter& painter) const
{
    // When the region is hidden, moving or empty, its items are not painted either.
    if (!visible || m_place.moving || !m_place.hasContent())
        return;
    painter.drawImage(m_place.left, m_place.top, m_place.bitmap->drawable());
    // Items are drawn over the region in list order, so later items cover earlier ones.
    for (const auto& item : m_items)
        item->PaintOn(painter, m_place.left, m_place.top);
}

} // namespace qv
