/*
 * Composes the main window's texts from the language source and the facts passed in, keeping no
 * state of its own. The title is the application's name with an optional portable mark and, once a
 * channel and user record exist, the user and a bracketed status. The status bar gets three panel
 * texts. The hidden-window and runits announcements fill language templates with the title or with
 * counted forms of the numbers.
 */
#include "app/main_texts.h"

#include "app/friend_rules.h"

namespace qv {

std::string GetAppTitle(const LangSource& lang, const TitleFacts& f)
{
    std::string title = lang.get("_app_title");
    if (f.portable)
        title += " (" + lang.get("_app_portable") + ")";
    // Without a channel and a user record the title stops at the name and the portable mark, with
    // no status in brackets.
    if (!f.channelExists)
        return title;
    // The signed-in user by name: the role of a plain user ("User") read in
    // its place sounds like a name that was never filled in.
    if (f.state == ReadyState::Online && f.signedIn) {
        // With a name, role 2 or above adds ", " and the role's word; role 1 or below shows the
        // name alone.
        if (f.displayName.empty())
            title += " - " + lang.get(RoleKey(f.role));
        else
            title += " - " + f.displayName + (f.role > 1 ? ", " + lang.get(RoleKey(f.role)) : std::string());
    }
    // The bracketed part is the presence when signed in (invisible overrides it), else the
    // connecting stage, else offline; not signed in but Authorization or Online reads as
    // authorizing.
    title += " (";
    if (f.signedIn)
        title += f.invisible ? lang.get("_app_userstatus_invisible") : lang.get(PresenceKey(int(f.presence)));
    else if (f.state == ReadyState::Connecting)
        title += lang.get("_app_connect");
    else if (f.state == ReadyState::Authorization || f.state == ReadyState::Online)
        title += lang.get("_app_authorize");
    else
        title += lang.get("_app_userstatus_offline");
    return title + ")";
}

std::array<std::string, 3> StatusBarTexts(const LangSource& lang, const StatusUser& user, int runits)
{
    // Role 0 means nobody is signed in, so the panels get placeholders.
    if (user.role == 0)
        return {"-", ";", "-"};
    // CurrentRunits (INT_MIN) picks the user's own count; any other value is shown as given.
    const int r = runits == CurrentRunits ? user.runits : runits;
    return {user.displayName, lang.getNumDecl("_app_runits_of", 0, r), "-"};
}

std::string HiddenAnnouncement(const LangSource& lang, ShowWay way)
{
    std::string text = lang.get(way == ShowWay::HotKey ? "_app_hidden_show_by_hot_key"
                                : way == ShowWay::Tray ? "_app_hidden_show_by_tray"
                                                       : "_app_hidden_show_by_start");
    // Only the first "%s" is replaced with the title; a text without one is returned unchanged.
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, lang.get("_app_title"));
    return text;
}

std::string RunitsAnnouncement(const LangSource& lang, int newValue, int delta)
{
    // A delta of 1 or more gets a leading "+"; 0 or less gets nothing added.
    const std::string d = (delta >= 1 ? "+" : "") + lang.getNumDecl("_app_runits_of", 0, delta);
    return d + "! " + lang.get("_app_and_that") + " " + lang.getNumDecl("_app_runits_of", 0, newValue) + "!";
}

} // namespace qv
