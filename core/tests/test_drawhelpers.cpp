/*
 * Checks the drawing helpers by painting into small images in memory and reading single pixels
 * back, and checks the font, icon, fitting and path helpers by their return values and changed
 * arguments. A drawing test takes a black image from blank, paints through a QPainter, ends it and
 * then compares colours through pixelRef. Gradient and fitting helpers also rewrite the rectangle
 * they are given, so it is set up afresh for each call and checked afterwards. Some font results
 * depend on the screen resolution.
 */
#include "drawhelpers.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Gives the colour as 0x00BBGGRR, so pure red reads 0x0000FF and blue 0xFF0000 in the
// expectations.
COLORREF pixelRef(const QImage& image, int x, int y)
{
    return RefFromColor(image.pixelColor(x, y));
}

// Black makes a pixel that no helper touched read back as 0.
QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

} // namespace

TEST(DrawHelpers, ColourRefsConvert)
{
    EXPECT_EQ(ColorFromRef(0xFF0000), QColor(0, 0, 255)); // 0x00BBGGRR: blue
    // Red goes into the lowest byte, so the components appear in reverse order in the number.
    EXPECT_EQ(RefFromColor(QColor(0x12, 0x34, 0x56)), 0x563412u);
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412u);
}

TEST(DrawHelpers, FillBackgroundDefaultsToTheSkinColour)
{
    QImage image = blank(20, 10);
    QPainter p(&image);
    FillBackground(&p);
    // Set between the two fills: the red one reaches only columns and rows 0 to 4, so (5, 5) must
    // still show the default colour.
    p.setClipRect(0, 0, 5, 5);
    FillBackground(&p, 0x0000FF);
    p.end();
    EXPECT_EQ(pixelRef(image, 19, 9), 0xC2E6FFu);
    EXPECT_EQ(pixelRef(image, 4, 4), 0x0000FFu);
    EXPECT_EQ(pixelRef(image, 5, 5), 0xC2E6FFu);
}

TEST(DrawHelpers, GradientBands)
{
    // No solid bands: 30 bands of 10 pixels over 300; the last one 96 % of the way.
    QImage image = blank(4, 300);
    QPainter p(&image);
    QRect rect(0, 0, 4, 300);
    FillGradientRect(&p, rect, 0x000000, 0x0000C8, 0, 0);
    p.end();
    // Without solid bands there is nothing to cut off, so the rectangle comes back as it went in.
    EXPECT_EQ(rect, QRect(0, 0, 4, 300));
    for (int band = 0; band < 30; ++band) {
        // The percentage is rounded down before it is applied: band 1 starts at row 10, 1000 / 300
        // gives 3 %, and 200 * 3 / 100 gives 6. Rounding once at the end would give other values
        // for some bands.
        const int expected = 200 * (band * 10 * 100 / 300) / 100;
        EXPECT_EQ(GetRValue(pixelRef(image, 0, band * 10)), expected) << band;
        // A band is one flat colour: its last row at the right edge matches its first row at the
        // left.
        EXPECT_EQ(pixelRef(image, 3, band * 10 + 9), pixelRef(image, 0, band * 10)) << band;
    }
    // Row 299 lies in the band that starts at 290, at 96 %, so the end colour 200 is not reached.
    EXPECT_EQ(GetRValue(pixelRef(image, 0, 299)), 192);

    // Solid bands: 100 % counts as 95; the rectangle shrinks past the bands.
    struct Case
    {
        // The bottom share is taken from what the top band leaves. With 10 and 50 over 100 rows,
        // the top takes 10 and the bottom half of the other 90, which leaves 45 rows from row 10.
        int topPercent, bottomPercent;
        QRect after;
    } cases[] = {
        {100, 0, QRect(0, 95, 4, 5)},
        {10, 50, QRect(0, 10, 4, 45)},
        {0, 16, QRect(0, 0, 4, 84)},
    };
    for (const Case& c : cases) {
        QImage img = blank(4, 100);
        QPainter q(&img);
        QRect r(0, 0, 4, 100);
        FillGradientRect(&q, r, 0x0000FF, 0xFF0000, c.topPercent, c.bottomPercent);
        q.end();
        EXPECT_EQ(r, c.after) << c.topPercent << "/" << c.bottomPercent;
        // The row above the remaining rectangle is the last one of the solid top band. Without a
        // top band that row would be -1, outside the image; the check below the rectangle is
        // guarded for the same reason.
        if (c.topPercent > 0) {
            EXPECT_EQ(pixelRef(img, 0, c.after.top() - 1), 0x0000FFu);
        }
        if (c.bottomPercent > 0) {
            EXPECT_EQ(pixelRef(img, 0, c.after.bottom() + 1), 0xFF0000u);
        }
    }
}

