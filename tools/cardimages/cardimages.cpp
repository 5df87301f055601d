// Draws the program's built-in card images: 52 faces, four jokers, three backs,
// empty-place frames, a mask and shades, 90 x 140 pixels each. Faces carry
// large indices and suit signs in strong colours so that they read well at a
// glance. The images are committed under resources/cards/default; run
//   cardimages <folder>
// to draw them again (from the worktree: build-test/bin/cardimages resources/cards/default).
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>

namespace {

// Every image is drawn at this size, and all drawing coordinates below are in these pixels.
constexpr int CardWidth = 90;
constexpr int CardHeight = 140;
// One corner radius is shared by bodies, frames and masks, so their outlines match.
constexpr qreal Corner = 8;
const QColor Red(200, 0, 0);
const QColor Black(20, 20, 20);

// Suit signs as paths in a unit box (0..1), so that no font is needed for them.
QPainterPath suitPath(int suit)
{
    // With winding fill, overlapping parts such as the club leaves and stem fill as one shape
    // instead of leaving holes where they cross.
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    // Suit 1 is clubs, 2 diamonds, 3 hearts and any other value spades; 2 and 3 are drawn red
    // throughout.
    switch (suit) {
    case 1: // clubs: three leaves and a stem
        path.addEllipse(QRectF(0.28, 0.02, 0.44, 0.44));
        path.addEllipse(QRectF(0.02, 0.36, 0.44, 0.44));
        path.addEllipse(QRectF(0.54, 0.36, 0.44, 0.44));
        path.moveTo(0.44, 0.5);
        path.lineTo(0.56, 0.5);
        path.lineTo(0.68, 1.0);
        path.lineTo(0.32, 1.0);
        path.closeSubpath();
        break;
    case 2: // diamonds
        path.moveTo(0.5, 0.0);
        path.lineTo(0.9, 0.5);
        path.lineTo(0.5, 1.0);
        path.lineTo(0.1, 0.5);
        path.closeSubpath();
        break;
    case 3: // hearts
        path.moveTo(0.5, 0.28);
        // The heart goes from the notch at (0.5, 0.28) round the left lobe down to the point at
        // (0.5, 1.0), then up the right side and back to the notch.
        path.cubicTo(0.5, 0.0, 0.0, 0.0, 0.0, 0.32);
        path.cubicTo(0.0, 0.6, 0.35, 0.75, 0.5, 1.0);
        path.cubicTo(0.65, 0.75, 1.0, 0.6, 1.0, 0.32);
        path.cubicTo(1.0, 0.0, 0.5, 0.0, 0.5, 0.28);
        break;
    default: // spades: an upside-down heart and a stem
        path.moveTo(0.5, 0.0);
        path.cubicTo(0.35, 0.25, 0.0, 0.38, 0.0, 0.62);
        path.cubicTo(0.0, 0.92, 0.42, 0.9, 0.46, 0.72);
        path.lineTo(0.32, 1.0);
        path.lineTo(0.68, 1.0);
        path.lineTo(0.54, 0.72);
        path.cubicTo(0.58, 0.9, 1.0, 0.92, 1.0, 0.62);
        path.cubicTo(1.0, 0.38, 0.65, 0.25, 0.5, 0.0);
        break;
    }
    return path;
}

void drawSuit(QPainter& painter, int suit, const QRectF& box)
{
    QTransform transform;
    // Translating and then scaling maps the unit box onto box. For box (11, 33, 22, 22) the point
    // (0.5, 1.0) lands at (22, 55).
    transform.translate(box.left(), box.top());
    transform.scale(box.width(), box.height());
    painter.fillPath(transform.map(suitPath(suit)), suit == 2 || suit == 3 ? Red : Black);
}

QImage blankCard()
{
    // A transparent fill keeps the pixels outside the rounded corners see-through in the PNG.
    QImage image(CardWidth, CardHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

void drawCardBody(QPainter& painter, const QColor& fill, const QColor& border)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(border, 2));
    painter.setBrush(fill);
    // Inset by one pixel, so the 2-pixel pen is not cut off at the image edge.
    painter.drawRoundedRect(QRectF(1, 1, CardWidth - 2, CardHeight - 2), Corner, Corner);
}

QFont indexFont(int pixels)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setPixelSize(pixels);
    return font;
}

// The index and suit sign in the top-left corner; drawn twice, the second time
// turned half round for the bottom-right corner.
void drawCorner(QPainter& painter, const QString& index, int suit)
{
    // The two-character "10" gets 24-pixel text, smaller than the 28 used for single characters,
    // so it fits the 40-pixel-wide box.
    painter.setFont(indexFont(index.size() > 1 ? 24 : 28));
    painter.setPen(suit == 2 || suit == 3 ? Red : Black);
    painter.drawText(QRectF(3, 2, 40, 30), Qt::AlignHCenter | Qt::AlignTop, index);
    drawSuit(painter, suit, QRectF(11, 33, 22, 22));
}

