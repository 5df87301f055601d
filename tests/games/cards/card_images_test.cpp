// The built-in card images: all of them, by the names the image manager asks for.
#include "core/resources.h"
#include "games/cards/card_code.h"
#include "games/cards/card_images.h"
#include "scripthost/drawing/image_manager.h"

#include <gtest/gtest.h>

namespace qv::cards {
namespace {

TEST(CardImages, EveryImageIsThereAtCardSize)
{
    AddCardImageResources();
    ASSERT_EQ(BuiltInCardImageFiles(), BuiltInCardImageCount);
    std::vector<std::string> names;
    for (const char* suit : {"C", "D", "H", "S"})
        for (int value = 1; value <= 13; ++value)
            names.push_back((value < 10 ? "0" : "") + std::to_string(value) + suit);
    for (const char* other : {"J1",       "J2",       "J3",        "J4",         "BACK1",    "BACK2",     "BACK3",
                              "BOTTOM01", "BOTTOM02", "BOTTOM04",  "BOTTOM05",   "BOTTOM06", "BOTTOM07",  "CARDMASK",
                              "SHADE",    "SHADOW00", "SHADOW00M", "SHADOW00IM", "SHADOW01", "SHADOW01M", "SHADOW01IM"})
        names.push_back(other);
    ASSERT_EQ(names.size(), std::size_t(BuiltInCardImageCount));
    for (const std::string& name : names) {
        const auto bytes = FindResource("BMP", "CARDS_DEFAULT_" + name + "_BMP");
        ASSERT_TRUE(bytes) << name;
        const QImage image = QImage::fromData(QByteArray::fromStdString(*bytes));
        EXPECT_EQ(image.size(), QSize(90, 140)) << name;
    }
}

TEST(CardImages, TheImageManagerFindsACardByItsFile)
{
    AddCardImageResources();
    // No folder of the interface holds it: the built-in bitmap answers.
    const auto ace = TBitMapImage::Create("", CardImageFile("cards\\", "default", CardFaceName(1, 1, "")), 0);
    EXPECT_EQ(ace->width(), 90);
    // Faces differ from each other and from the back.
    const auto back = TBitMapImage::Create("", CardImageFile("cards\\", "default", "back1"), 0);
    const auto king = TBitMapImage::Create("", CardImageFile("cards\\", "default", CardFaceName(13, 3, "")), 0);
    EXPECT_NE(ace->image(), back->image());
    EXPECT_NE(ace->image(), king->image());
}

} // namespace
} // namespace qv::cards
