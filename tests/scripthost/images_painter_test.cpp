/*
 * Checks the image manager's cache, path rules and size caps, the painter's properties and
 * drawing, and the colour index table. The Images fixture writes two PNGs into a scratch folder,
 * one under cards. It also registers a 9 by 14 green BMP as a built-in resource, and gives each
 * manager a SteppedTickSource that the manager reads to age its cache. The painter and colour
 * tests need no fixture.
 */
#include "fakes/script_objects.h"
#include "support/qt_scratch_dir.h"
#include "support/hostile_names.h"

#include "core/resources.h"
#include "scripthost/drawing/colour_index.h"
#include "scripthost/drawing/image_manager.h"
#include "scripthost/drawing/painter.h"

#include <QBuffer>
#include <QDir>

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Builds a one-colour w by h image, both for the fixture's files and for the expected pixels of
// the painter test.
QImage solid(int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

class Images : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = dir.path().toStdString();
        QDir(dir.path()).mkpath("cards");
        solid(6, 5, Qt::red).save(dir.filePath("cards/ace.png"));
        solid(3, 3, Qt::blue).save(dir.filePath("dot.png"));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        solid(9, 14, Qt::green).save(&buffer, "BMP");
        // No file is written for this bitmap, so a lookup of cards\default\01c.bmp can only be
        // answered from the resource.
        AddResource("BMP", "CARDS_DEFAULT_01C_BMP", bytes.toStdString());
    }
    test::QtScratchDir dir;
    std::string folder;
    // Time moves only when a test calls advance, so the purge can be checked without waiting.
    SteppedTickSource clock;
};

// Names are trimmed and lower-cased before lookup, so both spellings give the same object, and
// SetPath to a missing folder keeps the old path. After 61 seconds on the clock, the next lookup
// purges ace: its handle turns invalid, only dot stays cached, and asking for ace loads it afresh.
TEST_F(Images, CacheByTrimmedLowerNameAndPurgeAfterAMinute)
{
    TImageManager images(clock);
    images.SetPath(folder);
    images.SetPath(folder + "/missing");
    EXPECT_EQ(images.path(), folder);
    TBitMapImage *a = images.GetItems("  CARDS/ACE.PNG ");
    EXPECT_EQ(a, images.GetItems("cards/ace.png"));
    EXPECT_EQ(a->width(), 6);
    EXPECT_EQ(a->fileName(), folder + "/cards/ace.png");
    ScriptHandle<TBitMapImage> handle = a;
    clock.advance(61 * 1000);
    TBitMapImage *dot = images.GetItems("dot.png");
    EXPECT_EQ(dot->width(), 3);
    EXPECT_FALSE(handle.isValid());  // purged: scripts get an error, not a stale image
    EXPECT_EQ(images.count(), 1);
    EXPECT_EQ(images.GetItems("cards/ace.png")->fileName(), folder + "/cards/ace.png");
}

TEST_F(Images, BuiltInBitmapsNamesThatLeaveTheFolderAndSizeCaps)
{
    TImageManager images(clock);
    images.SetPath(folder);
    TBitMapImage *card = images.GetItems("cards\\default\\01c.bmp");
    EXPECT_EQ(card->width(), 9);
    EXPECT_EQ(card->height(), 14);
    // Missing files and names that climb out of the folder, are absolute or carry a drive all fail
    // the same way, with a message starting "File not found: ".
    for (const char *bad : {"nothing.bmp", "../secret.png", "/etc/passwd", "cards/../../x.png", "c:\\x.bmp"}) {
        try {
            images.GetItems(bad);
            ADD_FAILURE() << bad;
        } catch (const TScriptError &e) {
            EXPECT_EQ(std::string(e.what()).rfind("File not found: ", 0), 0u) << bad;
        }
    }
    // An image one pixel wider than MaxImageSide throws. CreateBlank turns a width of 2 into 4 and
    // caps a huge width at MaxImageSide.
    solid(MaxImageSide + 1, 2, Qt::black).save(dir.filePath("huge.png"));
    EXPECT_THROW(images.GetItems("huge.png"), TScriptError);
    auto blank = TBitMapImage::CreateBlank(2, 100, 0);
    EXPECT_EQ(blank->width(), 4);
    EXPECT_EQ(blank->height(), 100);
    EXPECT_EQ(TBitMapImage::CreateBlank(1 << 30, -5, 0)->width(), MaxImageSide);
}

