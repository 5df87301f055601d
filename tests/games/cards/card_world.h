// A card table on the offscreen platform with recording environments: the
// board's (texts, speech, sounds, posted clicks run at once) and the cards'
// (a game when a test gives one, the built-in card images, sounds). The clock
// is stepped by the test, so animations run only when it is advanced.
#pragma once

#include "card_environments.h"
#include "fakes/game_owner_fake.h"
#include "fakes/script_objects.h"

#include "games/board/board_environment.h"
#include "games/board/board_item.h"
#include "games/board/board_region.h"
#include "games/cards/card_environment.h"
#include "games/cards/card_images.h"
#include "games/cards/card_table.h"
#include "games/cards/player_cards.h"
#include "games/state/game.h"
#include "scripthost/drawing/image_manager.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qv::test {

// A table of 1200 x 600 pixels; with `withGame`, a table game of two seats
// (ids 7 = the own user and 8) whose card lists the test writes as the
// service would.
class CardWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        cards::AddCardImageResources();
        host.window.resize(1200, 600);
        host.window.show();
        boardEnvironment = std::make_shared<RecordingBoardEnvironment>();
        cardEnvironment = std::make_shared<RecordingCardEnvironment>(host.clock);
    }

    void TearDown() override
    {
        if (table)
            table->detachSections();
        cardEnvironment->theGame = nullptr;
        game.reset();
    }

    void makeGame()
    {
        game = std::make_unique<TGame>(owner, "cards");
        cardEnvironment->theGame = game.get();
        cardEnvironment->tableGame = true;
        game->MainSection().SetParam("realCountPlayers", TConfigValue(std::int32_t{2}));
    }

    TCardTable *makeTable(std::string_view name = "")
    {
        table = host.make<TCardTable>(&host.window, name, ControlLayout{}, &host, boardEnvironment, cardEnvironment);
        table->Init();
        table->native()->resize(1200, 600);
        QApplication::processEvents();
        if (game)
            game->SetCardTable(table);
        return table;
    }

    // Registers the game's parameters; the table's OnPrepare builds its groups.
    void registerGame(std::function<void()> prepare)
    {
        table->OnPrepare = EventHandler([this, prepare](EventArgs &) {
            for (int seat = 1; seat <= 2; ++seat) {
                TConfigSection *s = game->GetPlayer(seat);
                s->SetParam("id", TConfigValue(std::uint32_t(6 + seat)));
                s->SetParam("nickName", TConfigValue(std::string(seat == 1 ? "alice" : "bob")));
            }
            prepare();
        });
        game->RegisterParams();
    }

    TConfigParam &list(const std::string &group) { return *game->Sections("c__").FindParam("data" + group + "default__"); }
    std::string queue() { return game->Sections("c__").FindParam("o__")->AsString(); }
    void serviceWrites(const std::string &group, const std::string &text) { list(group).SetValue(TConfigValue(text)); }

    // Refreshes and plays every animation to its end.
    void settle()
    {
        table->Refresh();
        for (int i = 0; i < 200 && table->animating(); ++i)
            host.clock.advance(TSurface::FrameMs);
        table->Refresh();
    }

    FakeHost host;
    FakeGameOwner owner;
    std::shared_ptr<RecordingBoardEnvironment> boardEnvironment;
    std::shared_ptr<RecordingCardEnvironment> cardEnvironment;
    std::unique_ptr<TGame> game;
    TCardTable *table = nullptr;
};

} // namespace qv::test
