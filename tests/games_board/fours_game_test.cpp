// The local service's board game "Four in a Row" as two players' clients run
// it: the package's own script at two real tables, the table service between
// them relaying the seats, the start and the moves. Each player plays by keys
// on the board and hears the game in special mode; the game is played to its
// end, and out-of-turn, full-column and hostile moves change nothing.
#include "games/core/table_world.h"
#include "support/qt_scratch_dir.h"

#include "games/api/board_api.h"
#include "games/board/board.h"
#include "hostapi/fake_script_services.h"
#include "hostapi/script_world.h"
#include "scripthost/drawing/painter.h"

#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

namespace qv {
namespace {

using Texts = std::vector<std::string>;

std::string packageFile(const std::string& name)
{
    QFile file(QString::fromLocal8Bit(qgetenv("QV_SOURCE_DIR")) + "/localservice/packages/tgam_fours/"
               + QString::fromStdString(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The application as one client's table sees it: the board classes, a
// painter, and speech in special mode.
struct PlayerServices : test::FakeServices {
    TPainter painterObject;
    PlayerServices()
    {
        config.Sections("init").RegisterLocalParam("spec_mode", cpBool, true);
        config.Sections("init").RegisterLocalParam("specmode_speech", cpInt, 1);
    }
    TPainter* painter() override { return &painterObject; }
    void bindDrawing(TCustomInterf& interf, InterfaceApi& api, bool, bool) override { BindBoardApi(interf, api, this); }
};

struct Player {
    // The services outlive the table that uses them.
    PlayerServices services;
    test::TableSeat seat;
    TTableGameInterf* table = nullptr;
    TBoard* board = nullptr;
    std::size_t heard = 0;

    Player(const std::string& account, std::uint32_t id)
        : seat(account, id)
    {
        seat.host.factory.realEngine = true;
        seat.context.services = &services;
        seat.context.session = &services;
        // The signed-in user's record is the seat's.
        services.world().user.name = account;
        services.world().user.ID = id;
    }
    void findBoard()
    {
        for (TScriptObject* object : seat.host.factory.objects.objectsOf(table->UniqueName()))
            if (auto* b = qobject_cast<TBoard*>(object))
                board = b;
        ASSERT_NE(board, nullptr);
        // The table's window shows: the board gets its size and places its cells.
        board->native()->window()->resize(600, 500);
        board->native()->window()->show();
        QApplication::processEvents();
    }
    void key(Qt::Key k)
    {
        QTest::keyClick(board->native(), k);
        QApplication::processEvents();
    }
    Texts newlySpoken()
    {
        Texts all = services.spoken();
        Texts fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(heard, all.size())), all.end());
        heard = all.size();
        return fresh;
    }
    std::string cells() { return table->Game->Sections("grid").FindParam("cells")->AsString(); }
    Texts errors() const { return test::shownErrors(seat.host.windows.messages); }
};

class FoursGame : public ::testing::Test {
protected:
    qv::test::QtScratchDir dir;
    Player alice{"alice", 1}, bob{"bob", 2};
    test::FakeTableService service;

    void SetUp() override
    {
        test::UseScratchDirs(dir.path().toStdString());
        const std::string package = test::interfacePackage({{"main.pas", packageFile("main.pas")},
                                                            {"main.ini", packageFile("main.ini")},
                                                            {"lng", packageFile("lng")}});
        ASSERT_GT(package.size(), 1000u) << "the package is read from QV_SOURCE_DIR";
        // The service sends the files after its own reply lines.
        service.package = package.substr(package.find("[INTERF_BEGIN]"));
        service.join(alice.seat);
        service.join(bob.seat);
        alice.table = &alice.seat.open("fours", {"new"});
        service.settle();
        alice.table->ConfigOkClick(false);
        service.settle();
        bob.table = &bob.seat.open("fours", {"open", "42"});
        service.settle();
        for (Player* p : {&alice, &bob}) {
            ASSERT_TRUE(p->table->initialized()) << (p->errors().empty() ? "" : p->errors()[0]);
            p->findBoard();
        }
    }
    void TearDown() override { Dirs = TDirs{}; }

    // The service seats both players and starts the game.
    void start()
    {
        const std::string seats = "{tgam_fours,[{m__,[{realCountPlayers,2},{countPlayers,2}]},"
                                  "{p__1,[{id,1},{username,\"alice\"},{nickName,\"Alice\"}]},"
                                  "{p__2,[{id,2},{username,\"bob\"},{nickName,\"Bob\"}]}]}.";
        for (Player* p : {&alice, &bob})
            p->seat.push("tgam_changeconf=42\r\n" + seats);
        for (Player* p : {&alice, &bob})
            p->seat.push("starttgame=42");
        service.settle(5);
        for (Player* p : {&alice, &bob})
            p->seat.push("tgam_changeconf=42\r\n{tgam_fours,[{m__,[{started,true},{ready,true}]}]}.");
        service.settle(5);
    }

    // The player presses the keys; the tables and the service run, the disc
    // falls. What the player heard meanwhile.
    Texts play(Player& p, const std::vector<Qt::Key>& keys)
    {
        p.newlySpoken();
        for (Qt::Key k : keys) {
            p.key(k);
            service.settle(4);
        }
        for (Player* each : {&alice, &bob})
            each->seat.host.factory.clock.advance(300);
        return p.newlySpoken();
    }
};

bool contains(const Texts& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(FoursGame, TwoPlayersDropDiscsByKeysUntilFourInARowWins)
{
    start();
    EXPECT_TRUE(contains(alice.newlySpoken(), "You play white"));
    EXPECT_TRUE(contains(bob.newlySpoken(), "You play black"));

    // Alice goes down to the bottom row, lands on its middle cell and drops.
    const Texts first = play(alice, {Qt::Key_PageDown, Qt::Key_Return});
    EXPECT_EQ(first.at(0), "Row 1");
    EXPECT_EQ(first.at(1), "D1, empty");
    // Both hear the move, then whose turn it is now.
    const Texts bobHeard = bob.newlySpoken();
    for (const auto& [heard, turn] : {std::pair{first, "Turn of Bob"}, std::pair{bobHeard, "Your turn, black"}}) {
        const auto move = std::find(heard.begin(), heard.end(), "Alice drops a white disc on D1");
        EXPECT_NE(move, heard.end()) << testing::PrintToString(heard);
        EXPECT_NE(std::find(move, heard.end(), turn), heard.end()) << testing::PrintToString(heard);
    }

    // Out of turn: Alice is told to wait, nothing moves.
    EXPECT_TRUE(contains(play(alice, {Qt::Key_Return}), "Wait for your turn"));
    EXPECT_EQ(alice.cells(), bob.cells());

    // Bob drops on the next column; a drop into a column lands on top of what lies there.
    EXPECT_TRUE(contains(play(bob, {Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Return}), "Bob drops a black disc on E1"));
    EXPECT_TRUE(contains(play(alice, {Qt::Key_Return}), "Alice drops a white disc on D2"));
    // A hostile command from Bob's seat: no such column, and not the way a move looks.
    for (const char* bad : {"s:drop\r\ni:9", "s:drop\r\ni:-1", "s:put\r\ni:3", "s:drop\r\ns:x"})
        service.pushToOthers(bob.seat, std::string("sendcmd=42|bob\r\n") + bad);
    service.settle(4);
    EXPECT_TRUE(contains(play(bob, {Qt::Key_Return}), "Bob drops a black disc on E2"));
    EXPECT_TRUE(contains(play(alice, {Qt::Key_Return}), "Alice drops a white disc on D3"));
    EXPECT_TRUE(contains(play(bob, {Qt::Key_Return}), "Bob drops a black disc on E3"));
    const Texts last = play(alice, {Qt::Key_Return});
    EXPECT_TRUE(contains(last, "Alice drops a white disc on D4"));
    EXPECT_TRUE(contains(last, "Alice wins the game"));

    // The bottom row first: white fills column D from D1 to D4, black E1 to E3.
    std::string expected(42, '.');
    for (int row = 0; row < 4; ++row) {
        expected[static_cast<std::size_t>(row * 7 + 3)] = 'w';
        if (row < 3)
            expected[static_cast<std::size_t>(row * 7 + 4)] = 'b';
    }
    for (Player* p : {&alice, &bob}) {
        EXPECT_EQ(p->cells(), expected);
        EXPECT_EQ(p->table->Game->Sections("grid").FindParam("winner")->AsString(), "alice");
        EXPECT_TRUE(p->errors().empty()) << p->errors()[0];
    }
    // What the board shows agrees: a white disc on a blue cell at D1, black at E1.
    const QImage& picture = alice.board->backBuffer();
    const auto colourAt = [&](int col, int row, int dx, int dy) {
        const int left = 6 + col * 54 + 6, top = 54 + (5 - row) * 54 + 3;
        return picture.pixelColor(left + dx, top + dy);
    };
    EXPECT_EQ(colourAt(3, 0, 24, 24), QColor(Qt::white));
    EXPECT_EQ(colourAt(4, 0, 24, 24), QColor(Qt::black));
    EXPECT_NE(colourAt(3, 0, 2, 2), QColor(Qt::white)) << "the cell around the disc";

    const Texts actions = service.actionsOf("alice");
    EXPECT_NE(std::find(actions.begin(), actions.end(), "overtgame"), actions.end());

    // The game is over: a drop is refused, the board still reads.
    EXPECT_TRUE(contains(play(bob, {Qt::Key_Left, Qt::Key_Return}), "No game is being played"));
    EXPECT_EQ(bob.board->itemAnnouncement(), "D1, white");
}

// The first arrow starts at the bottom row, where a disc lands; Up and Down
// stay in the column, so a column reads from top to bottom.
TEST_F(FoursGame, TheArrowsStartAtTheBottomRowAndUpAndDownKeepTheColumn)
{
    const std::vector<std::pair<Qt::Key, Texts>> steps{
        {Qt::Key_Right, {"Row 1", "A1, empty"}},    {Qt::Key_Right, {"B1, empty"}},
        {Qt::Key_Up, {"Row 2", "B2, empty"}},       {Qt::Key_PageUp, {"Row 6", "B6, empty"}},
        {Qt::Key_Down, {"Row 5", "B5, empty"}},     {Qt::Key_End, {"G5, empty"}},
        {Qt::Key_PageDown, {"Row 1", "G1, empty"}},
    };
    // The game page shows with the game: the board gets its size.
    start();
    alice.newlySpoken();
    for (const auto& [k, heard] : steps) {
        alice.key(k);
        EXPECT_EQ(alice.newlySpoken(), heard) << int(k);
    }
    EXPECT_TRUE(alice.errors().empty()) << alice.errors()[0];
}

// The board's, a row's and a cell's settings at a table belong to the game,
// stored with its settings file, not to the application.
TEST_F(FoursGame, TheBoardsSettingsAtATableAreTheGamesOwn)
{
    BoardEnvironment& environment = alice.board->environment();
    for (const char* name : {"boardfours", "boardregionfoursrow1", "boarditemfoursrow1d1"}) {
        SCOPED_TRACE(name);
        TConfigSection* section = environment.configSection(name);
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section, alice.table->Game->FindSection(name));
        EXPECT_EQ(alice.services.config.FindSection(alice.table->name() + "_" + name), nullptr);
    }
}

} // namespace
} // namespace qv
