// A window with one game board, for the check from outside the process: it
// builds two regions, takes the keyboard focus, prints READY and, on each line
// it reads ("down", "right", ...), presses that key on the board. It quits
// when its input closes.
#include "fakes/script_objects.h"
#include "games/board/board.h"
#include "recording_environment.h"

#include "support/atspi/key_lines.h"

#include <QApplication>

using namespace qv;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("qv-board-check");
    test::FakeHost host;
    host.window.setWindowTitle("Board check");
    host.window.resize(400, 300);
    auto environment = std::make_shared<test::RecordingEnvironment>();
    environment->texts = {{"_app_out_of", "%d out of %d"}, {"top", "Top"}, {"hand", "Hand"}};
    TBoard* board = host.make<TBoard>(ControlOwner(&host.window), "game", ControlLayout{}, &host, environment);
    board->Init();
    board->native()->resize(400, 300);
    host.window.show();
    QApplication::processEvents();

    const std::vector<std::pair<const char*, std::vector<const char*>>> rows{{"top", {"A", "B"}},
                                                                             {"hand", {"One", "Two", "Queen", "King"}}};
    int top = 0;
    for (const auto& [name, captions] : rows) {
        TBoardRegion* region = board->add(name, 0, top, 400, 40, {}, {});
        for (std::size_t i = 0; i < captions.size(); ++i)
            region->add(captions[i], static_cast<int>(i) * 30, 5, 20, 20, {}, {})->setCaption(captions[i]);
        region->setDefault(region->item(static_cast<int>(captions.size()) / 2));
        top += 50;
    }
    board->Refresh();
    host.window.activateWindow();
    board->native()->setFocus();

    return test::runKeyLines(board->native());
}
