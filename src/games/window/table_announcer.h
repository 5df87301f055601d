// What a blind player hears at a table besides the game script's own words:
// who sits down and who leaves. Each announcement is a sound and a spoken
// line. Turns, the start and the result are the game's to announce: its
// script hears them (onActivePlayerChanged, OnStart, OnOver) and says them in
// the game's words, so the table adds none of its own.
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

private:
    void say(std::string_view sound, const std::string& text);

    TableVoice m_voice;
};

} // namespace qv
