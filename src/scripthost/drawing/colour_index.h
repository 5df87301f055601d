// The script colour index (146 named colours) and its 0xRRGGBB values, over the
// application core's colour table, with unsigned values as Qt takes them.
#pragma once

#include <cstdint>

namespace qv {

inline constexpr int ColourCount = 146;
inline constexpr int ColourBlack = 0;
inline constexpr int ColourWhite = 88;
inline constexpr int ColourDefault = 144;
inline constexpr int ColourCustom = 145;

// The 0xRRGGBB value of an index; the custom index (and any index out of
// range) gives `custom`.
std::uint32_t ColourIndexToRgb(int index, std::uint32_t custom);
// The highest index whose value is `rgb`; `custom` itself and unknown values
// give the custom index.
int RgbToColourIndex(std::uint32_t custom, std::uint32_t rgb);

} // namespace qv
