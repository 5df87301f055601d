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

// "+5 runits! And that makes 105 runits!" in the language's words.
std::string RunitsAnnouncement(const LangSource& lang, int newValue, int delta);

} // namespace qv
