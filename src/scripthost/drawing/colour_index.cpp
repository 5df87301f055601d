/*
 * Converts between script colour indexes and 0xRRGGBB values through the core's ClrToRGB and
 * RGBToClr, masking off bits above the 24 colour bits.
 */
#include "scripthost/drawing/colour_index.h"

#include "core/glob.h"

namespace qv {

std::uint32_t ColourIndexToRgb(int index, std::uint32_t custom)
{
    if (index < 0 || index >= ColourCount)
        return custom;
    return static_cast<std::uint32_t>(ClrToRGB(static_cast<std::int32_t>(custom), index)) & 0xFFFFFF;
}

int RgbToColourIndex(std::uint32_t custom, std::uint32_t rgb)
{
    return RGBToClr(static_cast<std::int32_t>(custom), static_cast<std::int32_t>(rgb & 0xFFFFFF));
}

} // namespace qv
