/*
 * A drawing-surface control whose panel shows a back buffer built from the surface's bitmap, with
 * a queue of timed bitmap animations played over it. DoPaint copies the bitmap onto a white back
 * buffer. StartAnimations moves queued animations into the playing list, snapshots the back buffer
 * as m_base, and starts a tick that calls frame, which composes each running animation over that
 * snapshot through FrameAt and renderFrame. Script handlers run through fire, and every step after
 * one re-checks isDisposed because a handler may dispose the surface. Resized must run before
 * Refresh does anything, since it creates the bitmap and the back buffer.
 */
#include "scripthost/drawing/surface.h"

#include "scripthost/controls/control_host.h"
#include "scripthost/controls/key_codes.h"
#include "scripthost/drawing/tick_source.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qv {

namespace {

// Scripts may give any 32-bit positions and sizes: the arithmetic runs wide and
// lands far outside any surface but well inside what a rectangle can hold.
int clampToInt(double value)
{
    constexpr double limit = 1 << 28;
    return static_cast<int>(std::clamp(value, -limit, limit));
}

// a + (b - a) * part / whole, rounded to the nearest integer, ties to even.
int interpolate(int a, int b, std::uint32_t part, std::uint32_t whole)
{
    // From 0 to 10 at part 1 of 4 gives 2.5, which rounds to 2 under the default rounding mode.
    // FrameAt calls this only with part below whole, so whole is never 0.
    return clampToInt(double(a) + std::nearbyint((double(b) - double(a)) * double(part) / double(whole)));
}

// The panel a surface draws on: it shows the surface's back buffer.
class SurfacePanel final : public QWidget {
public:
    explicit SurfacePanel(TSurface *surface) : m_surface(surface)
    {
        setFocusPolicy(Qt::StrongFocus);
        // WA_OpaquePaintEvent tells Qt the panel paints its own background, so Qt does not erase
        // it before paintEvent.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Called from the surface's destructor so that a later paint event does nothing.
    void forget() { m_surface = nullptr; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_surface)
            return;
        // While animating, the back buffer already holds the current frame. Otherwise DoPaint
        // rebuilds it first, and nothing is drawn if it cannot.
        if (m_surface->animating() || m_surface->DoPaint()) {
            QPainter p(this);
            p.drawImage(0, 0, m_surface->backBuffer());
        }
    }

private:
    TSurface *m_surface;
};

} // namespace

TSurfaceAnimation::TSurfaceAnimation(const TBitMapImage &source, ControlHost *host)
    : TScriptObject(host), m_bitmap(source.drawable().copy())
{
}

void TSurfaceAnimation::addMove(int l1, int t1, int l2, int t2)
{
    // Flags accumulate, so one animation can both move and stretch.
    flags |= Move;
    left1 = l1;
    top1 = t1;
    left2 = l2;
    top2 = t2;
}

void TSurfaceAnimation::addStretch(int w1, int h1, int w2, int h2)
{
    flags |= Stretch;
    width1 = w1;
    height1 = h1;
    width2 = w2;
    height2 = h2;
}

void TSurfaceAnimation::ShiftStart(double seconds)
{
    // Seconds become milliseconds rounded to the nearest, clamped to the uint32 range, so a shift
    // below zero stops at 0.
    const double shifted = double(start) + std::round(seconds * 1000.0);
    start = static_cast<std::uint32_t>(std::clamp(shifted, 0.0, double(std::numeric_limits<std::uint32_t>::max())));
}