TEST(DrawHelpers, GradientStaysInsideTheClipBox)
{
    QImage image = blank(10, 100);
    QPainter p(&image);
    p.setClipRect(2, 0, 3, 100);
    QRect rect(0, 0, 10, 100);
    FillGradientRect(&p, rect, 0xFFFFFF, 0xFFFFFF, 0, 0);
    p.end();
    // The rectangle handed back is narrowed to the clip, columns 2 to 4, so a caller that goes on
    // using it no longer has the full width.
    EXPECT_EQ(rect.left(), 2);
    EXPECT_EQ(rect.width(), 3);
    EXPECT_EQ(pixelRef(image, 1, 50), 0u);
    EXPECT_EQ(pixelRef(image, 2, 50), 0xFFFFFFu);
}

TEST(DrawHelpers, HeaderGradient)
{
    // One row taller than the header, because the line under it is drawn on row 30, just outside
    // the rectangle.
    QImage image = blank(300, 31);
    QPainter p(&image);
    DrawHeaderGradient(&p, QRect(0, 0, 300, 30));
    p.end();
    EXPECT_EQ(pixelRef(image, 0, 5), RGB(235, 242, 198));
    EXPECT_EQ(pixelRef(image, 2, 5), RGB(235, 242, 198));
    // The blend at column 140 is 138/140 of the way to white, and the fractions are cut off: 235 +
    // 19.7, 242 + 12.8 and 198 + 56.2 all become 254. Column 141 is the first one expected to be
    // fully white.
    const double f = 138.0 / 140;
    EXPECT_EQ(pixelRef(image, 140, 5), RGB(int(235 + 20 * f), int(242 + 13 * f), int(198 + 57 * f)));
    EXPECT_EQ(pixelRef(image, 141, 5), 0xFFFFFFu);
    EXPECT_EQ(pixelRef(image, 299, 29), 0xFFFFFFu);
    EXPECT_EQ(pixelRef(image, 0, 30), 0x828AA8u);
    EXPECT_EQ(pixelRef(image, 299, 30), 0x828AA8u); // up to the right edge, which it leaves out
}

TEST(DrawHelpers, BlendColor)
{
    struct Case
    {
        COLORREF a, b;
        // The share of b in 256ths, from 0 for a alone to 256 for b alone. At 64, red is 255 * 192
        // / 256 = 191 (0xBF) and blue 255 * 64 / 256 = 63 (0x3F), both rounded down.
        int weight;
        COLORREF expected;
    } cases[] = {
        {0x000000, 0xFFFFFF, 128, 0x7F7F7F}, {0xFFFFFF, 0x000000, 128, 0x7F7F7F},
        {0x102030, 0x405060, 0, 0x102030},   {0x102030, 0x405060, 256, 0x405060},
        {0x0000FF, 0xFF0000, 64, 0x3F00BF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendColor(c.a, c.b, c.weight), c.expected)
            << std::hex << c.a << " " << c.b << " " << c.weight;
}

TEST(DrawHelpers, MakeFontUsesTheStandInFaceAndScreenResolution)
{
    QFont font;
    ASSERT_TRUE(MakeFont(&font, QStringLiteral("ＭＳ Ｐゴシック"), 9, true, false));
    // QFont reports the family that was asked for, so this holds whether or not the font is
    // installed.
    EXPECT_EQ(font.family(), QStringLiteral("IPAPGothic"));
    // A point is 1/72 inch, so the size in pixels follows the vertical resolution of the screen.
    EXPECT_EQ(font.pixelSize(), 9 * ScreenDpiY() / 72);
    EXPECT_EQ(font.weight(), QFont::Bold);
    ASSERT_TRUE(MakeFontEx(&font, QStringLiteral("Sans"), 12, false, true, true, true));
    EXPECT_EQ(font.family(), QStringLiteral("Sans"));
    EXPECT_TRUE(font.underline());
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.fixedPitch());
    EXPECT_EQ(SubstituteFontFace(QStringLiteral("ＭＳ 明朝")), QStringLiteral("IPAMincho"));
    // The space in this name is the wide ideographic one, unlike the ASCII space in the first
    // call; both spellings must lead to the same face.
    EXPECT_EQ(SubstituteFontFace(QStringLiteral("ＭＳ　Ｐゴシック")), QStringLiteral("IPAPGothic"));
}