TEST_F(Images, HostileNamesNeverLeaveTheFolder)
{
    // An image under the name the table's names climb out to, beside the folder.
    QDir(dir.path()).mkpath("content");
    solid(3, 3, Qt::red).save(dir.filePath("escape.txt"), "PNG");
    TImageManager images(clock);
    images.SetPath(folder + "/content");
    // Each name in the shared list must throw, even with a readable image placed beside the
    // content folder.
    for (const auto &[name, why] : test::hostileNames())
        EXPECT_THROW(images.GetItems(name), TScriptError) << why;
}

// Without a target the painter reports ColourDefault and text size 0, even after size 40 is set.
// Capturing a blank image marks it changed and gives white, size 20 and stroke style, and a size
// of 25 reads back as 24. Once the image is released, the painter reports no target again.
TEST(Painter, PropertiesWithAndWithoutTarget)
{
    TPainter painter;
    EXPECT_EQ(painter.paintColor(), ColourDefault);
    EXPECT_EQ(painter.paintTextSize(), 0);
    painter.setPaintTextSize(40);
    auto image = TBitMapImage::CreateBlank(10, 10, 0);
    painter.Capture(image.get());
    EXPECT_TRUE(image->changed());
    EXPECT_EQ(painter.paintColor(), ColourWhite);
    EXPECT_EQ(painter.paintTextSize(), 20);
    EXPECT_EQ(painter.paintStyle(), psStroke);
    painter.setPaintTextSize(25);
    EXPECT_EQ(painter.paintTextSize(), 24);
    painter.setPaintColor(58);  // clRed
    EXPECT_EQ(painter.paintColor(), 58);
    EXPECT_GT(painter.TextWidth("Hello"), painter.TextWidth("H"));
    image.reset();  // the painter never owns its target
    EXPECT_EQ(painter.paintColor(), ColourDefault);
    painter.drawPoint(1, 1);
}

TEST(Painter, DrawingMatchesAReferenceImage)
{
    auto source = TBitMapImage::CreateBlank(4, 4, 0);
    source->image().fill(Qt::blue);
    auto image = TBitMapImage::CreateBlank(24, 16, 0);
    TPainter painter;
    painter.Capture(image.get());
    // Stretching the 4 by 4 source to 10 by 10 at the origin fills only pixels 0 to 8 in each
    // direction, as the expected image shows.
    painter.DrawStretchBitmap(source.get(), 0, 0, 10, 10);  // pixels 0..8
    painter.setPaintStyle(psFill);
    painter.setPaintColor(58);  // red fill with the pen colour
    // In fill style the rectangle at 12,0 covers exactly 4 by 3 pixels in the pen colour; in
    // stroke style the one at 17,0 outlines columns 17 to 21 and rows 0 to 3 in the brush colour.
    painter.drawRectangle(12, 0, 4, 3);
    painter.setPaintStyle(psStroke);
    painter.SetBrushColor(97);  // green frame in the brush colour
    painter.drawRectangle(17, 0, 5, 4);
    painter.setPaintColor(0);
    painter.drawPoint(23, 15);
    painter.drawPoint(99, 99);  // outside: ignored

    QImage expected = solid(24, 16, Qt::white);
    auto put = [&](int x0, int y0, int w, int h, QColor c) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                expected.setPixelColor(x, y, c);
    };
    put(0, 0, 9, 9, Qt::blue);
    put(12, 0, 4, 3, QColor(0xFF0000));
    const QColor green(0x008000);
    put(17, 0, 5, 1, green);
    put(17, 3, 5, 1, green);
    put(17, 0, 1, 4, green);
    put(21, 0, 1, 4, green);
    put(23, 15, 1, 1, Qt::black);
    // Both images are converted to RGB32 so that alpha and premultiplication play no part in the
    // comparison.
    EXPECT_EQ(image->image().convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
}

// ColourIndexToRgb returns its second argument for ColourCustom and for -1, and the table colour
// for other indexes. RgbToColourIndex gives ColourCustom for a zero second argument and when both
// arguments are equal.
TEST(ColourIndex, TableLookupsBothWays)
{
    EXPECT_EQ(RgbToColourIndex(0x123456, 0x000000), ColourCustom);
    EXPECT_EQ(RgbToColourIndex(0x123456, 0xFF00FF), 60);
    EXPECT_EQ(RgbToColourIndex(0x123456, 0x00FFFF), 116);
    EXPECT_EQ(RgbToColourIndex(0x00FFFF, 0x00FFFF), ColourCustom);
    EXPECT_EQ(ColourIndexToRgb(ColourCustom, 0xABCDEF), 0xABCDEFu);
    EXPECT_EQ(ColourIndexToRgb(143, 0xABCDEF), 0u);
    EXPECT_EQ(ColourIndexToRgb(-1, 7), 7u);
}

} // namespace
