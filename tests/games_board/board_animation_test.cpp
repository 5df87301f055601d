// The board while its animations play: a piece that lands when one animation
// ends is on the board in that frame, not only when the last one is over.
#include "board_world.h"

namespace qv::test {
namespace {

struct Animations : BoardWorld {
    TBoardRegion* row = nullptr;
    TBoardItem* piece = nullptr;
    QColor colour = Qt::red;
    std::vector<std::string> heard;

    void SetUp() override
    {
        BoardWorld::SetUp();
        row = board->add("row", 0, 50, 400, 40, {}, {});
        piece = row->add("piece", 0, 0, 20, 20, {}, {});
        piece->OnPaint = EventHandler([this](EventArgs&) { piece->place().bitmap->image().fill(colour); });
        piece->onPosition = EventHandler([this](EventArgs& args) {
            heard.push_back("moved from " + std::to_string(std::get<std::int32_t>(args[1])));
        });
        board->Refresh();
        heard.clear();
    }
    QColor at(int x, int y) const { return board->backBuffer().pixelColor(x, y); }
    TSurfaceAnimation* slide(std::uint32_t start, std::function<void()> done)
    {
        TSurfaceAnimation* a = board->moveBitmap(*piece->place().bitmap, 0, 50, 200, 50, 100, start);
        a->onDone = EventHandler([done = std::move(done)](EventArgs&) { done(); });
        return a;
    }
};

TEST_F(Animations, WhatTheEndOfOneAnimationChangesShowsWhileOthersStillPlay)
{
    ASSERT_EQ(at(10, 60), QColor(Qt::red));
    // The script lifts the piece off for its move and sets it down, repainted,
    // where the move ends; a second animation still waits to start.
    piece->place().moving = true;
    slide(0, [this] {
        piece->place().moving = false;
        piece->SetBounds(200, 0, 20, 20);
        colour = Qt::blue;
        piece->RepaintWhenRefresh();
    });
    slide(300, [] {});
    board->Refresh();
    ASSERT_TRUE(board->animating());
    host.clock.advance(60);
    EXPECT_EQ(at(10, 60), QColor(Qt::white)) << "lifted off its old place";

    host.clock.advance(80);
    ASSERT_TRUE(board->animating());
    EXPECT_EQ(at(210, 60), QColor(Qt::blue)) << "landed, repainted, while the second animation waits";
    EXPECT_EQ(heard, std::vector<std::string>{"moved from 0"});

    host.clock.advance(400);
    EXPECT_FALSE(board->animating());
    EXPECT_EQ(at(210, 60), QColor(Qt::blue));
}

} // namespace
} // namespace qv::test