AnimationFrame FrameAt(const TSurfaceAnimation &a, std::uint32_t t)
{
    AnimationFrame f;
    if (t < a.start)
        return f;
    const std::uint32_t part = t - a.start;
    // Reaching the duration ends the animation. A duration of 0 is Done as soon as it starts, so
    // interpolate never divides by 0.
    if (part >= a.duration) {
        f.state = AnimationFrame::State::Done;
        return f;
    }
    f.state = AnimationFrame::State::Running;
    int x = a.left1, y = a.top1;
    if (a.flags & TSurfaceAnimation::Move) {
        x = interpolate(a.left1, a.left2, part, a.duration);
        y = interpolate(a.top1, a.top2, part, a.duration);
    }
    if (a.flags & TSurfaceAnimation::Stretch) {
        const int w = interpolate(a.width1, a.width2, part, a.duration);
        const int h = interpolate(a.height1, a.height2, part, a.duration);
        // Halves truncated toward zero, as integer division does.
        const auto centred = [](int at, int whole, int part) {
            return clampToInt(double(at) + std::trunc((double(whole) - double(part)) / 2.0));
        };
        f.target = QRect(centred(x, a.width1, w), centred(y, a.height1, h), w, h);
    } else {
        // Without stretch, the bitmap is drawn at its own size.
        f.target = QRect(QPoint(clampToInt(x), clampToInt(y)), a.bitmap().size());
    }
    return f;
}

// Packs start times toward multiples of gap. Step k*gap takes the earliest start at or after it,
// and every animation sharing that start moves down to the step together, so {0, 0, 500} with gap
// 100 becomes {0, 0, 100}. The step runs in 64 bits so it can pass every 32-bit start, which ends
// the loop.
void StaggerStarts(const std::vector<TSurfaceAnimation *> &animations, std::uint32_t gap)
{
    // A gap of 0 would never advance the step.
    if (gap == 0)
        return;
    for (std::uint64_t k = 0;; ++k) {
        const std::uint64_t step = k * gap;
        std::uint64_t smallest = std::numeric_limits<std::uint64_t>::max();
        for (const auto *a : animations)
            if (a->start >= step)
                smallest = std::min<std::uint64_t>(smallest, a->start);
        if (smallest == std::numeric_limits<std::uint64_t>::max())
            return;
        if (smallest > step)
            for (auto *a : animations)
                if (a->start == smallest)
                    a->start = static_cast<std::uint32_t>(step);
    }
}

TSurface::TSurface(ControlOwner owner, std::string_view name, const ControlLayout &layout, ControlHost *host)
    : TControl(owner, new SurfacePanel(this), {}, layout, host)
{
    (void)name;  // a surface panel shows no caption
    markKind();
}

TSurface::~TSurface()
{
    // Set first so that frame, flush, paint and event handling reached during teardown skip their
    // work.
    m_destroying = true;
    if (m_tickId != 0 && host())
        host()->ticks().stop(m_tickId);
    m_tickId = 0;
    // Balances the setBusy(true) in StartAnimations.
    if (m_animating && host())
        host()->setBusy(false);
    m_animating = false;
    // Both lists are moved out before disposal, so the members are already empty, and no start or
    // end handler fires.
    auto playing = std::move(m_playing);
    for (auto &a : playing)
        DisposeScriptObject(std::move(a));
    auto queue = std::move(m_queue);
    for (auto &a : queue)
        DisposeScriptObject(std::move(a));
    if (auto *panel = dynamic_cast<SurfacePanel *>(native()))
        panel->forget();
}

TControl *TSurface::Init()
{
    TControl::Init();
    UpdateLayout();
    return this;
}

int TSurface::width() const
{
    return native() ? native()->width() : 0;
}

void TSurface::setWidth(int width)
{
    if (native())
        native()->resize(std::clamp(width, 0, MaxImageSide), native()->height());
}

int TSurface::height() const
{
    return native() ? native()->height() : 0;
}

void TSurface::setHeight(int height)
{
    if (native())
        native()->resize(native()->width(), std::clamp(height, 0, MaxImageSide));
}

TSurfaceAnimation *TSurface::enqueue(std::unique_ptr<TSurfaceAnimation> animation, std::string_view onDone)
{
    // The end handler is looked up by name once, when the animation is queued.
    if (!IsNoProcedure(onDone) && host())
        animation->onDone = host()->findScriptEvent(onDone);
    m_queue.push_back(std::move(animation));
    return m_queue.back().get();
}

