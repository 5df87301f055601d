// TSurface: the script control that draws. It keeps a drawing bitmap, a back
// buffer that its panel shows, mouse and key hooks for subclasses (the board,
// the card table), and a queue of bitmap animations (moves and size changes)
// played at 20 ms steps by a main-thread tick while the event loop keeps running.
#pragma once

#include "scripthost/controls/crosscontrols.h"
#include "scripthost/drawing/image_manager.h"

#include <QImage>
#include <QRect>

#include <memory>
#include <vector>

namespace qv {

class TSurfaceAnimation : public TScriptObject {
    Q_OBJECT
public:
    enum Flag : int { Move = 1, Stretch = 2 };

    // Keeps its own copy of the source, so the script may change or free it.
    TSurfaceAnimation(const TBitMapImage &source, ControlHost *host);
    ControlKind kind() const override { return ControlKind::SurfaceAnimation; }

    void addMove(int left1, int top1, int left2, int top2);
    void addStretch(int width1, int height1, int width2, int height2);
    void ShiftStart(double seconds);

    const QImage &bitmap() const { return m_bitmap; }
    int flags = 0;
    int left1 = 0, top1 = 0, left2 = 0, top2 = 0;
    int width1 = 0, height1 = 0, width2 = 0, height2 = 0;
    std::uint32_t duration = 500;
    std::uint32_t start = 0;
    bool done = false;
    bool started = false;
    // The script's own value; objects are kept as weak handles.
    engine::Variant data{0};
    EventHandler onStart, onDone;

private:
    QImage m_bitmap;
};

// Where an animation is drawn at t milliseconds after its player started.
struct AnimationFrame {
    enum class State { Pending, Running, Done } state = State::Pending;
    QRect target;  // running only: the rectangle the bitmap is drawn into
};
AnimationFrame FrameAt(const TSurfaceAnimation &animation, std::uint32_t t);

// Pulls the k-th smallest distinct start time down to k * gap.
void StaggerStarts(const std::vector<TSurfaceAnimation *> &animations, std::uint32_t gap);

class TSurface : public TControl {
    Q_OBJECT
public:
    static constexpr int FrameMs = 20;

    TSurface(ControlOwner owner, std::string_view name, const ControlLayout &layout, ControlHost *host);
    ~TSurface() override;
    ControlKind kind() const override { return ControlKind::Surface; }

    TControl *Init() override;
    TBitMapImage *bitmap() const { return m_bitmap.get(); }
    const QImage &backBuffer() const { return m_backBuffer; }
    bool animating() const { return m_animating; }
    void setStaggerGap(std::uint32_t ms) { m_staggerGap = ms; }
    int width() const;
    void setWidth(int width);
    int height() const;
    void setHeight(int height);

    TSurfaceAnimation *moveBitmap(const TBitMapImage &bitmap, int left1, int top1, int left2, int top2,
                                  std::uint32_t duration = 500, std::uint32_t start = 0,
                                  std::string_view onDone = {}, engine::Variant data = engine::Variant(0));
    TSurfaceAnimation *stretchBitmap(const TBitMapImage &bitmap, int left, int top, int width1, int height1,
                                     int width2, int height2, std::uint32_t duration = 500,
                                     std::uint32_t start = 0, std::string_view onDone = {},
                                     engine::Variant data = engine::Variant(0));
    int queued() const { return static_cast<int>(m_queue.size()); }

    virtual void Refresh();
    void Repaint();
    void RepaintWhenRefresh() { m_changed = true; }
    void Invalidate();

    // Hooks for subclasses; true lets the panel's own handling run. Key down and
    // up get script key codes (scripthost/key_codes.h), key press the character.
    virtual void Resized(int oldWidth, int oldHeight, int width, int height);
    virtual bool DoMouseMove(int x, int y);
    virtual bool DoMouseDown(int x, int y);
    virtual bool DoMouseUp(int x, int y);
    virtual bool DoKeyPress(int key);
    virtual bool DoKeyUp(int key);
    virtual bool DoKeyDown(int key);
    // Fills the back buffer from the bitmap; false when there is nothing to show.
    virtual bool DoPaint();

    EventHandler OnMouseMove, OnMouseDown, OnMouseUp, onResize, onPaint, OnRefresh;

protected:
    bool nativeEvent(QEvent *event) override;
    // For subclasses that refresh in steps of their own: repaint when marked
    // changed, start what is queued, paint over the back buffer.
    void RepaintIfChanged()
    {
        if (m_changed)
            Repaint();
    }
    void StartQueuedAnimations() { StartAnimations(); }
    QImage &backBufferForPainting() { return m_backBuffer; }
    // Runs on a frame in which an animation started or finished, before the
    // surface paints its new base picture; the bare surface has nothing to do.
    virtual void RefreshFrame() {}

private:
    void PanelResize();
    void StartAnimations();
    void frame();
    // The base picture with the animations running at t drawn over it.
    QImage renderFrame(std::uint32_t t) const;
    void finishPlaying();
    // Stops the tick and ends every playing animation; false when a handler freed the surface.
    bool completePlaying();
    // Fires onStart (when not yet started) and onDone for each, then frees them.
    void flush(std::vector<std::unique_ptr<TSurfaceAnimation>> list);
    TSurfaceAnimation *enqueue(std::unique_ptr<TSurfaceAnimation> animation, std::string_view onDone);

    std::unique_ptr<TBitMapImage> m_bitmap;
    QImage m_backBuffer;
    QImage m_base;
    std::vector<std::unique_ptr<TSurfaceAnimation>> m_queue;
    std::vector<std::unique_ptr<TSurfaceAnimation>> m_playing;
    std::int64_t m_startMs = 0;
    std::uint32_t m_staggerGap = 0;
    int m_tickId = 0;
    int m_lastWidth = 0, m_lastHeight = 0;
    bool m_resized = false;
    bool m_changed = false;
    bool m_animating = false;
    bool m_destroying = false;
};

} // namespace qv