TEST(DrawHelpers, MakeFontAt96DpiGivesTwelvePixelsForNinePoints)
{
    // The fixed result holds only at this resolution: 9 * 96 / 72 = 12.
    if (ScreenDpiY() != 96)
        GTEST_SKIP() << "screen is not 96 dpi";
    QFont font;
    MakeFont(&font, QStringLiteral("MS UI Gothic"), 9, false, false);
    EXPECT_EQ(font.pixelSize(), 12);
}

TEST(DrawHelpers, FittingImagesIntoBoxes)
{
    struct Case
    {
        int w, h;
        QRect box;
        // When false, a smaller image keeps its size and is only centred. 1600x1200 in a 200 box
        // shrinks to 200x150 with 25 rows above it; 1000x2000 in a box 101 wide becomes 50x100,
        // and the spare 51 columns put 25 on the left, so x is 5 + 25 = 30.
        bool enlarge;
        QRect expected;
    } cases[] = {
        {1600, 1200, QRect(0, 0, 200, 200), false, QRect(0, 25, 200, 150)},
        {100, 50, QRect(0, 0, 200, 200), false, QRect(50, 75, 100, 50)},
        {100, 50, QRect(0, 0, 200, 200), true, QRect(0, 50, 200, 100)},
        {50, 100, QRect(10, 10, 200, 200), true, QRect(60, 10, 100, 200)},
        {300, 100, QRect(0, 0, 0, 100), true, QRect(0, 0, 0, 100)}, // a box without width is left alone
        {1000, 2000, QRect(5, 5, 101, 100), false, QRect(30, 5, 50, 100)},
    };
    for (const Case& c : cases) {
        QRect box = c.box;
        FitSizeInRect(c.w, c.h, box, c.enlarge);
        EXPECT_EQ(box, c.expected) << c.w << "x" << c.h;
        QRect box2 = c.box;
        // Only the size of the source rectangle counts; its offset of 7 must not show in the
        // result.
        FitRectInRect(QRect(7, 7, c.w, c.h), box2, c.enlarge);
        EXPECT_EQ(box2, c.expected);
        // These go in as the size of the box and come out as the fitted size, with no position.
        int bw = c.box.width(), bh = c.box.height();
        FitSize(c.w, c.h, bw, bh, c.enlarge);
        if (c.box.width() > 0) {
            EXPECT_EQ(bw, c.expected.width()) << c.w << "x" << c.h;
            EXPECT_EQ(bh, c.expected.height());
        }
    }
}