TSurfaceAnimation *TSurface::moveBitmap(const TBitMapImage &bitmap, int left1, int top1, int left2, int top2,
                                        std::uint32_t duration, std::uint32_t start, std::string_view onDone,
                                        engine::Variant data)
{
    auto a = std::make_unique<TSurfaceAnimation>(bitmap, host());
    a->addMove(left1, top1, left2, top2);
    a->duration = duration;
    a->start = start;
    a->data = std::move(data);
    return enqueue(std::move(a), onDone);
}

TSurfaceAnimation *TSurface::stretchBitmap(const TBitMapImage &bitmap, int left, int top, int width1, int height1,
                                           int width2, int height2, std::uint32_t duration, std::uint32_t start,
                                           std::string_view onDone, engine::Variant data)
{
    auto a = std::make_unique<TSurfaceAnimation>(bitmap, host());
    // Stretch does not set the move flag, so left and top here are the box whose centre the
    // stretch keeps.
    a->left1 = left;
    a->top1 = top;
    a->addStretch(width1, height1, width2, height2);
    a->duration = duration;
    a->start = start;
    a->data = std::move(data);
    return enqueue(std::move(a), onDone);
}

void TSurface::Refresh()
{
    // Does nothing before the first Resized, while animating, or before the host is initialized.
    if (m_destroying || m_animating || !m_resized || !host() || !host()->initialized())
        return;
    // repaint paints synchronously, so the back buffer is rebuilt before StartAnimations snapshots
    // it as m_base.
    if (native())
        native()->repaint();
    StartAnimations();
}

void TSurface::Repaint()
{
    if (!m_bitmap)
        return;
    // Clears the changed mark and lets the script's onPaint handler draw; nothing happens before
    // Resized has created the bitmap.
    m_changed = false;
    fire(onPaint);
}

void TSurface::Invalidate()
{
    if (!m_destroying && !m_animating && native())
        native()->update();
}

void TSurface::StartAnimations()
{
    // A non-zero m_tickId means a timer is already running.
    if (!host() || host()->paused() || m_tickId != 0 || m_destroying || m_animating || m_queue.empty())
        return;
    if (!host()->isActive()) {
        // A hidden surface completes its animations at once, drawing nothing. One
        // pass over what is queued now: an end handler that queues another
        // animation leaves it for the next refresh instead of looping here.
        flush(std::move(m_queue));
        return;
    }
    // Busy stays set until completePlaying or the destructor clears it.
    m_animating = true;
    host()->setBusy(true);
    std::vector<TSurfaceAnimation *> raw;
    for (auto &a : m_queue)
        raw.push_back(a.get());
    StaggerStarts(raw, m_staggerGap);
    m_playing = std::move(m_queue);
    // A moved-from vector is valid but not guaranteed empty, so it is cleared explicitly.
    m_queue.clear();
    m_base = m_backBuffer.copy();
    m_startMs = host()->ticks().nowMs();
    m_tickId = host()->ticks().start(FrameMs, [this] { frame(); });
    // The first frame is rendered immediately instead of one tick later.
    frame();
}

QImage TSurface::renderFrame(std::uint32_t t) const
{
    // Each frame starts from the snapshot, so moving bitmaps leave no trail; later entries in
    // m_playing are drawn over earlier ones.
    QImage image = m_base.copy();
    QPainter p(&image);
    for (const auto &a : m_playing) {
        const AnimationFrame f = FrameAt(*a, t);
        if (f.state == AnimationFrame::State::Running)
            p.drawImage(f.target, a->bitmap());
    }
    return image;
}

