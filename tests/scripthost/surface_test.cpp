/*
 * Tests surface animation: how a frame is computed for a given time, how starts are staggered, and
 * how a TSurface drives queued animations from a fake host's stepped clock. The frame and stagger
 * tests are pure computations. The fixture tests check that a refresh starts queued work, how the
 * busy count and start/done events follow, and what happens when the host is inactive, the surface
 * is resized, or a handler frees it.
 */
#include "fakes/script_objects.h"

#include "scripthost/drawing/surface.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::test;

namespace {

TEST(AnimationFrames, MovesAndSizeChangesAtGivenTimes)
{
    auto image = TBitMapImage::CreateBlank(10, 10, 0);
    TSurfaceAnimation move(*image, nullptr);
    move.addMove(0, 0, 100, 0);
    move.duration = 500;
    // A move from x 0 to 100 over 500 ms is linear: 250 ms gives 50 and 125 ms gives 25.
    EXPECT_EQ(FrameAt(move, 250).target.x(), 50);
    EXPECT_EQ(FrameAt(move, 125).target.x(), 25);
    EXPECT_EQ(FrameAt(move, 500).state, AnimationFrame::State::Done);
    move.start = 100;
    // With start at 100, time 50 comes before the animation begins, so the frame is Pending rather
    // than at x 0.
    EXPECT_EQ(FrameAt(move, 50).state, AnimationFrame::State::Pending);

    TSurfaceAnimation grow(*image, nullptr);
    grow.left1 = 10;
    grow.addStretch(100, 20, 50, 20);
    grow.duration = 500;
    const AnimationFrame f = FrameAt(grow, 250);
    EXPECT_EQ(f.target.width(), 75);
    // Halfway from width 100 to 50 gives 75; the expected x offset of 12 is half the 25 lost,
    // rounded down.
    EXPECT_EQ(f.target.x(), 10 + 12);

    TSurfaceAnimation tie(*image, nullptr);
    tie.addMove(0, 0, 1, 0);
    tie.duration = 2;
    EXPECT_EQ(FrameAt(tie, 1).target.x(), 0); // 0.5 rounds to even
    // A zero duration must finish at once rather than divide by it.
    tie.duration = 0;
    EXPECT_EQ(FrameAt(tie, 0).state, AnimationFrame::State::Done);
}

TEST(AnimationFrames, StaggeredStarts)
{
    auto image = TBitMapImage::CreateBlank(4, 4, 0);
    auto starts = [&](std::vector<std::uint32_t> in) {
        std::vector<std::unique_ptr<TSurfaceAnimation>> own;
        std::vector<TSurfaceAnimation*> raw;
        for (auto s : in) {
            own.push_back(std::make_unique<TSurfaceAnimation>(*image, nullptr));
            own.back()->start = s;
            raw.push_back(own.back().get());
        }
        StaggerStarts(raw, 100);
        std::vector<std::uint32_t> out;
        for (auto* a : raw)
            out.push_back(a->start);
        return out;
    };
    EXPECT_EQ(starts({0, 0}), (std::vector<std::uint32_t>{0, 0}));
    // Equal starts share a slot, and distinct starts are spaced 100 apart in order: 0, 300 and 900
    // become 0, 100 and 200.
    EXPECT_EQ(starts({0, 300, 300, 900}), (std::vector<std::uint32_t>{0, 100, 100, 200}));
}

class Surfaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both names are registered so the done event and findScriptEvent("start") resolve to
        // handlers.
        host.procedures = {"done", "start"};
        host.window.resize(200, 100);
        host.window.show();
        surface = host.make<TSurface>(&host.window, "", ControlLayout{}, &host);
        surface->native()->resize(200, 100);
        image = TBitMapImage::CreateBlank(10, 10, 0);
        image->image().fill(Qt::red);
    }
    FakeHost host;
    TSurface* surface = nullptr;
    std::unique_ptr<TBitMapImage> image;
};

TEST_F(Surfaces, FramesFollowTheSteppedClockAndEventsFireInOrder)
{
    ASSERT_NE(surface->bitmap(), nullptr);
    // Moves from (0,0) to (100,0) over 500 ms with no delay, firing "done" at the end.
    auto* a = surface->moveBitmap(*image, 0, 0, 100, 0, 500, 0, "done");
    a->onStart = host.findScriptEvent("start");
    host.clock.advance(100);
    EXPECT_FALSE(surface->animating()); // nothing before a refresh
    surface->Refresh();
    EXPECT_TRUE(surface->animating());
    EXPECT_EQ(host.busyCount, 1);
    // The animation began at the refresh, so 240 ms in out of 500 puts the left edge at 48.
    host.clock.advance(240); // frame at 240 ms: x = 48
    EXPECT_EQ(surface->backBuffer().pixelColor(48, 5), QColor(Qt::red));
    EXPECT_EQ(surface->backBuffer().pixelColor(47, 5), QColor(Qt::white));
    // 540 ms have now passed since the refresh, beyond the 500 ms duration.
    host.clock.advance(300);
    EXPECT_FALSE(surface->animating());
    EXPECT_EQ(host.busyCount, 0);
    EXPECT_EQ(host.callNames(), (std::vector<std::string>{"start", "done"}));
    EXPECT_EQ(host.clock.runningCount(), 0);
}

TEST_F(Surfaces, InactiveSurfaceCompletesAtOnceWithoutLoopingOnRequeues)
{
    host.active = false;
    surface->moveBitmap(*image, 0, 0, 5, 5, 500, 0, "done");
    surface->moveBitmap(*image, 0, 0, 5, 5, 500, 0, "done");
    host.behaviour["done"] = [&](EventArgs&) { surface->moveBitmap(*image, 0, 0, 1, 1, 500, 0, "done"); };
    surface->Refresh();
    EXPECT_EQ(host.calls.size(), 2u);
    // Each done handler queued a new move, and these were not run in the same refresh.
    EXPECT_EQ(surface->queued(), 2); // left for the next refresh
}

TEST_F(Surfaces, ResizeWhilePlayingCompletesEverything)
{
    surface->moveBitmap(*image, 0, 0, 100, 0, 500, 0, "done");
    // The second move waits 1000 ms, yet the resize still completes it and fires its done.
    surface->moveBitmap(*image, 0, 0, 100, 0, 500, 1000, "done");
    surface->Refresh();
    host.clock.advance(100);
    surface->native()->resize(300, 100);
    EXPECT_FALSE(surface->animating());
    EXPECT_EQ(host.calls.size(), 2u);
    EXPECT_EQ(surface->bitmap()->width(), 300);
}

TEST_F(Surfaces, FreeingTheSurfaceFromAnAnimationHandlerIsDeferred)
{
    // The QPointer turns null once the surface is deleted.
    QPointer<TSurface> watch = surface;
    surface->moveBitmap(*image, 0, 0, 100, 0, 40, 0, "done");
    surface->moveBitmap(*image, 0, 0, 100, 0, 40, 0, "done");
    host.behaviour["done"] = [&](EventArgs&) {
        if (watch)
            watch->free();
    };
    surface->Refresh();
    host.clock.advance(100);
    EXPECT_EQ(host.calls.size(), 1u); // the second handler is not called on a freed surface
    // Deletion happens only when posted DeferredDelete events are processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(host.clock.runningCount(), 0);
}

} // namespace
