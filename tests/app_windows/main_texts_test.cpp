/*
 * Tests the text helpers that the main window uses, GetAppTitle, StatusBarTexts,
 * RunitsAnnouncement and HiddenAnnouncement, with a FakeLang. The fake returns a key unchanged
 * when it holds no text for it and renders a formatted key as "key:argument", which is why most
 * expected strings are made of keys. Each helper is pure, so every case is one call compared with
 * its text.
 */
#include "app/main_texts.h"

#include "fakes/main_form_hosts.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qvtest;

TEST(MainTexts, Title)
{
    FakeLang lang;
    lang.texts["_app_title"] = "Nuvik Vuvav";
    // Builds TitleFacts from the six facts a case varies; the fields left out keep their defaults.
    const auto facts = [](bool channel, ReadyState s, bool signedIn, int role, bool invisible, UserPresence p) {
        TitleFacts f;
        f.channelExists = channel;
        f.state = s;
        f.signedIn = signedIn;
        f.role = role;
        f.invisible = invisible;
        f.presence = p;
        return f;
    };
    using R = ReadyState;
    using P = UserPresence;
    TitleFacts portable;
    portable.portable = true;
    // Without a sign-in the connection state picks the word, and Online alone still shows
    // authorising; once signed in the role key is added, 1 user, 2 moder, 3 admin, and an
    // invisible user shows as invisible whatever the presence.
    const std::pair<TitleFacts, std::string> cases[] = {
        {TitleFacts{}, "Nuvik Vuvav"},
        {portable, "Nuvik Vuvav (_app_portable)"},
        {facts(true, R::Offline, false, 0, false, P::Offline), "Nuvik Vuvav (_app_userstatus_offline)"},
        {facts(true, R::Connecting, false, 0, false, P::Offline), "Nuvik Vuvav (_app_connect)"},
        {facts(true, R::Authorization, false, 0, false, P::Offline), "Nuvik Vuvav (_app_authorize)"},
        {facts(true, R::Online, false, 0, false, P::Offline), "Nuvik Vuvav (_app_authorize)"},
        {facts(true, R::Online, true, 1, false, P::Online),
         "Nuvik Vuvav - _app_userrole_user (_app_userstatus_online)"},
        {facts(true, R::Online, true, 3, false, P::Play), "Nuvik Vuvav - _app_userrole_admin (_app_userstatus_play)"},
        {facts(true, R::Online, true, 2, true, P::Wait),
         "Nuvik Vuvav - _app_userrole_moder (_app_userstatus_invisible)"},
        {facts(true, R::Connecting, true, 1, false, P::Away), "Nuvik Vuvav (_app_userstatus_away)"},
    };
    for (const auto& [f, expected] : cases)
        EXPECT_EQ(GetAppTitle(lang, f), expected);
    // With the user's name: a plain user is named, a higher role follows the name.
    const std::pair<int, std::string> named[] = {
        {1, "Nuvik Vuvav - Ann (_app_userstatus_online)"},
        {2, "Nuvik Vuvav - Ann, _app_userrole_moder (_app_userstatus_online)"},
    };
    for (const auto& [role, expected] : named) {
        TitleFacts f = facts(true, R::Online, true, role, false, P::Online);
        f.displayName = "Ann";
        EXPECT_EQ(GetAppTitle(lang, f), expected);
    }
}

TEST(MainTexts, StatusBar)
{
    FakeLang lang;
    StatusUser nobody;
    StatusUser ann{1, "Ann", 105};
    using Panels = std::array<std::string, 3>;
    // A user who is not signed in gets "-" and ";"; ann's runits panel shows the 7 passed in, not
    // the 105 she holds.
    EXPECT_EQ(StatusBarTexts(lang, nobody, 7), (Panels{"-", ";", "-"}));
    EXPECT_EQ(StatusBarTexts(lang, ann, 7), (Panels{"Ann", "_app_runits_of:7", "-"}));
    // CurrentRunits takes the user's own 105 instead of a passed value.
    EXPECT_EQ(StatusBarTexts(lang, ann, CurrentRunits), (Panels{"Ann", "_app_runits_of:105", "-"}));
}

TEST(MainTexts, RunitsAnnouncement)
{
    FakeLang lang;
    // Only a positive change gets a "+": 5 gives "+…:5", while -5 and 0 are shown as they are.
    EXPECT_EQ(RunitsAnnouncement(lang, 105, 5), "+_app_runits_of:5! _app_and_that _app_runits_of:105!");
    EXPECT_EQ(RunitsAnnouncement(lang, 95, -5), "_app_runits_of:-5! _app_and_that _app_runits_of:95!");
    EXPECT_EQ(RunitsAnnouncement(lang, 100, 0), "_app_runits_of:0! _app_and_that _app_runits_of:100!");
}

TEST(MainTexts, HiddenAnnouncementNamesTheWayBack)
{
    FakeLang lang;
    lang.texts["_app_title"] = "Nuvik Vuvav";
    lang.texts["_app_hidden_show_by_hot_key"] = "%s is hidden. To show it, press Ctrl+Alt+T.";
    lang.texts["_app_hidden_show_by_tray"] = "%s is hidden. To show it, choose its icon in the system tray.";
    EXPECT_EQ(HiddenAnnouncement(lang, ShowWay::HotKey), "Nuvik Vuvav is hidden. To show it, press Ctrl+Alt+T.");
    EXPECT_EQ(HiddenAnnouncement(lang, ShowWay::Tray),
              "Nuvik Vuvav is hidden. To show it, choose its icon in the system tray.");
    // With no text set for this key, the fake returns the key itself, so nothing is filled in.
    EXPECT_EQ(HiddenAnnouncement(lang, ShowWay::StartAgain), "_app_hidden_show_by_start");
}
