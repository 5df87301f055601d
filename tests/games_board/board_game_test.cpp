// Our own board game, as the local service serves it, played to the end by
// keys and speech alone.
#include "board_script_world.h"

#include <QFile>

namespace qv {
namespace {

std::string packageFile(const std::string& name)
{
    QFile file(QString::fromLocal8Bit(qgetenv("QV_SOURCE_DIR")) + "/localservice/packages/dlgs_rows/"
               + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

using Texts = std::vector<std::string>;

TEST_F(BoardScript, ThreeInARowIsPlayedToADrawByKeysAndSpeech)
{
    const std::string source = packageFile("main.pas");
    ASSERT_FALSE(source.empty());
    runPackage({{"main.pas", source}, {"lng", packageFile("lng")}});
    EXPECT_TRUE(errors().empty()) << errors()[0];
    EXPECT_EQ(newlySpoken(), Texts{"New game. You play crosses: arrows to move, Enter to put a cross."});

    // Each step: the keys, then what the player hears after the last of them.
    struct Move {
        std::vector<Qt::Key> keys;
        Texts heard;
    };
    const std::vector<Move> moves{
        // Return before any arrow puts nothing: it says where the player is.
        {{Qt::Key_Return}, {"Row 2", "B2 empty 2 of 3"}},
        {{Qt::Key_PageUp}, {"Row 1", "B1 empty 2 of 3"}},
        {{Qt::Key_Return}, {"B1 cross", "The computer puts a nought on B2"}},
        {{Qt::Key_Left, Qt::Key_Return}, {"A1 empty", "A1 cross", "The computer puts a nought on C1"}},
        // Up and Down keep the column.
        {{Qt::Key_Down, Qt::Key_Down}, {"Row 2", "A2 empty 1 of 3", "Row 3", "A3 empty 1 of 3"}},
        {{Qt::Key_Return}, {"A3 cross", "The computer puts a nought on A2"}},
        {{Qt::Key_Up, Qt::Key_Right, Qt::Key_Right, Qt::Key_Return},
         {"Row 2", "A2 nought 1 of 3", "B2 nought", "C2 empty", "C2 cross", "The computer puts a nought on C3"}},
        {{Qt::Key_Down, Qt::Key_Left, Qt::Key_Return},
         {"Row 3", "C3 nought 3 of 3", "B3 empty", "B3 cross", "A draw."}},
        // The game is over: the board still reads, a click does nothing.
        {{Qt::Key_Left, Qt::Key_Return}, {"A3 cross"}},
    };
    for (const Move& move : moves) {
        Texts heard;
        for (Qt::Key k : move.keys) {
            key(k);
            request->ProcessQueues();
            for (std::string& text : newlySpoken())
                heard.push_back(std::move(text));
        }
        EXPECT_EQ(heard, move.heard);
        EXPECT_TRUE(errors().empty()) << errors()[0];
    }
    // The accessible name follows the spoken one.
    EXPECT_EQ(board->itemAnnouncement(), "A3 cross");
}

} // namespace
} // namespace qv
