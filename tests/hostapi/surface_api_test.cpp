// The drawing surface as scripts of interfaces with a board reach it: its
// size and bitmap, the mouse events, animations with their data and end.
#include "script_world.h"

#include "scripthost/controls/crosscontrols_basic.h"
#include "scripthost/drawing/surface.h"

#include <QTest>

#include <climits>

namespace qv {
namespace {

// The main body only runs self.Init, and the tests call the procedures from C++ with a surface or
// animation as argument. Extreme passes the Int32 minimum and maximum. NilSurface calls Refresh on
// nil. FreedAnimation writes to the animation kept in last after that animation has ended.
constexpr const char* SurfaceScript = R"(var last: TSurfaceAnimation;
procedure Down(Sender: TObject; x, y: LongInt); begin Speech.Text('down ' + IntToStr(x) + ',' + IntToStr(y)); end;
procedure Up(Sender: TObject; x, y: LongInt); begin Speech.Text('up'); end;
procedure Done(Sender: TObject); begin Speech.Text('done ' + TSurfaceAnimation(Sender).Data); end;
procedure UseSurface(s: TSurface);
begin
  s.Width := 120;
  s.Height := 80;
  s.onMouseDown := @Down;
  s.onMouseUp := @Up;
  s.Invalidate;
  s.Refresh;
end;
procedure SpeakSize(s: TSurface);
begin
  Speech.Text(IntToStr(s.Width) + 'x' + IntToStr(s.Height) + ' ' + IntToStr(s.Bitmap.Width));
end;
procedure UseAnimation(a: TSurfaceAnimation);
begin
  a.Data := 'card';
  a.addMove(0, 0, 30, 0);
  a.addStretch(10, 10, 20, 20);
  a.onDone := @Done;
  last := a;
end;
procedure Extreme(a: TSurfaceAnimation);
begin
  a.addMove(-2147483648, -2147483648, 2147483647, 2147483647);
  a.addStretch(-2147483648, 2147483647, 2147483647, -2147483648);
end;
procedure NilSurface; var s: TSurface; begin s := nil; s.Refresh; end;
procedure FreedAnimation; begin last.Data := 1; end;
begin
  self.Init;
end.)";

// SetUp order: the board flag and the shown panel come before runMain. The surface is created on
// the root panel after the script has run, and ownership passes to host.factory.objects under the
// interface's unique name, while the fixture keeps a raw pointer.
struct SurfaceApi : test::ScriptWorld {
    TSurface* surface = nullptr;

    void SetUp() override
    {
        ScriptWorld::SetUp();
        main->setUsesBoard(true);
        window.show();
        panel.resize(300, 200);
        panel.show();
        runMain(SurfaceScript);
        auto made = std::make_unique<TSurface>(main->rootPanel(), "", ControlLayout{}, main);
        surface = made.get();
        surface->Init();
        host.factory.objects.add(main->UniqueName(), std::move(made));
    }
    // A false result marks a failed script call, and script().errorMessage() holds its text.
    bool call(const char* procedure, std::vector<engine::Variant> args = {})
    {
        return script().callProcedure(procedure, args);
    }
};

// Setting Width and Height to 120 and 80 resizes the native widget, and the bitmap follows to a
// width of 120. A left click at (7,9) speaks "down 7,9" and then "up", while the right click adds
// nothing spoken.
TEST_F(SurfaceApi, SizeBitmapAndMouseEventsReachTheScript)
{
    ASSERT_TRUE(call("UseSurface", {surface->scriptValue()})) << script().errorMessage();
    EXPECT_EQ(surface->native()->size(), QSize(120, 80));
    ASSERT_TRUE(call("SpeakSize", {surface->scriptValue()})) << script().errorMessage();
    QTest::mouseClick(surface->native(), Qt::LeftButton, {}, QPoint(7, 9));
    QTest::mouseClick(surface->native(), Qt::RightButton, {}, QPoint(1, 1));
    EXPECT_TRUE(errors().empty()) << errors()[0];
    EXPECT_EQ(services.spoken(), (std::vector<std::string>{"120x80 120", "down 7,9", "up"}));
}

// The script adds a move ending at 30,0 and a stretch, so flags carries both bits and left2 is 30.
// Ten clock steps of FrameMs end the animation, onDone speaks its Data "card", and any later use
// of the handle fails with a message containing "freed".
TEST_F(SurfaceApi, AnAnimationCarriesItsDataToItsEnd)
{
    surface->native()->resize(100, 100);
    auto image = TBitMapImage::CreateBlank(10, 10, 0);
    TSurfaceAnimation* animation = surface->moveBitmap(*image, 0, 0, 5, 5, 20);
    ASSERT_TRUE(call("UseAnimation", {animation->scriptValue()})) << script().errorMessage();
    EXPECT_EQ(animation->flags, TSurfaceAnimation::Move | TSurfaceAnimation::Stretch);
    EXPECT_EQ(animation->left2, 30);
    surface->Refresh();
    EXPECT_TRUE(surface->animating());
    for (int step = 0; step < 10; ++step)
        host.factory.clock.advance(TSurface::FrameMs);
    EXPECT_FALSE(surface->animating());
    EXPECT_EQ(services.spoken(), std::vector<std::string>{"done card"});

    // The animation is gone: the script's handle on it is a clean error.
    EXPECT_FALSE(call("FreedAnimation"));
    EXPECT_NE(script().errorMessage().find("freed"), std::string::npos) << script().errorMessage();
}

// Int32 extremes given to addMove and addStretch must not blow up the frame positions: at times 0,
// 125, 250 and 499 each target coordinate stays within 2^29. Refresh on nil fails the call, and
// any error shown names TSurface.REFRESH.
TEST_F(SurfaceApi, HostileValuesAreErrorsOrStayInRange)
{
    auto image = TBitMapImage::CreateBlank(10, 10, 0);
    TSurfaceAnimation* animation = surface->moveBitmap(*image, 0, 0, 0, 0);
    ASSERT_TRUE(call("Extreme", {animation->scriptValue()})) << script().errorMessage();
    for (std::uint32_t t : {0u, 125u, 250u, 499u}) {
        const AnimationFrame f = FrameAt(*animation, t);
        // Coordinates are widened to long long before std::abs, so the negation cannot overflow
        // int.
        EXPECT_LE(std::abs(static_cast<long long>(f.target.x())), 1LL << 29) << t;
        EXPECT_LE(std::abs(static_cast<long long>(f.target.y())), 1LL << 29) << t;
    }
    EXPECT_FALSE(call("NilSurface"));
    EXPECT_TRUE(errors().empty() || errors()[0].find("TSurface.REFRESH") != std::string::npos);
}

} // namespace
} // namespace qv
