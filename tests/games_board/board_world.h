// A board on the offscreen platform over a stepped clock, with an environment
// that records what is spoken, beeped, played and posted as a click.
#pragma once

#include "fakes/script_objects.h"
#include "games/board/board.h"
#include "recording_environment.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qv::test {

struct BoardWorld : ::testing::Test {
    FakeHost host;
    std::shared_ptr<RecordingEnvironment> env = std::make_shared<RecordingEnvironment>();
    TBoard* board = nullptr;
    std::vector<std::string> clicks;

    void SetUp() override
    {
        host.window.resize(400, 300);
        host.window.show();
        board = host.make<TBoard>(ControlOwner(&host.window), "game", ControlLayout{}, &host, env);
        board->Init();
        board->native()->resize(400, 300);
        // The player is on the board: it has the keyboard focus.
        host.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window));
        board->native()->setFocus();
        QApplication::processEvents();
    }

    // A region of `count` items 20 pixels wide in a row at `top`, captioned by `captions`.
    TBoardRegion* row(const std::string& name, int top, const std::vector<std::string>& captions)
    {
        TBoardRegion* r = board->add(name, 0, top, 400, 40, {}, {});
        for (std::size_t i = 0; i < captions.size(); ++i) {
            TBoardItem* item = r->add(captions[i], static_cast<int>(i) * 30, 5, 20, 20, {}, {});
            item->setCaption(captions[i]);
            item->onClick = EventHandler([this](EventArgs& args) {
                clicks.push_back(qobject_cast<TBoardItem*>(std::get<TScriptObject*>(args[0]))->caption());
            });
        }
        return r;
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(board->native(), k, modifiers);
        // Screen readers hear of the move from the event loop.
        QApplication::processEvents();
    }
};

} // namespace qv::test