QString indexText(int value)
{
    // Entry 0 is empty so that values 1 to 13 index directly: 1 gives "A", 10 gives "10" and 13
    // gives "K".
    static const char* const names[] = {"", "A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    return QString::fromLatin1(names[value]);
}

QImage face(int value, int suit)
{
    QImage image = blankCard();
    QPainter painter(&image);
    drawCardBody(painter, Qt::white, QColor(60, 60, 60));
    drawCorner(painter, indexText(value), suit);
    // save and restore keep the half turn away from the drawing in the middle. Moving to the far
    // corner and turning 180 degrees sends (3, 2) to (87, 138), so the second corner sits bottom
    // right, upside down.
    painter.save();
    painter.translate(CardWidth, CardHeight);
    painter.rotate(180);
    drawCorner(painter, indexText(value), suit);
    painter.restore();
    // A large sign in the middle; picture cards also show their letter big.
    if (value >= 11) {
        painter.setFont(indexFont(44));
        painter.setPen(suit == 2 || suit == 3 ? Red : Black);
        painter.drawText(QRectF(20, 28, 50, 50), Qt::AlignCenter, indexText(value));
        drawSuit(painter, suit, QRectF(33, 78, 24, 24));
    } else {
        // Ace and number cards show one sign, 44 pixels across, centred on the card's middle at
        // (45, 70).
        drawSuit(painter, suit, QRectF(23, 48, 44, 44));
    }
    return image;
}

QImage joker(int suit)
{
    QImage image = blankCard();
    QPainter painter(&image);
    drawCardBody(painter, Qt::white, QColor(60, 60, 60));
    const QColor colour = suit == 2 || suit == 3 ? Red : Black;
    painter.setPen(colour);
    painter.setFont(indexFont(17));
    const QString word = QStringLiteral("JOKER");
    // The letters of JOKER stand one above another down the left edge, 18 pixels apart.
    for (int i = 0; i < word.size(); ++i)
        painter.drawText(QRectF(4, 4 + i * 18, 18, 18), Qt::AlignCenter, word.mid(i, 1));
    // A star in the middle.
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Ten points alternate between radius 26 and radius 11 to make a five-pointed star around
        // (52, 76). Starting at a quarter turn puts the first tip straight up, and the sine is
        // subtracted because y grows downward.
        const qreal radius = i % 2 == 0 ? 26 : 11;
        const qreal angle = M_PI / 2 + i * M_PI / 5;
        const QPointF point(52 + radius * std::cos(angle), 76 - radius * std::sin(angle));
        i == 0 ? star.moveTo(point) : star.lineTo(point);
    }
    star.closeSubpath();
    painter.fillPath(star, colour);
    // A small suit sign at the bottom right is what tells the four jokers apart.
    drawSuit(painter, suit, QRectF(62, 112, 20, 20));
    return image;
}

QImage back(const QColor& base, const QColor& line, int pattern)
{
    QImage image = blankCard();
    QPainter painter(&image);
    drawCardBody(painter, Qt::white, QColor(60, 60, 60));
    const QRectF inner(6, 6, CardWidth - 12, CardHeight - 12);
    painter.setBrush(base);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(inner, 4, 4);
    painter.setClipRect(inner);
    painter.setPen(QPen(line, 2));
    // Lines run at 45 degrees every 10 pixels. k starts at -CardHeight so that lines starting left
    // of the card still cross it, and the clip keeps them inside the inner area. Pattern 1 draws
    // one direction only; the other patterns add the crossing direction.
    for (int k = -CardHeight; k < CardWidth + CardHeight; k += 10) {
        painter.drawLine(QPointF(k, 0), QPointF(k + CardHeight, CardHeight));
        if (pattern != 1)
            painter.drawLine(QPointF(k, CardHeight), QPointF(k + CardHeight, 0));
    }
    if (pattern == 3) {
        painter.setBrush(line);
        // The disc is centred on the card's middle at (45, 70).
        painter.drawEllipse(QRectF(30, 55, 30, 30));
    }
    return image;
}

// An empty place: a frame where a pile may be laid.
QImage bottom(const QColor& colour, Qt::PenStyle style, int suit)
{
    QImage image = blankCard();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 3-pixel pen on a rectangle inset by 2 keeps the frame inside the image.
    painter.setPen(QPen(colour, 3, style));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(2, 2, CardWidth - 4, CardHeight - 4), Corner, Corner);
    if (suit > 0) {
        // The suit sign is drawn at half opacity inside the frame.
        painter.setOpacity(0.5);
        drawSuit(painter, suit, QRectF(25, 50, 40, 40));
    }
    return image;
}

