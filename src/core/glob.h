// Application-wide constants and records that every subsystem reads.
// Filled on the main thread (the folders by the main window's creation) before
// other threads start, and read-only for every other thread afterwards.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::string_view AppVersion = "0.0.0.168";
inline constexpr std::string_view AppPlatform = "win64";
inline constexpr std::string_view AppChannel = "R";

// A request without a reply for this long has failed.
inline constexpr std::chrono::seconds RequestTimeout{30};
// Sounds and images unused for this long are freed.
inline constexpr std::chrono::seconds IdlePurgeAge{60};
// The size of one voice chunk of the table chat, in kilobytes.
inline constexpr int VoiceChunkKilobytes = 64;

// The name of the per-user data folder and of the private temporary folder.
inline constexpr std::string_view AppFolderName = "Nuvik.Vuvav";

// Request keywords that scripts may not send themselves. Two keywords stand twice;
// the table is kept as the service knows it.
inline constexpr std::array<std::string_view, 22> ReservedRequestKeywords = {
    "get",        "goout",      "tgsm",         "saveconf",     "changeconf", "saveprivconf", "changeprivconf",
    "msgtxt",     "msgvc",      "updtgamconn",  "updtmngr",     "starttgame", "readytgame",   "overtgame",
    "drawtgame",  "changeconf", "getauthtoken", "outplrstgame", "changeuser", "updtmngr",     "sendcmd",
    "invcapwear",
};

using TStringArray = std::vector<std::string>;
using TBytesArray = std::vector<std::uint8_t>;

enum TGender {
    g_male,
    g_female,
    g_neuter
};

// A downloadable content: its address, its size in bytes and two values that only
// the interface cache reads.
struct THSH {
    std::string u;
    std::int32_t s = 0;
    std::uint32_t c = 0;
    std::string m;
};

// The folder record. Paths are UTF-8 and use "/" as delimiter.
struct TDirs {
    std::string Root;      // the program's own folder, with a trailing "/"
    std::string Data;      // data folder (portable or per-user)
    std::string Temp;      // temporary folder, private to the user
    std::string Logs;      // Data + "/logs"
    std::string Sounds;    // installation folder + "sounds"
    std::string Developer; // Data + "/developer"
    std::string Cache;     // Data + "/cache"
    std::string Langs;     // installation folder + "langs/"
};

// The client-update record, written from reply headers.
struct TUpdater {
    bool Exists = false;
    bool Silent = false;
    std::string Version;
    std::string URL;
    std::int32_t Size = 0;
};

extern TDirs Dirs;
extern TUpdater Updater;
// Two-letter code of the system's language, set by the main window's creation.
extern std::string SystemLanguage;
// True when the data folder is the installation folder's "data" folder.
extern bool PortableMode;
// True once the application has started to close.
extern bool AppClosing;
// The administrator account names the service announced.
extern TStringArray ServerList_au;

// The colours of the script colour enum, 0xRRGGBB; the last three have no colour.
enum TColor : int {
    clrBlack,
    clrPaleGreen,
    clrDarkOrchid,
    clrYellowGreen,
    clrSienna,
    clrBrown,
    clrDarkGray,
    clrLightBlue,
    clrHoneyDew,
    clrPaleTurquoise,
    clrLightSteelBlue,
    clrPowderBlue,
    clrFireBrick,
    clrDarkGoldenRod,
    clrMediumOrchid,
    clrRosyBrown,
    clrDarkKhaki,
    clrSilver,
    clrNavy,
    clrMediumVioletRed,
    clrIndianRed,
    clrPeru,
    clrVioletRed,
    clrFeldspar,
    clrChocolate,
    clrTan,
    clrLightGrey,
    clrDarkBlue,
    clrPaleVioletRed,
    clrThistle,
    clrOrchid,
    clrGoldenRod,
    clrCrimson,
    clrGainsboro,
    clrPlum,
    clrBurlyWood,
    clrLightCyan,
    clrLavender,
    clrDarkSalmon,
    clrViolet,
    clrPaleGoldenRod,
    clrLightCoral,
    clrKhaki,
    clrAliceBlue,
    clrGreenYellow,
    clrAzure,
    clrSandyBrown,
    clrWheat,
    clrBeige,
    clrWhiteSmoke,
    clrMintCream,
    clrGhostWhite,
    clrSalmon,
    clrAntiqueWhite,
    clrLinen,
    clrLightGoldenRodYellow,
    clrMidnightBlue,
    clrOldLace,
    clrRed,
    clrFuchsia,
    clrMagenta,
    clrDeepPink,
    clrOrangeRed,
    clrTomato,
    clrHotPink,
    clrCoral,
    clrDarkOrange,
    clrLightSalmon,
    clrOrange,
    clrLightPink,
    clrPink,
    clrGold,
    clrPeachPuff,
    clrNavajoWhite,
    clrMoccasin,
    clrBisque,
    clrMistyRose,
    clrBlanchedAlmond,
    clrPapayaWhip,
    clrLavenderBlush,
    clrSeaShell,
    clrCornsilk,
    clrLemonChiffon,
    clrFloralWhite,
    clrSnow,
    clrYellow,
    clrLightYellow,
    clrIvory,
    clrWhite,
    clrDodgerBlue,
    clrMediumBlue,
    clrLightSeaGreen,
    clrForestGreen,
    clrBlue,
    clrDarkGreen,
    clrSeaGreen,
    clrDarkSlateGray,
    clrGreen,
    clrTeal,
    clrLimeGreen,
    clrDarkCyan,
    clrMediumSeaGreen,
    clrTurquoise,
    clrRoyalBlue,
    clrSteelBlue,
    clrDarkSlateBlue,
    clrMediumTurquoise,
    clrDeepSkyBlue,
    clrIndigo,
    clrDarkTurquoise,
    clrDarkOliveGreen,
    clrCadetBlue,
    clrMediumSpringGreen,
    clrLime,
    clrSpringGreen,
    clrAqua,
    clrCyan,
    clrCornflowerBlue,
    clrMediumAquaMarine,
    clrDimGray,
    clrSlateBlue,
    clrOliveDrab,
    clrSlateGray,
    clrLightSlateGray,
    clrMediumSlateBlue,
    clrLawnGreen,
    clrChartreuse,
    clrAquamarine,
    clrMaroon,
    clrPurple,
    clrOlive,
    clrGray,
    clrLightSlateBlue,
    clrSkyBlue,
    clrLightSkyBlue,
    clrBlueViolet,
    clrDarkRed,
    clrDarkMagenta,
    clrSaddleBrown,
    clrDarkSeaGreen,
    clrLightGreen,
    clrMediumPurple,
    clrDarkViolet,
    clrNone,
    clrDefault,
    clrCustom,
};
inline constexpr int ColorCount = clrCustom + 1;

// The names of the colours without their prefix, in enum order ("Black", ...).
extern const std::array<std::string_view, ColorCount> ColorNames;
extern const std::array<std::int32_t, ColorCount> ColorTable;

// The colour of an enum value; clrCustom gives the custom value. An index outside
// the enum gives the custom value too (scripts hand these numbers over).
std::int32_t ClrToRGB(std::int32_t custom, int index);
// The enum value of a colour: clrCustom for the custom value, else the highest
// index holding it, else clrCustom.
TColor RGBToClr(std::int32_t custom, std::int32_t value);

} // namespace qv
