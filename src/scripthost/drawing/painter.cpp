/*
 * Draws on one target image, opening a fresh QPainter for each call so none stays open between
 * calls. Capture sets the target and resets the style. Every drawing call, and most property
 * accessors, do nothing unless a target with a non-null image has been captured. The pen colour is
 * used for text, lines, points and filled shapes; the brush colour frames unfilled rectangles and
 * fills unfilled ovals.
 */
#include "scripthost/drawing/painter.h"

#include "scripthost/drawing/colour_index.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace qv {

namespace {

constexpr std::uint32_t White = 0xFFFFFF;
constexpr std::uint32_t Black = 0x000000;
constexpr int MaxStrokeWidth = 1000;
constexpr int MaxFontSize = 1000;

QString toQ(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

TPainter::TPainter()
{
    m_font.setPointSize(10);
}

TPainter* TPainter::Capture(TBitMapImage* image, bool clear)
{
    m_target = image;
    if (image)
        image->setChanged(true);
    ResetStyle();
    if (clear)
        ClearTarget();
    return this;
}

void TPainter::ResetStyle()
{
    if (m_target)
        m_target->setTransparent(true);
    // Leaves a black brush, a white pen, the stroke style, width 1 and a 10-point font.
    m_brush = QColor::fromRgb(ColourIndexToRgb(ColourBlack, Black));
    m_pen = QColor::fromRgb(ColourIndexToRgb(ColourWhite, White));
    m_style = psStroke;
    m_strokeWidth = 1;
    m_font.setPointSize(10);
}

void TPainter::ClearTarget()
{
    if (ready())
        m_target->image().fill(Qt::white);
}

int TPainter::TextWidth(const std::string& text) const
{
    // Measured against the target image as the paint device, so the metrics follow the image's
    // resolution.
    return ready() ? QFontMetrics(m_font, &m_target->image()).horizontalAdvance(toQ(text)) : 0;
}

int TPainter::TextHeight(const std::string& text) const
{
    return ready() ? QFontMetrics(m_font, &m_target->image()).boundingRect(toQ(text)).height() : 0;
}

void TPainter::DrawText(const std::string& text, int x, int y)
{
    if (!ready() || text.empty())
        return;
    QPainter p(&m_target->image());
    p.setFont(m_font);
    p.setPen(m_pen);
    const QFontMetrics metrics(m_font, &m_target->image());
    // y is the top of the text; adding the ascent gives the baseline that QPainter expects.
    p.drawText(x, y + metrics.ascent(), toQ(text));
}

void TPainter::DrawBitmap(const TBitMapImage* image, int left, int top)
{
    if (!ready() || !image)
        return;
    QPainter p(&m_target->image());
    p.drawImage(left, top, image->drawable());
}

void TPainter::DrawStretchBitmap(const TBitMapImage* image, int left, int top, int width, int height)
{
    // The right and bottom edges are the last pixels inside, so the drawn area is
    // one pixel smaller than asked.
    if (!ready() || !image || width <= 1 || height <= 1)
        return;
    QPainter p(&m_target->image());
    p.drawImage(QRect(left, top, width - 1, height - 1), image->drawable());
}

void TPainter::drawRectangle(int left, int top, int width, int height)
{
    // Empty or negative sizes draw nothing. In filled styles the whole rectangle takes the pen
    // colour.
    if (!ready() || width <= 0 || height <= 0)
        return;
    QPainter p(&m_target->image());
    if (fills()) {
        p.fillRect(QRect(left, top, width, height), m_pen);
        return;
    }
    // A one-pixel frame inside the rectangle, in the brush colour.
    p.fillRect(QRect(left, top, width, 1), m_brush);
    p.fillRect(QRect(left, top + height - 1, width, 1), m_brush);
    p.fillRect(QRect(left, top, 1, height), m_brush);
    p.fillRect(QRect(left + width - 1, top, 1, height), m_brush);
}

void TPainter::drawOval(int left, int top, int width, int height)
{
    if (!ready() || width <= 0 || height <= 0)
        return;
    QPainter p(&m_target->image());
    QPen pen(m_pen);
    pen.setWidth(m_strokeWidth);
    p.setPen(pen);
    // Filled styles flood the inside with the pen colour up to the pen's border.
    p.setBrush(fills() ? m_pen : m_brush);
    p.drawEllipse(QRect(left, top, width, height));
}

void TPainter::drawLine(int x1, int y1, int x2, int y2)
{
    if (!ready())
        return;
    QPainter p(&m_target->image());
    QPen pen(m_pen);
    pen.setWidth(m_strokeWidth);
    p.setPen(pen);
    p.drawLine(x1, y1, x2, y2);
}

void TPainter::drawPoint(int x, int y)
{
    // Points outside the image are dropped.
    if (ready() && m_target->image().valid(x, y))
        m_target->image().setPixelColor(x, y, m_pen);
}

int TPainter::paintStrokeWidth() const
{
    return ready() ? m_strokeWidth : 0;
}

void TPainter::setPaintStrokeWidth(int width)
{
    if (ready())
        m_strokeWidth = std::clamp(width, 0, MaxStrokeWidth);
}

int TPainter::paintTextSize() const
{
    // The script's text size is twice the point size, so a 10-point font reads 20.
    return ready() ? m_font.pointSize() * 2 : 0;
}

void TPainter::setPaintTextSize(int size)
{
    // Sizes below 2 are ignored. Odd sizes lose one, so 25 sets 12 points and reads back as 24;
    // the font is capped at 1000 points.
    if (ready() && size / 2 > 0)
        m_font.setPointSize(std::min(size / 2, MaxFontSize));
}

void TPainter::setPaintStyle(TPaintStyle style)
{
    // Rejects any value past psStroke that the uint8 enum could still carry.
    if (ready() && style <= psStroke)
        m_style = style;
}

int TPainter::paintColor() const
{
    // Read against a custom value no colour can have: white must read as clWhite,
    // not as the custom index.
    return ready() ? RgbToColourIndex(0xFFFFFFFF, m_pen.rgb() & 0xFFFFFF) : ColourDefault;
}

void TPainter::setPaintColor(int colour)
{
    if (ready())
        m_pen = QColor::fromRgb(ColourIndexToRgb(colour, White));
}

void TPainter::SetBrushColor(int colour)
{
    // Unlike the other setters this works without a target, but the next Capture resets the brush
    // to black.
    m_brush = QColor::fromRgb(ColourIndexToRgb(colour, Black));
}

} // namespace qv