QImage filledShape(const QColor& colour, qreal shift)
{
    QImage image = blankCard();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // shift moves only the top-left corner in, while the right and bottom edges stay at the card's
    // edge. With shift 4 the shape spans 4 to 90 by 4 to 140.
    painter.drawRoundedRect(QRectF(shift, shift, CardWidth - shift, CardHeight - shift), Corner, Corner);
    return image;
}

QImage inverted(QImage image)
{
    // InvertRgba inverts alpha too. Opaque black becomes fully transparent, and transparent pixels
    // become opaque white, so the inverted mask covers everything outside the shape.
    image.invertPixels(QImage::InvertRgba);
    return image;
}

bool save(const QDir& folder, const QString& name, const QImage& image)
{
    const QString file = folder.filePath(name + QStringLiteral(".png"));
    // A failed write is reported and returned, not fatal, so main goes on with the remaining
    // images.
    if (image.save(file, "PNG"))
        return true;
    std::fprintf(stderr, "cardimages: cannot write %s\n", qPrintable(file));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Set unconditionally so the tool runs without a display; QGuiApplication is still needed for
    // fonts and painting.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: cardimages <folder>\n");
        // Exit code 2 is for wrong usage, and 1 for a folder or file that cannot be written.
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    // mkpath(".") creates the folder and any parents, and succeeds when the folder already exists.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cardimages: cannot make %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    // Index 0 is unused, so suits 1 to 4 map to the letters c, d, h and s.
    static const char suitLetters[] = "?cdhs";
    for (int suit = 1; suit <= 4; ++suit) {
        // Values are padded to two digits, so value 1 of suit 1 is saved as "01c" and value 12 of
        // suit 3 as "12h". The jokers are saved as j1 to j4.
        for (int value = 1; value <= 13; ++value)
            ok &= save(folder, QStringLiteral("%1%2").arg(value, 2, 10, QLatin1Char('0')).arg(QChar(suitLetters[suit])),
                       face(value, suit));
        ok &= save(folder, QStringLiteral("j%1").arg(suit), joker(suit));
    }
    // back1 is a blue lattice, back2 red lines in one direction only, and back3 a green lattice
    // with a disc.
    ok &= save(folder, QStringLiteral("back1"), back(QColor(20, 60, 160), QColor(120, 160, 230), 2));
    ok &= save(folder, QStringLiteral("back2"), back(QColor(160, 20, 30), QColor(230, 130, 130), 1));
    ok &= save(folder, QStringLiteral("back3"), back(QColor(20, 110, 50), QColor(140, 210, 150), 3));
    const QColor frame(30, 90, 40);
    // Frames come plain solid, dashed, and solid with each of the four suit signs.
    ok &= save(folder, QStringLiteral("bottom01"), bottom(frame, Qt::SolidLine, 0));
    ok &= save(folder, QStringLiteral("bottom02"), bottom(frame, Qt::DashLine, 0));
    ok &= save(folder, QStringLiteral("bottom04"), bottom(frame, Qt::SolidLine, 1));
    ok &= save(folder, QStringLiteral("bottom05"), bottom(frame, Qt::SolidLine, 2));
    ok &= save(folder, QStringLiteral("bottom06"), bottom(frame, Qt::SolidLine, 3));
    ok &= save(folder, QStringLiteral("bottom07"), bottom(frame, Qt::SolidLine, 4));
    // cardmask is the card shape in opaque black; shade is the same shape at alpha 90.
    ok &= save(folder, QStringLiteral("cardmask"), filledShape(Qt::black, 0));
    ok &= save(folder, QStringLiteral("shade"), filledShape(QColor(0, 0, 0, 90), 0));
    // Each shadow set has a translucent shape at alpha 60, an opaque mask of that shape and the
    // mask's inverse, here for a shift of 4 and below for a shift of 8.
    const QImage shadow = filledShape(QColor(0, 0, 0, 60), 4);
    const QImage shadowMask = filledShape(Qt::black, 4);
    ok &= save(folder, QStringLiteral("shadow00"), shadow);
    ok &= save(folder, QStringLiteral("shadow00m"), shadowMask);
    ok &= save(folder, QStringLiteral("shadow00im"), inverted(shadowMask));
    const QImage wideShadow = filledShape(QColor(0, 0, 0, 60), 8);
    const QImage wideMask = filledShape(Qt::black, 8);
    ok &= save(folder, QStringLiteral("shadow01"), wideShadow);
    ok &= save(folder, QStringLiteral("shadow01m"), wideMask);
    ok &= save(folder, QStringLiteral("shadow01im"), inverted(wideMask));
    // Because each result is combined with &=, a failure does not stop the run: every image is
    // tried, and any failure gives exit code 1.
    return ok ? 0 : 1;
}
