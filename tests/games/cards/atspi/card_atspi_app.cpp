// A window with one card table, for the check from outside the process: a
// table game's deck of two face-up cards and a group "table" of one, the
// keyboard focus on the table. It prints READY and, on each line it reads
// ("down", "right", ...), presses that key on the table. It quits when its
// input closes.
#include "card_environments.h"
#include "fakes/game_owner_fake.h"
#include "fakes/script_objects.h"
#include "games/board/board_region.h"
#include "games/cards/card_code.h"
#include "games/cards/card_images.h"
#include "games/cards/card_table.h"
#include "games/state/game.h"

#include "support/atspi/key_lines.h"

#include <QApplication>

using namespace qv;

namespace {

std::string code(int id, int value, int suit)
{
    return std::to_string(cards::EncodeCardCode(static_cast<std::uint16_t>(id), static_cast<std::uint8_t>(value),
                                                static_cast<std::uint8_t>(suit), 0));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("qv-cards-check");
    cards::AddCardImageResources();
    test::FakeHost host;
    host.window.setWindowTitle("Card table check");
    host.window.resize(800, 400);
    auto boardEnvironment = std::make_shared<test::RecordingBoardEnvironment>();
    auto cardEnvironment = std::make_shared<test::RecordingCardEnvironment>(host.clock);
    test::FakeGameOwner owner;
    TGame game(owner, "cards");
    cardEnvironment->theGame = &game;
    cardEnvironment->tableGame = true;
    TCardTable* table =
        host.make<TCardTable>(&host.window, "default", ControlLayout{}, &host, boardEnvironment, cardEnvironment);
    table->Init();
    table->native()->resize(800, 400);
    host.window.show();
    QApplication::processEvents();

    game.SetCardTable(table);
    table->OnPrepare = EventHandler([table](EventArgs&) {
        table->addDeck({}, 1, "deck");
        table->addGroup("table");
    });
    game.RegisterParams();
    TConfigSection& lists = game.Sections("c__");
    lists.FindParam("datadeckdefault__")->SetValue(TConfigValue(code(0, 1, 1) + "|" + code(1, 12, 2)));
    lists.FindParam("datatabledefault__")->SetValue(TConfigValue(code(2, 13, 4)));
    table->Refresh();
    // Each group starts on its first card.
    for (const auto& group : table->groups())
        group->region()->setDefault(group->region()->item(0));
    host.window.activateWindow();
    table->native()->setFocus();

    const int result = test::runKeyLines(table->native());
    table->detachSections();
    cardEnvironment->theGame = nullptr;
    return result;
}
