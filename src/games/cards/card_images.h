// The built-in card images (faces, jokers, backs, empty places, masks and
// shades), found in the resource table as bitmaps ("BMP") under the names
// the image manager derives from a card's image file: cards\default\01c.bmp is
// "CARDS_DEFAULT_01C_BMP".
#pragma once

namespace qv::cards {

inline constexpr int BuiltInCardImageCount = 73;

// Makes every built-in card image findable (read when first asked for).
void AddCardImageResources();

// How many built-in card images there are. Asking reads the start of each
// image's data, so a start does not ask.
int BuiltInCardImageFiles();

} // namespace qv::cards
