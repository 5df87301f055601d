/*
 * Holds the color index tables and converts between an index and a packed RGB value, with the
 * caller's custom value standing in for indices outside the table and for values found nowhere in
 * it.
 */
#include "core/glob.h"

namespace qv {

// Display names, ColorCount of them, indexed like ColorTable.
const std::array<std::string_view, ColorCount> ColorNames = {
    "Black", "PaleGreen", "DarkOrchid", "YellowGreen", "Sienna", "Brown", "DarkGray", "LightBlue",
    "HoneyDew", "PaleTurquoise", "LightSteelBlue", "PowderBlue", "FireBrick", "DarkGoldenRod",
    "MediumOrchid", "RosyBrown", "DarkKhaki", "Silver", "Navy", "MediumVioletRed", "IndianRed",
    "Peru", "VioletRed", "Feldspar", "Chocolate", "Tan", "LightGrey", "DarkBlue", "PaleVioletRed",
    "Thistle", "Orchid", "GoldenRod", "Crimson", "Gainsboro", "Plum", "BurlyWood", "LightCyan",
    "Lavender", "DarkSalmon", "Violet", "PaleGoldenRod", "LightCoral", "Khaki", "AliceBlue",
    "GreenYellow", "Azure", "SandyBrown", "Wheat", "Beige", "WhiteSmoke", "MintCream", "GhostWhite",
    "Salmon", "AntiqueWhite", "Linen", "LightGoldenRodYellow", "MidnightBlue", "OldLace", "Red",
    "Fuchsia", "Magenta", "DeepPink", "OrangeRed", "Tomato", "HotPink", "Coral", "DarkOrange",
    "LightSalmon", "Orange", "LightPink", "Pink", "Gold", "PeachPuff", "NavajoWhite", "Moccasin",
    "Bisque", "MistyRose", "BlanchedAlmond", "PapayaWhip", "LavenderBlush", "SeaShell", "Cornsilk",
    "LemonChiffon", "FloralWhite", "Snow", "Yellow", "LightYellow", "Ivory", "White", "DodgerBlue",
    "MediumBlue", "LightSeaGreen", "ForestGreen", "Blue", "DarkGreen", "SeaGreen", "DarkSlateGray",
    "Green", "Teal", "LimeGreen", "DarkCyan", "MediumSeaGreen", "Turquoise", "RoyalBlue",
    "SteelBlue", "DarkSlateBlue", "MediumTurquoise", "DeepSkyBlue", "Indigo", "DarkTurquoise",
    "DarkOliveGreen", "CadetBlue", "MediumSpringGreen", "Lime", "SpringGreen", "Aqua", "Cyan",
    "CornflowerBlue", "MediumAquaMarine", "DimGray", "SlateBlue", "OliveDrab", "SlateGray",
    "LightSlateGray", "MediumSlateBlue", "LawnGreen", "Chartreuse", "Aquamarine", "Maroon",
    "Purple", "Olive", "Gray", "LightSlateBlue", "SkyBlue", "LightSkyBlue", "BlueViolet", "DarkRed",
    "DarkMagenta", "SaddleBrown", "DarkSeaGreen", "LightGreen", "MediumPurple", "DarkViolet",
    "None", "Default", "Custom",
};

// The value for each color index. Several indices share a value, so converting a value back does
// not always give the index it came from; the search order in RGBToClr decides which one is
// returned.
const std::array<std::int32_t, ColorCount> ColorTable = {
    0x000000, 0x98FB98, 0x9932CC, 0x9ACD32, 0xA0522D, 0xA52A2A, 0xA9A9A9, 0xADD8E6, 0xADFF2F,
    0xAFEEEE, 0xB0C4DE, 0xB0E0E6, 0xB22222, 0xB8860B, 0xBA55D3, 0xBC8F8F, 0xBDB76B, 0xC0C0C0,
    0x000080, 0xC71585, 0xCD5C5C, 0xCD853F, 0xD02090, 0xD19275, 0xD2691E, 0xD2B48C, 0xD3D3D3,
    0x00008B, 0xD87093, 0xD8BFD8, 0xDA70D6, 0xDAA520, 0xDC143C, 0xDCDCDC, 0xDDA0DD, 0xDEB887,
    0xE0FFFF, 0xE6E6FA, 0xE9967A, 0xEE82EE, 0xEEE8AA, 0xF08080, 0xF0E68C, 0xF0F8FF, 0xF0FFF0,
    0xF0FFFF, 0xF4A460, 0xF5DEB3, 0xF5F5DC, 0xF5F5F5, 0xF5FFFA, 0xF8F8FF, 0xFA8072, 0xFAEBD7,
    0xFAF0E6, 0xFAFAD2, 0x191970, 0xFDF5E6, 0xFF0000, 0xFF00FF, 0xFF00FF, 0xFF1493, 0xFF4500,
    0xFF6347, 0xFF69B4, 0xFF7F50, 0xFF8C00, 0xFFA07A, 0xFFA500, 0xFFB6C1, 0xFFC0CB, 0xFFD700,
    0xFFDAB9, 0xFFDEAD, 0xFFE4B5, 0xFFE4C4, 0xFFE4E1, 0xFFEBCD, 0xFFEFD5, 0xFFF0F5, 0xFFF5EE,
    0xFFF8DC, 0xFFFACD, 0xFFFAF0, 0xFFFAFA, 0xFFFF00, 0xFFFFE0, 0xFFFFF0, 0xFFFFFF, 0x1E90FF,
    0x0000CD, 0x20B2AA, 0x228B22, 0x0000FF, 0x006400, 0x2E8B57, 0x2F4F4F, 0x008000, 0x008080,
    0x32CD32, 0x008B8B, 0x3CB371, 0x40E0D0, 0x4169E1, 0x4682B4, 0x483D8B, 0x48D1CC, 0x00BFFF,
    0x4B0082, 0x00CED1, 0x556B2F, 0x5F9EA0, 0x00FA9A, 0x00FF00, 0x00FF7F, 0x00FFFF, 0x00FFFF,
    0x6495ED, 0x66CDAA, 0x696969, 0x6A5ACD, 0x6B8E23, 0x708090, 0x778899, 0x7B68EE, 0x7CFC00,
    0x7FFF00, 0x7FFFD4, 0x800000, 0x800080, 0x808000, 0x808080, 0x8470FF, 0x87CEEB, 0x87CEFA,
    0x8A2BE2, 0x8B0000, 0x8B008B, 0x8B4513, 0x8FBC8F, 0x90EE90, 0x9370D8, 0x9400D3, 0x000000,
    0x000000, 0x000000,
};

// Maps a color index to its table value; negative indices and any at or above clrCustom give the
// caller's custom value instead.
std::int32_t ClrToRGB(std::int32_t custom, int index)
{
    // Example: ClrToRGB(c, -1) and ClrToRGB(c, clrCustom) both return c, while index 0 returns
    // ColorTable[0].
    if (index < 0 || index >= clrCustom)
        return custom;
    return ColorTable[static_cast<std::size_t>(index)];
}

// Maps a value back to a color index: the custom value wins first, then the table is searched, and
// a value found nowhere falls back to clrCustom.
TColor RGBToClr(std::int32_t custom, std::int32_t value)
{
    // Checked before the table, so a custom value equal to some table entry still reports
    // clrCustom.
    if (value == custom)
        return clrCustom;
    // The search runs downward from clrCustom to 0, so of two indices holding the same value the
    // higher one is returned.
    for (int index = clrCustom; index >= 0; --index) {
        if (ColorTable[static_cast<std::size_t>(index)] == value)
            return static_cast<TColor>(index);
    }
    return clrCustom;
}

} // namespace qv
