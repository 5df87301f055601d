// Application-wide constants and records that every subsystem reads.
// Filled once at start on the main thread and read-only afterwards.
#pragma once

#include <string>
#include <string_view>

namespace qv {

inline constexpr std::string_view AppVersion = "0.0.0.168";
inline constexpr std::string_view AppPlatform = "win64";
inline constexpr std::string_view AppChannel = "R";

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

extern TDirs Dirs;

} // namespace qv