void TSurface::frame()
{
    if (!m_animating || m_destroying)
        return;
    // Time since the start, clamped to 0..uint32 max, so a clock that steps backwards reads 0.
    const std::int64_t elapsed = std::max<std::int64_t>(0, host()->ticks().nowMs() - m_startMs);
    const auto t = static_cast<std::uint32_t>(std::min<std::int64_t>(elapsed, std::numeric_limits<std::uint32_t>::max()));
    bool active = false;
    // Animations that have not reached their start still count as active, so playing continues
    // while they wait.
    for (auto &a : m_playing) {
        if (FrameAt(*a, t).state == AnimationFrame::State::Done)
            a->done = true;
        else
            active = true;
    }
    if (!active) {
        finishPlaying();
        return;
    }
    // On the main thread, as each frame is handed over: fire what started or finished.
    bool anyChange = false;
    std::vector<std::unique_ptr<TSurfaceAnimation>> finished;
    for (auto it = m_playing.begin(); it != m_playing.end();) {
        if ((*it)->done) {
            finished.push_back(std::move(*it));
            it = m_playing.erase(it);
            anyChange = true;
            continue;
        }
        if (!(*it)->started && t >= (*it)->start) {
            (*it)->started = true;
            anyChange = true;
            EventScope scope(*this);
            (*it)->fire((*it)->onStart);
            // The start handler may have disposed the surface; nothing of it may be touched
            // afterwards.
            if (isDisposed())
                return;
        }
        ++it;
    }
    // End handlers run only after the loop over m_playing has finished.
    flush(std::move(finished));
    if (isDisposed())
        return;
    if (anyChange) {
        // The script's start and end handlers change what lies under the
        // animations (a piece lands, another lifts off): the subclass brings
        // its picture up to date, and this frame already shows it.
        RefreshFrame();
        if (isDisposed() || m_destroying)
            return;
        // The freshly painted picture becomes the base for this frame and the ones after it.
        if (DoPaint())
            m_base = m_backBuffer.copy();
    }
    m_backBuffer = renderFrame(t);
    if (native())
        native()->update();
    // Animations queued by handlers during this frame join the playing list. Their starts are
    // packed first and then shifted by the elapsed time, because frame times count from m_startMs:
    // start 0 queued at 1500 ms becomes 1500 and begins now.
    StaggerStarts([&] {
        std::vector<TSurfaceAnimation *> raw;
        for (auto &a : m_queue)
            raw.push_back(a.get());
        return raw;
    }(), m_staggerGap);
    for (auto &a : m_queue) {
        a->ShiftStart(double(elapsed) / 1000.0);
        m_playing.push_back(std::move(a));
    }
    m_queue.clear();
    if (m_playing.empty())
        finishPlaying();
}

void TSurface::finishPlaying()
{
    // Refresh runs only if the surface survived the end handlers; it repaints and starts anything
    // queued in the meantime.
    if (completePlaying())
        Refresh();
}

bool TSurface::completePlaying()
{
    if (m_tickId != 0)
        host()->ticks().stop(m_tickId);
    m_tickId = 0;
    // Every playing animation completes with its handlers, whether it had started or not.
    flush(std::move(m_playing));
    m_playing.clear();
    // False tells the caller the surface was disposed and must not be touched.
    if (isDisposed())
        return false;
    m_animating = false;
    host()->setBusy(false);
    return true;
}

void TSurface::flush(std::vector<std::unique_ptr<TSurfaceAnimation>> list)
{
    for (auto &a : list) {
        // Handlers are skipped once the surface is being destroyed or has been disposed, but every
        // animation is still disposed. An animation that never started gets its start handler
        // before its end handler.
        if (!m_destroying && !isDisposed()) {
            EventScope scope(*this);
            if (!a->started) {
                a->started = true;
                a->fire(a->onStart);
            }
            a->fire(a->onDone);
        }
        DisposeScriptObject(std::move(a));
    }
}

void TSurface::PanelResize()
{
    if (!native())
        return;
    const int w = native()->width(), h = native()->height();
    // Only real size changes reach Resized, which also receives the previous size.
    if (w == m_lastWidth && h == m_lastHeight)
        return;
    const int oldW = m_lastWidth, oldH = m_lastHeight;
    m_lastWidth = w;
    m_lastHeight = h;
    Resized(oldW, oldH, w, h);
}

