// Application-wide constants and records that every subsystem reads.
#pragma once

#include <string_view>

namespace qv {

inline constexpr std::string_view AppVersion = "0.0.0.168";
inline constexpr std::string_view AppPlatform = "win64";
inline constexpr std::string_view AppChannel = "R";

} // namespace qv
