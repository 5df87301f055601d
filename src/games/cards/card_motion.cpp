// How a card shows itself: painted into its board item, flown to a new place
// and turned over on the table's surface. While an animation runs the item is
// hidden (moving) and the surface draws the card.
#include "games/board/board_item.h"
#include "games/board/board_region.h"
#include "games/cards/card.h"
#include "games/cards/card_group.h"
#include "games/cards/card_table.h"
#include "scripthost/drawing/colour_index.h"
#include "scripthost/drawing/image_manager.h"
#include "scripthost/drawing/surface.h"

#include <QPainter>

namespace qv {

namespace {

// This is the length of one flight from the old rectangle to the new one.
constexpr std::uint32_t MoveMs = 500;
// A turn is two halves of this length, shrink then grow, so it lasts 300 ms in all.
constexpr std::uint32_t TurnHalfMs = 150;
// A card dealt from a deck starts its flight id × 100 ms late, so ids 0, 1 and 2 leave at 0, 100
// and 200 ms and the deal looks staggered.
constexpr std::uint32_t DealDelayPerIdMs = 100;
// Halfway through a turn the card is squeezed to this many pixels high, keeping its width.
constexpr int TurnEdgeHeight = 4;
constexpr int ColourYellow = 85;
// The selection frame is drawn inset by half this width, so the whole stroke stays inside the
// card's box.
constexpr int SelectionStroke = 4;

// Only hands are marked, and the repaint waits for the region's next refresh.
void markHandForRepaint(TCustomCards* group)
{
    if (group && group->isHand() && group->region())
        group->region()->RepaintWhenRefresh();
}

// Fits an image into a box keeping its aspect ratio; never larger than the image.
QSize fitted(QSize image, QSize box)
{
    // An image that already fits is returned as it is. Otherwise the width-bound fit is tried
    // first. For example, 200x300 into 100x100 gives 150 high by width, which is too tall, so the
    // height-bound fit gives 66x100. The 64-bit products keep large sizes from overflowing int.
    if (image.width() <= box.width() && image.height() <= box.height())
        return image;
    const std::int64_t byWidth = std::int64_t{image.height()} * box.width() / image.width();
    if (byWidth <= box.height())
        return QSize(box.width(), static_cast<int>(byWidth));
    return QSize(static_cast<int>(std::int64_t{image.width()} * box.height() / image.height()), box.height());
}

} // namespace

// CardImage gives null for a missing or zero-sized image, so callers get either nothing or an
// image with pixels.
TBitMapImage* TCard::shownImage() const
{
    return m_table.CardImage(faceUp() ? faceFile() : backFile());
}

// m_changed is cleared first, so even an early return counts as painted. The canvas is cleared
// before the image is looked up, which leaves a card without an image as an empty, see-through
// item. The image is centred in the item at its fitted size.
void TCard::PaintItem()
{
    TBoardItem* target = item();
    m_changed = false;
    if (!target || !target->place().bitmap)
        return;
    QImage& canvas = target->place().bitmap->image();
    canvas.fill(Qt::transparent);
    const TBitMapImage* image = shownImage();
    if (!image)
        return;
    const QSize size = fitted(image->image().size(), canvas.size());
    if (size.isEmpty())
        return;
    const QRect box((canvas.width() - size.width()) / 2, (canvas.height() - size.height()) / 2, size.width(),
                    size.height());
    QPainter painter(&canvas);
    painter.drawImage(box, image->drawable());
    if (m_selected) {
        painter.setPen(QPen(QColor::fromRgb(ColourIndexToRgb(ColourYellow, 0)), SelectionStroke));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(
            box.adjusted(SelectionStroke / 2, SelectionStroke / 2, -SelectionStroke / 2, -SelectionStroke / 2));
    }
}

// A turn is tried only when no flight started. After a flight, moveEnded retries the requested
// face.
void TCard::PositionChanged(const CardRect& rect)
{
    if (!TryMove(rect))
        TryTurn(m_faceRequested);
}

// A card resting in its deck, or one the deck dealt to itself, does not fly.
static bool mayAnimate(const TCard& card)
{
    // Without a back image for the group or a face name for the card, nothing animates. Inside a
    // deck, only a card arriving from another group animates.
    const TCustomCards* group = card.owner();
    if (!group || group->back.empty() || card.faceName().empty())
        return false;
    return !group->isDeck() || (card.previousOwner() && card.previousOwner() != group);
}

// The result is true only when a flight was started or retargeted. An unplaced rectangle ends the
// card's new state, and a rectangle equal to the last one does nothing.
bool TCard::TryMove(const CardRect& rect)
{
    if (!rect.placed()) {
        setNew(false);
        return false;
    }
    if (rect == m_lastRect)
        return false;
    const bool animates = m_table.surfaceSized() && mayAnimate(*this);
    if (animates && m_moving) {
        // Already flying: it lands where the item now is.
        m_lastRect = rect;
        return true;
    }
    TBitMapImage* image = animates ? shownImage() : nullptr;
    // Without an animation the card jumps. It stores the rectangle and reports the move at once,
    // unless a flight is still running, in which case moveEnded reports it.
    if (!image) {
        if (!m_moving) {
            setNew(false);
            m_lastRect = rect;
            fireMoved();
        }
        return false;
    }
    // A card never placed before flies in from one card size above and left of the origin. For
    // example, a 70x100 card bound for (200,300) starts at (-70,-100).
    const CardRect from =
        m_lastRect.placed() ? m_lastRect : CardRect{-rect.width, -rect.height, rect.width, rect.height};
    markHandForRepaint(owner());
    setMoving(true);
    const TCustomCards* previous = previousOwner();
    // Only a new card that came from another group which is a deck gets the deal delay.
    const bool dealt = previous && previous->isDeck() && previous != owner() && m_new;
    TSurfaceAnimation* animation = m_table.moveBitmap(*image, from.left, from.top, rect.left, rect.top, MoveMs,
                                                      dealt ? m_id * DealDelayPerIdMs : 0);
    animation->addStretch(from.width, from.height, rect.width, rect.height);
    QPointer<TCard> self(this);
    // The card may be disposed before the animation fires, so the handlers hold a guarded pointer
    // and do nothing once it is gone.
    animation->onStart = EventHandler([self](EventArgs&) {
        if (self)
            self->moveStarted();
    });
    animation->onDone = EventHandler([self](EventArgs&) {
        if (self)
            self->moveEnded();
    });
    m_lastRect = rect;
    return true;
}

void TCard::moveStarted()
{
    // The sound plays once, when the flight of a new card starts, because the card stops being new
    // here.
    if (!m_new || !owner())
        return;
    setNew(false);
    const TCustomCards* previous = previousOwner();
    // Taking from a deck, or moving into a hand from anything but a hand, counts as taken. Other
    // moves get the moving sound.
    const bool taken = (previous && previous->isDeck()) || (owner()->isHand() && !(previous && previous->isHand()));
    m_table.cardEnvironment().playMainSound(taken ? "card_taken.ogg" : "card_movin.ogg");
}

void TCard::moveEnded()
{
    setMoving(false);
    setNew(false);
    renewCaption();
    QPointer<TCard> self(this);
    // The moved handler may dispose this card, so nothing after it runs unless the card still
    // exists.
    fireMoved();
    if (!self)
        return;
    markHandForRepaint(owner());
    TryTurn(m_faceRequested);
}

bool TCard::TryTurn(bool faceUp)
{
    // These two checks return before the request is stored, so a turn asked for while the surface
    // is unsized or a bot plays this hand is not remembered.
    if (!m_table.surfaceSized() || (owner() && owner()->botHandInPlay))
        return false;
    // The request is stored even when it cannot run now, so moveEnded and turnEnded can perform it
    // later.
    m_faceRequested = faceUp;
    if (!mayAnimate(*this) || faceUp == m_faceShown || !m_lastRect.placed() || m_new || m_moving)
        return false;
    TBitMapImage* face = m_table.CardImage(faceFile());
    TBitMapImage* backImage = m_table.CardImage(backFile());
    if (!face || !backImage)
        return false;
    markHandForRepaint(owner());
    setMoving(true);
    const CardRect& at = m_lastRect;
    TBitMapImage* first = faceUp ? backImage : face;
    TBitMapImage* second = faceUp ? face : backImage;
    // The shown side shrinks to the edge height over the first half. The other side then grows
    // back from the same top left over the second half, starting at 150 ms.
    m_table.stretchBitmap(*first, at.left, at.top, at.width, at.height, at.width, TurnEdgeHeight, TurnHalfMs, 0);
    TSurfaceAnimation* grow = m_table.stretchBitmap(*second, at.left, at.top, at.width, TurnEdgeHeight, at.width,
                                                    at.height, TurnHalfMs, TurnHalfMs);
    // The face counts as shown from the start, so a second request for the same face during the
    // turn is ignored.
    m_faceShown = faceUp;
    QPointer<TCard> self(this);
    // Only the growing half ends the turn, because it finishes last.
    grow->onDone = EventHandler([self](EventArgs&) {
        if (self)
            self->turnEnded();
    });
    return true;
}

void TCard::turnEnded()
{
    setMoving(false);
    setNew(false);
    // Setting m_changed makes the item repaint with the new side once it is shown again.
    m_changed = true;
    renewCaption();
    if (item())
        item()->RepaintWhenRefresh();
    QPointer<TCard> self(this);
    TCustomCards* group = eventGroup();
    // The group's OnTurnedCard, when set, takes the place of the card's own OnTurned. The group is
    // the event group, so the own cards report through the own hand.
    fire(group && group->OnTurnedCard ? group->OnTurnedCard : OnTurned);
    if (!self)
        return;
    markHandForRepaint(owner());
    // A face asked for during the turn is applied now, so the last request wins.
    TryTurn(m_faceRequested);
}

} // namespace qv
