// What a blind player hears at a table besides the game script's own words:
// who sits down and who leaves, whose turn it is, the start and the end of a
// game. Each announcement is a sound and a spoken line. The table tells the
// announcer what happened; the announcer knows the words and the sounds.
#pragma once

#include "games/window/table_pages.h"

#include <functional>
#include <string>
#include <string_view>

namespace qv {

struct TableVoice {
    std::function<void(std::string_view sound)> play;
    std::function<void(const std::string& text)> speak;
    TableTexts texts;
};

// A user at the table as an announcement names it.
struct TableUserName {
    std::string nickname;
    int gender = 0;
    bool own = false;
};

class TableAnnouncer {
public:
    explicit TableAnnouncer(TableVoice voice)
        : m_voice(std::move(voice))
    { }

    // The own user's arrival and departure are not announced to the user.
    void userJoined(const TableUserName& user);
    void userLeft(const TableUserName& user);
    // The seat whose turn it is now; none (empty nickname) says nothing.
    void turnChanged(const TableUserName& player);
    // The sounds of the start and the end of a game are the game state's own;
    // these add the words.
    void gameStarted();
    void gameOver();

private:
    void say(std::string_view sound, const std::string& text);

    TableVoice m_voice;
};

} // namespace qv
