/*
 * Turns arrivals and departures of other users into a sound and a spoken line built from the
 * nickname and a gendered language text.
 */
#include "games/window/table_announcer.h"

namespace qv {

void TableAnnouncer::say(std::string_view sound, const std::string& text)
{
    // Either part is skipped when it is empty or when its callback is unset.
    if (!sound.empty() && m_voice.play)
        m_voice.play(sound);
    if (!text.empty() && m_voice.speak)
        m_voice.speak(text);
}

void TableAnnouncer::userJoined(const TableUserName& user)
{
    if (user.own || user.nickname.empty())
        return;
    say("user_connected.ogg", user.nickname + " " + m_voice.texts.text("_app_user_joins", user.gender));
}

void TableAnnouncer::userLeft(const TableUserName& user)
{
    if (user.own || user.nickname.empty())
        return;
    say("user_disconnected.ogg", user.nickname + " " + m_voice.texts.text("_app_user_leaves", user.gender));
}

} // namespace qv
