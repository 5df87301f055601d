// The main window's texts, as pure functions of the language and a few facts:
// the title, the three status-bar panels and the spoken runits change.
#pragma once

#include "app/app_ports.h"
#include "app/connection_status.h"

#include <array>
#include <climits>
#include <string>

namespace qv {

struct TitleFacts {
    bool portable = false;
    bool channelExists = false; // the request channel runs and a user record exists
    ReadyState state = ReadyState::Offline;
    bool signedIn = false;
    int role = 0;
    bool invisible = false;
    UserPresence presence = UserPresence::Offline;
    std::string displayName; // of the signed-in user
};

std::string GetAppTitle(const LangSource& lang, const TitleFacts& facts);

struct StatusUser {
    int role = 0;            // 0: nobody is signed in
    std::string displayName; // composed from nickname, first, last and account name
    int runits = 0;
};

// Stands for "the user's own runits" in UpdateStatusBar.
inline constexpr int CurrentRunits = INT_MIN;

std::array<std::string, 3> StatusBarTexts(const LangSource& lang, const StatusUser& user, int runits);

// The way back to a hidden main window: the show hot key where it works (an
// X11 session that granted it), else the tray icon, else a new start (which
// brings the running program to the front).
enum class ShowWay {
    HotKey,
    Tray,
    StartAgain
};

// "Nuvik Vuvav is hidden. To show it, press Ctrl+Alt+T." in the language's words.
std::string HiddenAnnouncement(const LangSource& lang, ShowWay way);

// "+5 runits! And that makes 105 runits!" in the language's words.
std::string RunitsAnnouncement(const LangSource& lang, int newValue, int delta);

} // namespace qv
