// An interface script on the real host API with the board classes bound, in a
// pumped world whose speech is recorded; the board it makes is found in the
// registry of script-created objects.
#pragma once

#include "core/funcs_text.h"
#include "fakes/interface_world.h"
#include "games/api/board_api.h"
#include "games/board/board.h"
#include "hostapi/fake_script_services.h"
#include "hostapi/script_world.h"
#include "scripthost/api/engine_program.h"
#include "scripthost/controls/crosscontrols_basic.h"

#include <QTest>

#include <gtest/gtest.h>

namespace qv {

struct BoardServices : test::FakeServices {
    void bindDrawing(TCustomInterf& interf, InterfaceApi& api, bool, bool) override { BindBoardApi(interf, api, this); }
};

struct BoardScript : test::PumpedWorld {
    BoardServices services;
    TBoard* board = nullptr;

    void SetUp() override
    {
        host.factory.realEngine = true;
        context.services = &services;
        context.session = &services;
        PumpedWorld::SetUp();
        services.config.Sections("init").RegisterLocalParam("spec_mode", cpBool, true);
        panel.resize(400, 300);
        panel.show();
    }
    void runMain(const std::string& script) { runPackage({{"main.pas", script}}); }
    void runPackage(const std::vector<std::pair<std::string, std::string>>& files)
    {
        main->setUsesBoard(true);
        std::string text = test::interfacePackage(files);
        main->ParsePackage(text);
        ASSERT_TRUE(pumpUntil(*main, InterfaceState::Running))
            << (host.windows.messages.empty() ? "" : host.windows.messages[0].text);
        for (TScriptObject* object : host.factory.objects.objectsOf(main->UniqueName()))
            if (auto* b = qobject_cast<TBoard*>(object))
                board = b;
        ASSERT_NE(board, nullptr);
        // The window shows after the main block: the board gets its size.
        main->rootPanel()->native()->show();
        board->native()->show();
        QApplication::processEvents();
        services.lang.Table->emplace("_app_out_of", "%d of %d");
    }
    std::vector<std::string> errors() const { return test::shownErrors(host.windows.messages); }
    void key(Qt::Key k)
    {
        QTest::keyClick(board->native(), k);
        QApplication::processEvents();
    }
    // What was spoken since the last call.
    std::vector<std::string> newlySpoken()
    {
        std::vector<std::string> all = services.spoken();
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(m_heard, all.size())),
                                       all.end());
        m_heard = all.size();
        return fresh;
    }

private:
    std::size_t m_heard = 0;
};

} // namespace qv
