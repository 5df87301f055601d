/*
 * Connects the program to the desktop and maps built-in resource names to fixed numbers. Sounds
 * are numbered from FirstSoundId by their place in BuiltInSounds. Cards are numbered from
 * FirstCardId: the 52 faces by rank and suit, then the extras by their place in CardExtras.
 * Inserting a name in either list therefore moves every number after it.
 */
#include "core/funcs_system.h"

#include "core/files.h"
#include "core/log.h"
#include "core/outside_names.h"
#include "platform/launch.h"
#include "platform/system_language.h"

#include <array>

namespace qv {

namespace {

constexpr int FirstSoundId = 1235;
constexpr std::array<std::string_view, 14> BuiltInSounds = {
    "AUTHORIZE_OGG",   "BEEP_LONG_OGG", "BEEP_SHORT_OGG", "CLICK_OGG",         "CLOCK_OGG",
    "EDITOR_OGG",      "ERROR_OGG",     "INFO_OGG",       "QUESTION_OGG",      "RECORD_START_OGG",
    "RECORD_STOP_OGG", "REQUEST_OGG",   "UPDATER_OGG",    "VOICE_MESSAGE_OGG",
};

constexpr int FirstCardId = 11235;
constexpr std::string_view CardPrefix = "CARDS_DEFAULT_";
constexpr std::string_view CardSuffix = "_BMP";
// The card images after the 52 faces, in identifier order.
constexpr std::array<std::string_view, 21> CardExtras = {
    "BACK1",    "BACK2",    "BACK3",      "BOTTOM01",  "BOTTOM02", "BOTTOM04",   "BOTTOM05",
    "BOTTOM06", "BOTTOM07", "CARDMASK",   "J1",        "J2",       "J3",         "J4",
    "SHADE",    "SHADOW00", "SHADOW00IM", "SHADOW00M", "SHADOW01", "SHADOW01IM", "SHADOW01M",
};

// The identifier offset of a card face "01C".."13S", or -1.
int faceIndex(std::string_view face)
{
    constexpr std::string_view Suits = "CDHS";
    // Any leading '0' or '1' passes this check, so ranks 14 to 19 get through it and are refused
    // by the range test below.
    if (face.size() != 3 || face[0] < '0' || face[0] > '1' || face[1] < '0' || face[1] > '9')
        return -1;
    const int rank = (face[0] - '0') * 10 + (face[1] - '0');
    const auto suit = Suits.find(face[2]);
    if (rank < 1 || rank > 13 || suit == std::string_view::npos)
        return -1;
    // Faces go rank by rank, with the suits in CDHS order: "05H" has rank 5 and suit 2, giving (5
    // - 1) * 4 + 2 = 18.
    return (rank - 1) * 4 + static_cast<int>(suit);
}

} // namespace

bool LaunchURL(const std::string& url, bool direct, const UrlOpener& opener)
{
    const bool opened = openWebAddress(url, opener);
    if (!opened)
        writeLog("Web address not opened: " + url);
    // The failure is logged in both forms; the direct form only hides the outcome from the caller.
    return !direct && opened;
}

std::string GetSystemLanguage()
{
    return systemLanguage();
}

int ShiftToHotKeyMods(Qt::KeyboardModifiers shift)
{
    int mods = 0;
    if (shift & Qt::AltModifier)
        mods |= 1;
    if (shift & Qt::ControlModifier)
        mods |= 2;
    if (shift & Qt::ShiftModifier)
        mods |= 4;
    // Ctrl with Shift gives 2 | 4 = 6; any other modifier is ignored.
    return mods;
}

int SoundResourceId(std::string_view resourceName)
{
    // The match is exact and case-sensitive: "CLICK_OGG" is at place 3 and gets 1238, while
    // "click_ogg" gets 0.
    for (std::size_t i = 0; i < BuiltInSounds.size(); ++i) {
        if (BuiltInSounds[i] == resourceName)
            return FirstSoundId + static_cast<int>(i);
    }
    return 0;
}

int CardResourceId(std::string_view resourceName)
{
    if (!resourceName.starts_with(CardPrefix) || !resourceName.ends_with(CardSuffix))
        return 0;
    // The text between prefix and suffix, such as "05H" from "CARDS_DEFAULT_05H_BMP".
    const std::string_view card =
        resourceName.substr(CardPrefix.size(), resourceName.size() - CardPrefix.size() - CardSuffix.size());
    if (const int face = faceIndex(card); face >= 0)
        return FirstCardId + face;
    // The extras follow the faces: "BACK1" gives 11235 + 52 = 11287, and the last one,
    // "SHADOW01M", gives 11307.
    for (std::size_t i = 0; i < CardExtras.size(); ++i) {
        if (CardExtras[i] == card)
            return FirstCardId + 52 + static_cast<int>(i);
    }
    return 0;
}

std::string PrepareScriptFile(const std::string& folder, std::string_view name)
{
    auto path = parseOutsidePath(name);
    if (!path)
        return {};
    std::string& file = path->parts.back();
    // Only the last dot of the last part counts: "a/b.lua" gives "a/b.qvs", "x.tar.gz" gives
    // "x.tar.qvs", and a name without a dot stays as it is.
    if (const auto dot = file.rfind('.'); dot != std::string::npos)
        file = file.substr(0, dot) + ".qvs";
    std::string dir = folder;
    // Every part but the last becomes a folder under `folder`.
    for (std::size_t i = 0; i + 1 < path->parts.size(); ++i)
        dir += "/" + path->parts[i];
    MakeDirs(dir);
    return dir + "/" + file;
}

} // namespace qv
