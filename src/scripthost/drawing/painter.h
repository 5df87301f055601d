// TPainter: draws on one captured image at a time: text, images, rectangles,
// ovals, lines and points, in colours of the script colour index. The
// application has one painter ("Painter" in scripts); it never owns its target.
#pragma once

#include "scripthost/drawing/image_manager.h"

#include <QColor>
#include <QFont>
#include <QPointer>

#include <cstdint>
#include <string>

namespace qv {

enum TPaintStyle : std::uint8_t {
    psDefault,
    psFill,
    psFillAndStroke,
    psStroke
};

class TPainter {
public:
    TPainter();

    // Makes `image` the target, resets the style and, with `clear`, whitens it.
    TPainter* Capture(TBitMapImage* image, bool clear = true);
    TBitMapImage* target() const { return m_target.data(); }
    void ResetStyle();
    void ClearTarget();

    int TextWidth(const std::string& text) const;
    int TextHeight(const std::string& text) const;
    void DrawText(const std::string& text, int x, int y);
    void DrawBitmap(const TBitMapImage* image, int left, int top);
    // Scaled into a rectangle one pixel narrower and lower than width and height.
    void DrawStretchBitmap(const TBitMapImage* image, int left, int top, int width, int height);
    void drawRectangle(int left, int top, int width, int height);
    void drawOval(int left, int top, int width, int height);
    void drawLine(int x1, int y1, int x2, int y2);
    void drawPoint(int x, int y);

    // The script properties; without a target they read 0, 0, the stored style
    // and clDefault, and writes are ignored.
    int paintStrokeWidth() const;
    void setPaintStrokeWidth(int width);
    int paintTextSize() const;
    void setPaintTextSize(int size);
    TPaintStyle paintStyle() const { return m_style; }
    void setPaintStyle(TPaintStyle style);
    int paintColor() const;
    void setPaintColor(int colour);
    void SetBrushColor(int colour);

private:
    bool ready() const { return m_target && !m_target->image().isNull(); }
    bool fills() const { return m_style == psFill || m_style == psFillAndStroke; }

    QPointer<TBitMapImage> m_target;
    TPaintStyle m_style = psDefault;
    QColor m_pen;
    QColor m_brush;
    int m_strokeWidth = 1;
    QFont m_font;
};

} // namespace qv