TEST(DrawHelpers, LinesLeaveOutTheirEndPoint)
{
    QImage image = blank(10, 10);
    QPainter p(&image);
    DrawLine(&p, 1, 1, 6, 1, 0x0000FF, PS_SOLID, 1);
    // An etched line is two pixels thick: grey on the given coordinates and white beside them.
    DrawEtchedLine(&p, 1, 4, 6, 4);
    DrawEtchedLine(&p, 8, 1, 8, 6);
    p.end();
    EXPECT_EQ(pixelRef(image, 1, 1), 0x0000FFu);
    EXPECT_EQ(pixelRef(image, 5, 1), 0x0000FFu);
    EXPECT_EQ(pixelRef(image, 6, 1), 0u);
    EXPECT_EQ(pixelRef(image, 3, 4), 0x808080u);
    EXPECT_EQ(pixelRef(image, 3, 5), 0xFFFFFFu); // below a horizontal line
    EXPECT_EQ(pixelRef(image, 8, 3), 0x808080u);
    EXPECT_EQ(pixelRef(image, 9, 3), 0xFFFFFFu); // right of a vertical line
    EXPECT_EQ(pixelRef(image, 8, 6), 0u);
}

TEST(DrawHelpers, IconsByNameOrPath)
{
    // An unknown name or number gives a null pixmap, which callers can test for.
    EXPECT_TRUE(LoadIconByName(QStringLiteral("no-such-icon"), 16, 16).isNull());
    EXPECT_TRUE(LoadIconById(99999, 16, 16).isNull());
    const QString file = QDir::tempPath() + "/tovik-icon-test.png";
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    ASSERT_TRUE(icon.save(file));
    // A file path is accepted in place of a name, and the 32-pixel picture comes back scaled to
    // the size asked for.
    const QPixmap loaded = LoadIconByName(file, 16, 16);
    EXPECT_EQ(loaded.size(), QSize(16, 16));
    // Read again (each opening of a dialog does), it is the same picture: one read afresh would leave one
    // more copy in the pixmap cache each time.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(LoadIconByName(file, 16, 16).cacheKey(), loaded.cacheKey());
    QFile::remove(file);
}

TEST(DrawHelpers, PathsWrapOverTheirLinesAndLoseTheirMiddleLast)
{
    QFont font(SubstituteFontFace(QStringLiteral("MS UI Gothic")));
    // Set in pixels so that the widths below do not change with the resolution, and before the
    // metrics are built, since QFontMetrics does not follow later changes to the font.
    font.setPixelSize(12);
    const QFontMetrics metrics(font);
    const QString deep =
        QStringLiteral("/home/sato/ゾルペッタデータ/写真管理/書庫/国道一号線舗装工事（その２）/"
                       "施工状況写真（橋梁下部工）/工区01");
    const struct
    {
        QString path;
        int width;
        int maxLines;
        int lines;
        // True when line breaks are the only thing added; false when part of the path had to be
        // left out to fit the lines.
        bool whole;
    } cases[] = {
        {QStringLiteral("/home/sato/未整理"), 480, 2, 1, true},
        {deep, 400, 2, 2, true},
        {deep, 160, 2, 2, false},
        {deep, 100, 1, 1, false},
        {QStringLiteral("/写真𠮷管理/𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷"), 40, 3, 3, false},
    };
    for (const auto& c : cases) {
        const QString text = WrapPathToLines(c.path, metrics, c.width, c.maxLines);
        const QStringList lines = text.split('\n');
        EXPECT_EQ(lines.size(), c.lines) << qPrintable(text);
        for (const QString& line : lines) {
            EXPECT_LE(metrics.horizontalAdvance(line), c.width) << qPrintable(line);
            // 0xD842 is the first half of the surrogate pair for 𠮷, so a line ending in it would
            // have lost the second half.
            EXPECT_FALSE(line.endsWith(QChar::fromUcs2(0xD842))) << "a character cut in two";
        }
        EXPECT_EQ(QString(text).remove('\n') == c.path, c.whole) << qPrintable(text);
        // The start and the last folder always show.
        EXPECT_TRUE(text.startsWith(c.path.left(1))) << qPrintable(text);
        // The 40-pixel case is exempt, as three characters of its last folder need not fit on a
        // line that narrow.
        if (c.width >= 100)
            EXPECT_TRUE(text.endsWith(c.path.right(3))) << qPrintable(text);
    }
}