void TSurface::Resized(int oldWidth, int oldHeight, int width, int height)
{
    m_resized = true;
    // When the previous size was 0 by 0, running animations are left playing.
    if (m_animating && (oldWidth != 0 || oldHeight != 0)) {
        // A new size invalidates every frame: the animations complete undrawn.
        if (!completePlaying())
            return;
    }
    m_changed = true;
    if (!m_bitmap)
        m_bitmap = TBitMapImage::CreateBlank(width, height, host() ? host()->ticks().nowMs() : 0);
    m_bitmap->SetSize(width, height);
    // At least 1 by 1, so the back buffer is never a null image, and at most MaxImageSide on each
    // side.
    m_backBuffer = QImage(std::clamp(width, 1, MaxImageSide), std::clamp(height, 1, MaxImageSide),
                          QImage::Format_ARGB32_Premultiplied);
    m_backBuffer.fill(Qt::white);
    fire(onResize, {std::int32_t{width}, std::int32_t{height}});
    if (isDisposed())
        return;
    Refresh();
    // Anything Refresh did not start, for instance while the host is paused, completes now with
    // its handlers.
    flush(std::move(m_queue));
    m_queue.clear();
}

// Each of these accepts every input, so nativeEvent passes it on to the script handlers.
bool TSurface::DoMouseMove(int, int) { return true; }
bool TSurface::DoMouseDown(int, int) { return true; }
bool TSurface::DoMouseUp(int, int) { return true; }
bool TSurface::DoKeyPress(int) { return true; }
bool TSurface::DoKeyUp(int) { return true; }
bool TSurface::DoKeyDown(int) { return true; }

bool TSurface::DoPaint()
{
    // Fails while the surface is being destroyed, without a panel, when hidden, or before the
    // bitmap exists.
    if (m_destroying || !native() || !native()->isVisible() || !m_bitmap)
        return false;
    // White first, so transparent bitmap pixels and any area beyond the bitmap show white.
    m_backBuffer.fill(Qt::white);
    QPainter p(&m_backBuffer);
    p.drawImage(0, 0, m_bitmap->image());
    return true;
}

bool TSurface::nativeEvent(QEvent *event)
{
    // During destruction no event reaches a handler; only paint events return true.
    if (m_destroying)
        return event->type() == QEvent::Paint;
    switch (event->type()) {
    case QEvent::Resize:
        PanelResize();
        return false;
    case QEvent::FocusIn:
        ContextMenuPopup();
        return false;
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool down = DoKeyDown(ScriptKeyCode(key->key()));
        // A key with no text counts as accepted. Otherwise DoKeyPress gets the first UTF-16 unit
        // of the text, and the event returns true if either hook declined.
        const bool press = key->text().isEmpty() || DoKeyPress(key->text().front().unicode());
        return !(down && press);
    }
    case QEvent::KeyRelease:
        return !DoKeyUp(ScriptKeyCode(static_cast<QKeyEvent *>(event)->key()));
    case QEvent::MouseMove: {
        const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
        if (DoMouseMove(pos.x(), pos.y()))
            fire(OnMouseMove, {std::int32_t{pos.x()}, std::int32_t{pos.y()}});
        return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Only the left button reaches the script.
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPoint pos = mouse->position().toPoint();
        const bool press = event->type() == QEvent::MouseButtonPress;
        // A hook that declines makes this return true without firing the script event.
        if (!(press ? DoMouseDown(pos.x(), pos.y()) : DoMouseUp(pos.x(), pos.y())))
            return true;
        fire(press ? OnMouseDown : OnMouseUp, {std::int32_t{pos.x()}, std::int32_t{pos.y()}});
        return false;
    }
    default:
        return false;
    }
}

} // namespace qv
