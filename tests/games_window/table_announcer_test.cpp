// What the player hears at the table: a sound and a line for each event.
#include "games/window/table_announcer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qv {
namespace {

struct Heard {
    std::vector<std::string> lines;
    // The form lookup answers "<key:form>", so each expected line shows which key and which form
    // the announcer chose; the count lookup returns the key alone.
    TableVoice voice()
    {
        return {
            [this](std::string_view sound) { lines.push_back("sound " + std::string(sound)); },
            [this](const std::string& text) { lines.push_back("say " + text); },
            {[](std::string_view key, int form) { return "<" + std::string(key) + ":" + std::to_string(form) + ">"; },
             [](std::string_view key, std::int64_t) { return std::string(key); }}};
    }
};

TEST(TableAnnouncer, EachEventHasItsSoundAndItsWords)
{
    // The second field reaches the lookup as the form, as Eve's 1 and Bob's 0 show in the expected
    // lines; the third marks the own user, who hears nothing on joining or leaving.
    const TableUserName bob{"Bob", 0, false};
    const TableUserName eve{"Eve", 1, false};
    const TableUserName me{"Anna", 1, true};
    struct {
        const char* name;
        std::function<void(TableAnnouncer&)> event;
        std::vector<std::string> heard;
    } cases[] = {
        {"joins",
         [&](TableAnnouncer& a) { a.userJoined(eve); },
         {"sound user_connected.ogg", "say Eve <_app_user_joins:1>"}},
        {"leaves",
         [&](TableAnnouncer& a) { a.userLeft(bob); },
         {"sound user_disconnected.ogg", "say Bob <_app_user_leaves:0>"}},
        {"own arrival is silent", [&](TableAnnouncer& a) { a.userJoined(me), a.userLeft(me); }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder and announcer for each case, so lines never carry over from one event
        // to the next.
        Heard heard;
        TableAnnouncer announcer(heard.voice());
        c.event(announcer);
        EXPECT_EQ(heard.lines, c.heard);
    }
}

} // namespace
} // namespace qv
