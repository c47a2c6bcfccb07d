/*
 * Holds the picture layer to its results on files, memory blocks and pixels: reading and writing
 * formats, scaled loads, turning, resizing, painting, colour chains and the reuse of large
 * buffers. The usual path is to build a picture with a known pattern, send it through a Kit call,
 * and compare result code, size and pixels with a table or with what Qt itself produces. Some
 * state outlives a call: the display mode, which its test restores, the file buffer a thread
 * keeps, and the picture buffers kept while a KitKeepPictureBuffers object lives. Tests of reuse
 * therefore depend on order: the keeper comes first, then a buffer is freed, then the next picture
 * is made.
 */
#include "imagefixtures.h"
#include "imaging/imaging.h"
#include "imaging/kitcolorchain.h"
#include "imaging/kitimagebuffer.h"
#include "sandbox.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QSet>
#include <gtest/gtest.h>
#include <malloc.h>
#include <thread>

using namespace Fixtures;

namespace {

// A row with exactSize false is still saved, recognised and loaded, but its size and pixels are
// not compared. A mono row has its two halves compared by brightness instead of colour.
struct RoundTrip
{
    const char* extension;
    int format;     // code written with and reported back
    bool mono;      // only black and white survive
    bool exactSize; // the format keeps the pixel size
};

// Every extension of the program's picture list that something here reads.
const RoundTrip kRoundTrips[] = {
    {"jpg", KitFormat::Jfif, false, true},      {"jpe", KitFormat::Jfif, false, true},
    {"jpeg", KitFormat::Jfif, false, true},     {"gif", KitFormat::Gif, false, true},
    {"bmp", KitFormat::Bmp, false, true},       {"ico", KitFormat::Ico, false, true},
    {"cur", KitFormat::Cur, false, true},       {"tif", KitFormat::Tiff, false, true},
    {"tiff", KitFormat::Tiff, false, true},     {"xpm", KitFormat::Xpm, false, true},
    {"pbm", KitFormat::Pnm, false, true},       {"png", KitFormat::Png, false, true},
    {"tga", KitFormat::Tga, false, true},       {"xbm", KitFormat::Xbm, true, true},
    {"pcx", KitFormat::Pcx, false, true},       {"dcx", KitFormat::Dcx, false, true},
    {"psd", KitFormat::Psd, false, true},       {"pct", KitFormat::Pict, false, true},
    {"ras", KitFormat::SunRaster, false, true}, {"xwd", KitFormat::Xwd, false, true},
    {"sgi", KitFormat::Sgi, false, true},       {"pcd", KitFormat::PhotoCd, false, false},
};

TEST(Imaging, EveryReadableFormatRoundTrips)
{
    const QString folder = TestSandbox::NewFolder("roundtrip");
    const KitBitmap source(TwoTone(40, 30));
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(c.extension);
        const QString path = folder + "picture." + c.extension;
        // One call with the same depth and quality arguments serves the whole table, so a new row
        // needs a format that accepts 0 and 20 here.
        ASSERT_EQ(KitSaveFile(path, source, c.format, 0, 20), KitError::Success);

        KitFileInfo info;
        ASSERT_EQ(KitGetFileInfo(path, &info), KitError::Success);
        // The code must come back as written, so spellings such as "jpg", "jpe" and "jpeg" share
        // one code.
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.fileSize, QFileInfo(path).size());

        KitBitmap loaded;
        ASSERT_EQ(KitLoadFile(path, &loaded), KitError::Success);
        if (!c.exactSize) {
            continue;
        }
        EXPECT_EQ(info.width, 40);
        EXPECT_EQ(info.height, 30);
        ASSERT_EQ(loaded.Width(), 40);
        ASSERT_EQ(loaded.Height(), 30);
        // Both points lie well inside their halves, in the middle row, so blurring along the
        // border between the colours does not reach them.
        const QRgb left = loaded.Image().pixel(5, 15);
        const QRgb right = loaded.Image().pixel(34, 15);
        if (c.mono) {
            // Qt's grey value of the blue is about 51 and of the cream about 237, so a fair
            // reduction to black and white puts them on either side of 128.
            EXPECT_LT(qGray(left), 128);
            EXPECT_GT(qGray(right), 128);
        } else {
            // The distance of 60 leaves room for formats that lose some colour, such as JPEG or a
            // palette, and is still far too small to confuse the two halves.
            EXPECT_LT(ColourDistance(left, qRgb(20, 40, 160)), 60);
            EXPECT_LT(ColourDistance(right, qRgb(250, 240, 200)), 60);
        }
    }
}

// A Windows metafile (nothing here writes one): a 40 x 30 placeable file that fills a blue rectangle.
QByteArray blueMetafile()
{
    // Sizes are counted in 16-bit words: 9 for the header and 5 + 5 + 7 + 4 + 7 + 3 for the
    // records make the 40 it states. The checksum is the exclusive or of the ten words before it,
    // so changing the bounds or the 72 needs a new one. The rectangle lists bottom, right, top,
    // left, so it covers the left 20 columns.
    const quint16 words[] = {
        0xCDD7, 0x9AC6, 0,      0,  0,      40,     30, 72, 0,
        0,      0x576F,                                        // placeable header, its checksum last
        1,      9,      0x0300, 40, 0,      1,      7,  0,  0, // metafile header (size 40 words)
        5,      0,      0x020B, 0,  0,                         // window origin 0, 0
        5,      0,      0x020C, 30, 40,                        // window extent 40 x 30
        7,      0,      0x02FC, 0,  0x2814, 0x00A0, 0,         // solid brush RGB(20, 40, 160)
        4,      0,      0x012D, 0,                             // select it
        7,      0,      0x041B, 30, 20,     0,      0,         // rectangle
        3,      0,      0,                                     // end
    };
    // The words go out as they lie in memory. The format wants the low byte first, so this relies
    // on a little-endian machine.
    return QByteArray(reinterpret_cast<const char*>(words), sizeof(words));
}

// MacPaint: a 512-byte header, then 720 rows of 72 bytes, each row two runs (left half black, right white).
QByteArray halfBlackMacPaint()
{
    QByteArray bytes(512, 0);
    for (int row = 0; row < 720; ++row) {
        // 0xDD is 221, and 257 - 221 gives the 36 repeats. Each run makes 36 x 8 = 288 pixels, so
        // two fill the width of 576. The length 4 is passed because the last byte is a zero, which
        // a plain C string would lose.
        bytes.append("\xDD\xFF\xDD\x00", 4); // 36 x 0xFF, 36 x 0x00
    }
    return bytes;
}

// Dr Halo: width, height, reserved, then per row its length and runs (20 x grey 10, 20 x grey 200, end).
QByteArray twoGreyDrHalo()
{
    QByteArray bytes("\x28\0\x1E\0\0\0", 6);
    for (int row = 0; row < 30; ++row) {
        // The row length 5 counts what follows it: two runs of two bytes and the closing zero.
        // 0x94 is 0x80 plus the repeat count 20.
        bytes.append("\x05\0\x94\x0A\x94\xC8\0", 7);
    }
    return bytes;
}

// WordPerfect graphics: file header, start record, one 40 x 30 1-bit bitmap record (literal rows), end
// record.
QByteArray halfSetWordPerfect()
{
    QByteArray bytes("\xFFWPC\x10\0\0\0\x01\x16\x01\0\0\0\0\0", 16);
    bytes.append("\x0F\x06\x01\0\x28\0\x1E\0", 8);
    QByteArray bitmap("\x28\0\x1E\0\x01\0\x4B\0\x4B\0", 10);
    for (int row = 0; row < 30; ++row) {
        // The leading 5 is the number of literal bytes that follow, and 5 x 8 bits make the row of
        // 40 pixels. The sample points at x 5 and 35 fall in a fully set and a fully clear byte.
        bitmap.append("\x05\xFF\xFF\x0F\0\0", 6);
    }
    bytes.append("\x0B\xFF", 2);
    // The 0xFF before this announces a length of two bytes, low one first. Ten bytes of bitmap
    // header and 30 rows of 6 make 190, written as 0xBE, 0x00, and taking it from the finished
    // block keeps it right when rows change.
    bytes.append(char(bitmap.size() & 0xFF));
    bytes.append(char(bitmap.size() >> 8));
    bytes.append(bitmap);
    bytes.append("\x10\0", 2);
    return bytes;
}

// Formats nothing here writes: small files built byte by byte, read through ImageMagick.
TEST(Imaging, ReadOnlyFormatsLoadThroughImageMagick)
{
    // Equal left and right points mean that no contrast is checked for that row. The metafile uses
    // this, because its colour is tested by itself after the loop.
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int format;
        QSize size;
        QPoint left;
        QPoint right;
    } cases[] = {
        {"drawing.wmf", blueMetafile(), KitFormat::Wmf, {40, 30}, {5, 15}, {5, 15}},
        {"paint.mac", halfBlackMacPaint(), KitFormat::MacPaint, {576, 720}, {10, 10}, {500, 10}},
        {"halo.cut", twoGreyDrHalo(), KitFormat::DrHalo, {40, 30}, {5, 10}, {35, 10}},
        {"graphic.wpg", halfSetWordPerfect(), KitFormat::Wpg, {40, 30}, {5, 10}, {35, 10}},
    };
    const QString folder = TestSandbox::NewFolder("readonly");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteAll(folder + c.name, c.bytes));
        KitFileInfo info;
        ASSERT_EQ(KitGetFileInfo(folder + c.name, &info), KitError::Success);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(QSize(info.width, info.height), c.size);
        KitBitmap bitmap;
        ASSERT_EQ(KitLoadFile(folder + c.name, &bitmap), KitError::Success);
        ASSERT_EQ(bitmap.Image().size(), c.size);
        if (c.left != c.right) {
            // Just the contrast is asked for, so the test does not settle which of the two halves
            // has to be the dark one.
            EXPECT_GT(ColourDistance(bitmap.Image().pixel(c.left), bitmap.Image().pixel(c.right)), 150);
        }
    }
    KitBitmap metafile;
    ASSERT_EQ(KitLoadFile(folder + "drawing.wmf", &metafile), KitError::Success);
    EXPECT_LT(ColourDistance(metafile.Image().pixel(5, 15), qRgb(20, 40, 160)), 30);
}

TEST(Imaging, JpegReportsExifOrJfifAndItsDepth)
{
    const QString folder = TestSandbox::NewFolder("jpeginfo");
    // Saving with the Exif code writes no Exif block, so the table below expects this file to be
    // reported as Jfif. The kind is read from the bytes, not remembered from the save.
    ASSERT_EQ(KitSaveFile(folder + "colour.jpg", KitBitmap(PhotoLike(64, 48)), KitFormat::Exif, 24, 41), 1);
    ASSERT_EQ(KitSaveFile(folder + "grey.jpg", KitBitmap(PhotoLike(64, 48)), KitFormat::Jfif, 8, 41), 1);
    // An Exif block right after the start marker makes it a camera picture.
    QByteArray exif = ReadAll(folder + "colour.jpg");
    // The segment length 0x0012 is 18: two bytes for the length itself, six for the Exif name and
    // ten for a little-endian TIFF header with an empty directory.
    const QByteArray app1 =
        QByteArray("\xFF\xE1\x00\x12", 4) + QByteArray("Exif\0\0", 6) + QByteArray("II*\0\x08\0\0\0\0\0", 10);
    // Offset 2 is right behind the two-byte start marker, so the new segment comes before anything
    // the encoder wrote.
    exif.insert(2, app1);
    ASSERT_TRUE(WriteAll(folder + "camera.jpg", exif));

    struct Case
    {
        const char* name;
        int format;
        int bits;
    } cases[] = {{"colour.jpg", KitFormat::Jfif, 24},
                 {"grey.jpg", KitFormat::Jfif, 8},
                 {"camera.jpg", KitFormat::Exif, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitFileInfo info;
        ASSERT_EQ(KitGetFileInfo(folder + c.name, &info), 1);
        EXPECT_EQ(info.format, c.format);
        EXPECT_EQ(info.bitsPerPixel, c.bits);
        EXPECT_EQ(QSize(info.width, info.height), QSize(64, 48));
        KitBitmap bitmap;
        ASSERT_EQ(KitLoadFile(folder + c.name, &bitmap), 1);
        EXPECT_EQ(bitmap.BitsPerPixel(), c.bits);
    }
}

TEST(Imaging, ScaledLoadGivesExactlyTheAskedSize)
{
    const QString folder = TestSandbox::NewFolder("scaled");
    ASSERT_EQ(KitSaveFile(folder + "big.jpg", KitBitmap(PhotoLike(1600, 1200)), KitFormat::Jfif, 24, 41), 1);
    ASSERT_EQ(KitSaveFile(folder + "odd.jpg", KitBitmap(PhotoLike(333, 777)), KitFormat::Jfif, 24, 41), 1);
    ASSERT_EQ(KitSaveFile(folder + "small.png", KitBitmap(PhotoLike(20, 10)), KitFormat::Png, 24, 0), 1);
    // The asked size wins over the proportions: 333 x 777 becomes 50 x 100. Sizes that are no
    // simple fraction of the original, a single pixel and an enlargement of the 20 x 10 picture
    // are covered too.
    struct Case
    {
        const char* name;
        QSize size;
    } cases[] = {
        {"big.jpg", {160, 120}}, {"big.jpg", {200, 150}}, {"big.jpg", {1600, 1200}}, {"big.jpg", {1, 1}},
        {"odd.jpg", {50, 100}},  {"odd.jpg", {41, 97}},   {"small.png", {40, 30}},   {"small.png", {7, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size.width()) + "x" +
                     std::to_string(c.size.height()));
        KitBitmap bitmap;
        KitFileInfo info;
        ASSERT_EQ(KitLoadFileScaled(folder + c.name, &bitmap, c.size.width(), c.size.height(), &info), 1);
        EXPECT_EQ(bitmap.Image().size(), c.size);
        EXPECT_GT(info.width, 0); // the picture's own size, not the thumbnail's
    }
    // The thumbnail shows the picture, not noise: its corners keep the gradient's colours.
    KitBitmap thumb;
    ASSERT_EQ(KitLoadFileScaled(folder + "big.jpg", &thumb, 160, 120), 1);
    const QImage full = PhotoLike(1600, 1200);
    // One thumbnail pixel stands for 10 x 10 pixels of the original, so (2, 2) matches the area
    // from (20, 20) on, and (157, 117) the one that ends next to (1580, 1180). The allowance of 40
    // covers averaging and JPEG loss.
    EXPECT_LT(ColourDistance(thumb.Image().pixel(2, 2), full.pixel(20, 20)), 40);
    EXPECT_LT(ColourDistance(thumb.Image().pixel(157, 117), full.pixel(1580, 1180)), 40);

    KitBitmap bitmap;
    // A zero width is refused. It does not mean that the width should follow from the height.
    EXPECT_EQ(KitLoadFileScaled(folder + "big.jpg", &bitmap, 0, 120), KitError::InvalidSize);
}

TEST(Imaging, QualityFactorMapsOntoJpegQuality)
{
    const KitBitmap bitmap(PhotoLike(64, 48));
    // The rows from 2 to 255 fit (202 - factor) / 2 in whole numbers, never below 1: 41 gives 161
    // / 2 = 80, and 255 ends at 1. The negative -5 lies outside that scale and stands for quality
    // 85.
    struct Case
    {
        int factor;
        int quality;
    } cases[] = {{2, 100}, {41, 80}, {101, 50}, {199, 1}, {200, 1}, {255, 1}, {-5, 85}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        QByteArray ours;
        ASSERT_EQ(KitSaveMemory(bitmap, &ours, KitFormat::Jfif, 24, c.factor), 1);
        QByteArray expected;
        QBuffer buffer(&expected);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(c.quality);
        ASSERT_TRUE(writer.write(bitmap.Image()));
        // Equal bytes are a strict test: the quality sets the quantisation tables stored in the
        // file, so the right mapping shows even where two qualities look alike.
        EXPECT_EQ(ours, expected);
    }
    QByteArray bytes;
    // The factor 1 is refused although 2 is the best quality, so the valid scale starts at 2 and
    // ends at 255.
    for (int bad : {0, 1, 256}) {
        EXPECT_EQ(KitSaveMemory(bitmap, &bytes, KitFormat::Jfif, 24, bad), KitError::InvalidQualityFactor)
            << bad;
    }
    EXPECT_EQ(KitSaveMemory(bitmap, &bytes, KitFormat::Png, 24, 0), 1); // lossless formats ignore the factor
    EXPECT_EQ(KitSaveMemory(bitmap, &bytes, KitFormat::Jfif, 12, 41), KitError::InvalidBitsPerPixel);
    EXPECT_EQ(KitSaveMemory(KitBitmap(), &bytes, KitFormat::Jfif, 24, 41), KitError::InvalidBitmap);
}

TEST(Imaging, MemoryRoundTripTellsTheFormatByItsBytes)
{
    const KitBitmap bitmap(TwoTone(80, 60));
    QByteArray cache;
    ASSERT_EQ(KitSaveMemory(bitmap, &cache, KitFormat::Compressed, 24, -5), 1);
    // Compressed is a code for saving that yields an ordinary JPEG. On loading it therefore comes
    // back as Jfif, as the loop below expects.
    EXPECT_TRUE(cache.startsWith("\xFF\xD8\xFF"));
    QByteArray png;
    ASSERT_EQ(KitSaveMemory(bitmap, &png, KitFormat::Png, 24, 0), 1);

    for (const QByteArray& bytes : {cache, png}) {
        KitBitmap loaded;
        KitFileInfo info;
        ASSERT_EQ(KitLoadMemory(bytes, &loaded, 0, &info), 1);
        EXPECT_EQ(loaded.Image().size(), QSize(80, 60));
        EXPECT_EQ(info.format, bytes == png ? KitFormat::Png : KitFormat::Jfif);
        EXPECT_LT(ColourDistance(loaded.Image().pixel(70, 30), qRgb(250, 240, 200)), 30);
    }
    KitBitmap loaded;
    // Unknown bytes and no bytes at all give the same error, so a caller need not test for an
    // empty block first.
    EXPECT_EQ(KitLoadMemory(QByteArray("not a picture"), &loaded), KitError::FileFormat);
    EXPECT_EQ(KitLoadMemory(QByteArray(), &loaded), KitError::FileFormat);
}

TEST(Imaging, QuarterTurnsSwapWidthAndHeight)
{
    // Positive angles turn clockwise: after 9000 the top-left pixel is at the top right, (29, 0)
    // of a 30 x 40 picture. -9000 and 27000 are the same turn, and 36000 changes nothing. Width
    // and height swap even though no Resize flag is given.
    struct Case
    {
        int angle;
        QPoint blueCorner; // where the top-left (blue) pixel of a 40x30 picture lands
        QSize size;
    } cases[] = {
        {9000, {29, 0}, {30, 40}},   {-9000, {0, 39}, {30, 40}}, {27000, {0, 39}, {30, 40}},
        {18000, {39, 29}, {40, 30}}, {36000, {0, 0}, {40, 30}},  {-18000, {39, 29}, {40, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        QImage image = TwoTone(40, 30);
        // The corner is marked red, since by itself it could not be told from the blue half around
        // it.
        image.setPixel(0, 0, qRgb(255, 0, 0));
        KitBitmap bitmap(image);
        ASSERT_EQ(KitRotateBitmap(&bitmap, c.angle, 0, 0), 1);
        ASSERT_EQ(bitmap.Image().size(), c.size);
        EXPECT_EQ(bitmap.Image().pixel(c.blueCorner), qRgb(255, 0, 0));
    }
}

TEST(Imaging, OtherAnglesFillTheUncoveredCorners)
{
    KitBitmap kept(TwoTone(100, 50));
    // Without Resize the picture keeps its 100 x 50, so the turned content is cut off and the
    // corners it no longer covers take the fill colour.
    ASSERT_EQ(KitRotateBitmap(&kept, 4500, KitRotate::Resample, 0x0000FF), 1); // red fill (0x00BBGGRR)
    EXPECT_EQ(kept.Image().size(), QSize(100, 50));
    EXPECT_EQ(kept.Image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(kept.Image().pixel(99, 49), qRgb(255, 0, 0));

    KitBitmap grown(TwoTone(100, 50));
    // With Resize the picture grows to the box around the turned one: 150 / 1.414 is about 106,
    // which the allowance of 2 around 107 accepts.
    ASSERT_EQ(KitRotateBitmap(&grown, 4500, KitRotate::Resize | KitRotate::Resample, 0xFFFFFF), 1);
    EXPECT_NEAR(grown.Width(), 107, 2); // (100 + 50) / sqrt(2)
    EXPECT_NEAR(grown.Height(), 107, 2);
    EXPECT_EQ(grown.Image().pixel(0, 0), qRgb(255, 255, 255));

    KitBitmap none;
    EXPECT_EQ(KitRotateBitmap(&none, 9000, 0, 0), KitError::InvalidBitmap);
}

TEST(Imaging, ResizeTrimAndCopy)
{
    KitBitmap bitmap(TwoTone(40, 30));
    KitBitmap copy;
    ASSERT_EQ(KitCopyBitmap(&copy, bitmap), 1);
    for (unsigned flags : {KitResize::Fast, KitResize::Quality}) {
        // The resize works on a copy, so both methods start from the same 40 x 30 picture.
        KitBitmap resized = bitmap;
        ASSERT_EQ(KitResizeBitmap(&resized, 400, 3, flags), 1);
        EXPECT_EQ(resized.Image().size(), QSize(400, 3));
        EXPECT_LT(ColourDistance(resized.Image().pixel(390, 1), qRgb(250, 240, 200)), 10);
    }
    EXPECT_EQ(KitResizeBitmap(&bitmap, 0, 10, KitResize::Quality), KitError::InvalidSize);
    EXPECT_EQ(copy.Image().size(), QSize(40, 30)); // copies are independent

    KitBitmap grey(TwoTone(40, 30).convertToFormat(QImage::Format_Grayscale8));
    ASSERT_EQ(KitResizeBitmap(&grey, 20, 15, KitResize::Quality), 1);
    // Smooth resizing mixes pixels but must not turn a grey picture into a colour one.
    EXPECT_EQ(grey.BitsPerPixel(), 8);

    // The rectangle reaches beyond the picture and is cut to it: from (30, 20) there are 10
    // columns and 10 rows left of 40 x 30. One that lies wholly outside is an error, as the last
    // check shows.
    ASSERT_EQ(KitTrimBitmap(&copy, QRect(30, 20, 50, 50)), 1);
    EXPECT_EQ(copy.Image().size(), QSize(10, 10));
    EXPECT_EQ(KitTrimBitmap(&copy, QRect(100, 100, 5, 5)), KitError::InvalidSize);
}

TEST(Imaging, PaintOrdinaryAndTransparent)
{
    QImage half(10, 10, QImage::Format_ARGB32_Premultiplied);
    half.fill(Qt::transparent);
    // The unnamed painter ends with this statement, so the drawing is finished before the picture
    // is handed to the bitmap.
    QPainter(&half).fillRect(0, 0, 5, 10, Qt::red);
    const KitBitmap bitmap(half);

    QImage canvas(20, 20, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The block ends this painter before another one is opened on the canvas below, as a
        // QImage takes one active painter at a time.
        QPainter painter(&canvas);
        ASSERT_EQ(KitPaintBitmapTransparent(&painter, bitmap, QRect(0, 0, 10, 10), QRect(0, 0, 10, 10)), 1);
        ASSERT_EQ(KitPaintBitmap(&painter, bitmap, QRect(0, 0, 10, 10), QRect(10, 0, 10, 10)), 1);
        // The clip keeps the painting out of the bottom half.
        ASSERT_EQ(
            KitPaintBitmap(&painter, bitmap, QRect(0, 0, 10, 10), QRect(0, 10, 20, 10), QRect(0, 10, 20, 2)),
            1);
    }
    EXPECT_EQ(canvas.pixel(2, 5), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(8, 5), qRgb(255, 255, 255)); // transparent: the background shows
    EXPECT_EQ(canvas.pixel(12, 5), qRgb(255, 0, 0));
    EXPECT_NE(canvas.pixel(18, 5), qRgb(255, 255, 255)); // ordinary: every pixel painted
    // The target starts at row 10 and the clip is two rows high, so row 11 is painted and row 15
    // keeps the white background.
    EXPECT_EQ(canvas.pixel(2, 11), qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(2, 15), qRgb(255, 255, 255));

    // A missing painter is reported as a bad parameter, a missing picture as a bad bitmap, so
    // callers can tell the two apart.
    EXPECT_EQ(KitPaintBitmap(nullptr, bitmap, QRect(), QRect()), KitError::InvalidParameter);
    QPainter painter(&canvas);
    EXPECT_EQ(KitPaintBitmap(&painter, KitBitmap(), QRect(), QRect()), KitError::InvalidBitmap);
}

TEST(Imaging, DisplayModeChangesOnlyTheMaskedBits)
{
    // Setting the mode returns the whole mode from before. It is kept here because the setting
    // outlives the test and has to be put back.
    const unsigned before = KitSetDisplayMode(KitDisplay::Mask, KitDisplay::Quality);
    EXPECT_EQ(KitGetDisplayMode() & KitDisplay::Mask, KitDisplay::Quality);
    EXPECT_EQ(KitSetDisplayMode(KitDisplay::Mask, KitDisplay::Draft) & KitDisplay::Mask, KitDisplay::Quality);
    EXPECT_EQ(KitGetDisplayMode() & KitDisplay::Mask, KitDisplay::Draft);
    KitSetDisplayMode(0x1, 0x1);
    // This compares the complete mode, so a bit left set outside the mask by an earlier caller
    // would make it fail.
    EXPECT_EQ(KitGetDisplayMode(), KitDisplay::Draft | 0x1);
    // A mask with every bit set restores the old mode completely, including the bit changed just
    // above.
    KitSetDisplayMode(~0u, before);
}

TEST(Imaging, BitmapListKeepsOrder)
{
    KitBitmapList list;
    for (int i = 0; i < 5; ++i) {
        // Index -1 appends, and the result is the index the picture got.
        EXPECT_EQ(list.Insert(-1, KitBitmap(TwoTone(i + 1, 1))), i);
    }
    EXPECT_EQ(list.Insert(0, KitBitmap(TwoTone(9, 1))), 0);
    ASSERT_EQ(list.Count(), 6);
    ASSERT_EQ(list.Set(5, KitBitmap(TwoTone(7, 1))), 1);
    // The widths at this point are 9, 1, 2, 3, 4, 7. Taking two from index 1 leaves 9, 3, 4, 7.
    ASSERT_EQ(list.Delete(1, 2), 1); // widths 1 and 2 go
    std::vector<int> widths;
    for (int i = 0; i < list.Count(); ++i) {
        KitBitmap item;
        ASSERT_EQ(list.Get(i, &item), 1);
        widths.push_back(item.Width());
    }
    EXPECT_EQ(widths, (std::vector<int>{9, 3, 4, 7}));
    // A count that runs past the end is cut short: from index 2 two pictures remain and go, and
    // the call still succeeds.
    EXPECT_EQ(list.Delete(2, 100), 1);
    EXPECT_EQ(list.Count(), 2);
    KitBitmap item;
    // Valid indexes end at Count() - 1, so 2 is refused with two pictures left. The -1 that Insert
    // takes as "append" is an error for Set.
    EXPECT_EQ(list.Get(2, &item), KitError::InvalidParameter);
    EXPECT_EQ(list.Set(-1, item), KitError::InvalidParameter);
}

// The thumbnail loader decodes on its own thread while the window thread loads and saves.
TEST(Imaging, ThreadsLoadTheSamePicturesAsOneThread)
{
    const QString folder = TestSandbox::NewFolder("threads");
    const int formats[] = {KitFormat::Jfif, KitFormat::Png,  KitFormat::Gif, KitFormat::Pcx,
                           KitFormat::Psd,  KitFormat::Tiff, KitFormat::Bmp, KitFormat::Tga};
    const char* extensions[] = {"jpg", "png", "gif", "pcx", "psd", "tif", "bmp", "tga"};
    QStringList paths;
    for (int i = 0; i < 8; ++i) {
        paths << folder + "p" + QString::number(i) + "." + extensions[i];
        ASSERT_EQ(KitSaveFile(paths.last(), KitBitmap(PhotoLike(300, 200)), formats[i], 0, 41), 1);
    }
    // The reference thumbnails are made before any thread starts, so they cannot be affected by
    // what the threads do to each other.
    std::vector<QImage> expected;
    for (const QString& path : paths) {
        KitBitmap thumb;
        ASSERT_EQ(KitLoadFileScaled(path, &thumb, 60, 40), 1);
        expected.push_back(thumb.Image());
    }
    // The threads just count what went wrong, and the test reports it once after they have joined.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which holds because the threads are joined before those variables
        // go.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (int i = 0; i < paths.size(); ++i) {
                    // Shifting the start by the thread number makes different decoders run side by
                    // side: thread 3 begins with the fourth file while thread 0 begins with the
                    // first.
                    const int index = (i + t) % int(paths.size());
                    KitBitmap thumb;
                    if (KitLoadFileScaled(paths[index], &thumb, 60, 40) < 1 ||
                        thumb.Image() != expected[index]) {
                        ++mismatches;
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(Imaging, PicturesBeyondQtsDefaultLimitStillLoad)
{
    const QString path = TestSandbox::NewFolder("large") + "large.png";
    {
        // At three bytes a pixel this is 324,000,000 bytes. The block around it frees the picture
        // before the load below needs as much again.
        QImage large(12000, 9000, QImage::Format_RGB888);
        ASSERT_FALSE(large.isNull());
        large.fill(QColor(10, 200, 30));
        QImageWriter writer(path, "png");
        writer.setCompression(1);
        ASSERT_TRUE(writer.write(large));
    }
    KitFileInfo info;
    ASSERT_EQ(KitGetFileInfo(path, &info), 1);
    EXPECT_EQ(QSize(info.width, info.height), QSize(12000, 9000));
    KitBitmap bitmap;
    ASSERT_EQ(KitLoadFile(path, &bitmap), 1);
    EXPECT_EQ(bitmap.Image().size(), QSize(12000, 9000));
    // The last pixel of the last row shows that the decode ran to the end and did not stop at some
    // limit.
    EXPECT_EQ(bitmap.Image().pixel(11999, 8999), qRgb(10, 200, 30));
}

} // namespace

// A thread that keeps one read buffer between files loads exactly what a thread mapping each file does,
// whatever the order of large, small, truncated and empty files.
TEST(Imaging, KeptFileBufferLoadsWhatAMappedFileLoads)
{
    const QString folder = TestSandbox::NewFolder("kept");
    ASSERT_EQ(KitSaveFile(folder + "large.jpg", KitBitmap(PhotoLike(1600, 1200)), KitFormat::Jfif, 0, 41), 1);
    ASSERT_EQ(KitSaveFile(folder + "small.png", KitBitmap(TwoTone(30, 20)), KitFormat::Png, 0, 41), 1);
    ASSERT_EQ(KitSaveFile(folder + "other.tga", KitBitmap(TwoTone(50, 40)), KitFormat::Tga, 0, 41), 1);
    const QByteArray large = ReadAll(folder + "large.jpg");
    ASSERT_TRUE(WriteAll(folder + "cut.jpg", large.left(large.size() / 3)));
    ASSERT_TRUE(WriteAll(folder + "empty.jpg", QByteArray()));
    // Small, cut and empty files follow larger ones on purpose: bytes left in the kept buffer by
    // the file before must not be read as part of the next. The large file returns after the empty
    // one to show that the buffer still serves.
    const QStringList order = {"large.jpg", "small.png", "cut.jpg",     "empty.jpg", "large.jpg",
                               "other.tga", "cut.jpg",   "missing.jpg", "small.png"};

    struct Load
    {
        int infoResult, fileResult, scaledResult;
        KitFileInfo info;
        QImage whole, scaled;
    };
    // Both threads run this same sequence, so the sole difference between the two lists is how the
    // file's bytes reach the decoder.
    auto loadAll = [&] {
        std::vector<Load> loads;
        for (const QString& name : order) {
            Load load;
            KitBitmap whole, scaled;
            load.infoResult = KitGetFileInfo(folder + name, &load.info);
            load.fileResult = KitLoadFile(folder + name, &whole);
            load.scaledResult = KitLoadFileScaled(folder + name, &scaled, 40, 30);
            load.whole = whole.Image();
            load.scaled = scaled.Image();
            loads.push_back(load);
        }
        return loads;
    };
    const std::vector<Load> mapped = loadAll();
    std::vector<Load> kept;
    // Keeping the buffer is a setting of the calling thread. It is switched on inside the worker,
    // so the loads already made on the main thread were not touched by it.
    std::thread worker([&] {
        KitKeepFileBuffer(true);
        kept = loadAll();
        KitKeepFileBuffer(false);
    });
    // The list is filled by the worker, so it must not be read before the join.
    worker.join();

    ASSERT_EQ(kept.size(), mapped.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        const std::string name = order[int(i)].toStdString();
        EXPECT_EQ(kept[i].infoResult, mapped[i].infoResult) << name;
        EXPECT_EQ(kept[i].fileResult, mapped[i].fileResult) << name;
        EXPECT_EQ(kept[i].scaledResult, mapped[i].scaledResult) << name;
        EXPECT_EQ(kept[i].info.width, mapped[i].info.width) << name;
        EXPECT_EQ(kept[i].info.format, mapped[i].info.format) << name;
        EXPECT_EQ(kept[i].whole, mapped[i].whole) << name;
        EXPECT_EQ(kept[i].scaled, mapped[i].scaled) << name;
    }
    // Without this, two runs that failed in the same way would pass the comparison above. Entry 0
    // is the large file and entry 3 the empty one.
    EXPECT_EQ(mapped[0].fileResult, 1);
    EXPECT_LT(mapped[3].fileResult, 1); // the empty file is refused either way
}

TEST(Imaging, ColourChainWritesASharedPictureIntoANewOneAndCountsTheResult)
{
    // Wide enough to be shared out in bands of rows; 1200 dots per metre is what a JPEG header keeps.
    QImage picture(1500, 700, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    picture.setDotsPerMeterX(1200);
    picture.setDotsPerMeterY(1200);
    // A deep copy, so that it cannot change along with the picture if the chain should write into
    // shared pixels.
    const QImage untouched = picture.copy();
    const struct
    {
        bool shared, counted;
    } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "shared " << c.shared << " counted " << c.counted);
        // The expected result comes from the single calls, made in the same order as the chain
        // adds its steps and on pixels of their own.
        KitBitmap expected(picture.copy());
        ASSERT_GE(KitChangeBrightness(&expected, 300), 1);
        ASSERT_GE(KitChangeHue(&expected, 40), 1);

        // A QImage handed on shares its pixels until someone writes. In the shared case the chain
        // must therefore put its result elsewhere, while in the other the bitmap owns its pixels
        // alone.
        KitBitmap bitmap(c.shared ? picture : picture.copy());
        KitColorChain chain;
        ASSERT_GE(chain.AddBrightness(300), 1);
        ASSERT_GE(chain.AddHue(40), 1);
        KitColorChain::Histograms counts;
        // A null pointer for the counts is allowed and means that nothing is counted, while the
        // pixels must come out the same.
        ASSERT_GE(chain.Run(&bitmap, c.counted ? &counts : nullptr), 1);
        EXPECT_EQ(bitmap.Image(), expected.Image());
        EXPECT_EQ(bitmap.Image().dotsPerMeterX(), 1200);
        EXPECT_EQ(picture, untouched);
        if (!c.counted)
            continue;
        // The counts start at zero here because they are only added to. They are taken from the
        // expected result, so the chain must count pixels after its steps and not before them.
        KitColorChain::Histograms direct{};
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = expected.Image().pixel(x, y);
                ++direct[0][size_t(qRed(p))];
                ++direct[1][size_t(qGreen(p))];
                ++direct[2][size_t(qBlue(p))];
            }
        EXPECT_EQ(counts, direct);
    }

    // An empty chain only counts: the bitmap keeps its pixels and its format.
    KitBitmap grey(QImage(40, 30, QImage::Format_Grayscale8));
    grey.Image().fill(77);
    KitColorChain::Histograms counts;
    ASSERT_GE(KitColorChain().Run(&grey, &counts), 1);
    EXPECT_EQ(grey.Image().format(), QImage::Format_Grayscale8);
    // A grey picture is counted in the colour channels as well: its 40 x 30 = 1200 pixels all
    // appear at 77 in the green one.
    EXPECT_EQ(counts[1][77], 40 * 30);
    // A value out of range is refused when the step is added, before any picture is involved.
    EXPECT_EQ(KitColorChain().AddContrast(1001), KitError::InvalidParameter);
}

TEST(Imaging, LargePictureBuffersAreLaidOutAsQtLaysThemOut)
{
    const struct
    {
        int width, height;
        QImage::Format format;
    } sizes[] = {{4000, 3000, QImage::Format_RGB32},
                 {2047, 1999, QImage::Format_RGB32},
                 {3001, 3001, QImage::Format_Grayscale8},
                 {4001, 2000, QImage::Format_RGB888},
                 {40, 30, QImage::Format_RGB32}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " format " << s.format);
        QImage image = KitNewImage(QSize(s.width, s.height), s.format);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.format(), s.format);
        // Qt pads rows to whole groups of four bytes, so a grey row of 3001 takes 3004 and an
        // RGB888 row of 4001 takes 12004 instead of 12003. Scaling a one-pixel picture gets Qt's
        // own figure without allocating the full size.
        EXPECT_EQ(image.bytesPerLine(), QImage(1, 1, s.format).scaled(s.width, 1).bytesPerLine());
        image.fill(Qt::white);
        // Writing the last pixel of the last row shows that the buffer reaches as far as its size
        // says.
        image.setPixel(s.width - 1, s.height - 1, qRgb(0, 0, 0));
        QImage copy = image; // shares, then detaches on the first write
        copy.setPixel(0, 0, qRgb(0, 0, 0));
        EXPECT_EQ(qGray(image.pixel(0, 0)), 255);
        EXPECT_EQ(qGray(image.pixel(s.width - 1, s.height - 1)), 0);
    }
    EXPECT_TRUE(KitNewImage(QSize(0, 10), QImage::Format_RGB32).isNull());
}

TEST(Imaging, KeptPictureBuffersServeTheNextPictureOfAboutTheSameSize)
{
    const QSize photo(3000, 2000); // 24 MB: a large picture
    // Bytes decide, not the shape. The freed photo held 24,000,000: 3000 x 1700 needs 20,400,000
    // and takes its place, while 2000 x 1500 needs 12,000,000 and does not.
    const struct
    {
        QSize size;
        QImage::Format format;
        bool reused;
    } cases[] = {{photo, QImage::Format_RGB32, true},
                 {photo.transposed(), QImage::Format_RGB32, true},
                 {QSize(3000, 1700), QImage::Format_RGB32, true},
                 {QSize(3000, 3000), QImage::Format_RGB32, false},     // would not fit
                 {QSize(2000, 1500), QImage::Format_RGB32, false},     // fits, but wastes half of it
                 {QSize(6000, 4000), QImage::Format_Grayscale8, true}, // the same bytes in grey
                 {QSize(1000, 1000), QImage::Format_RGB32, false}};    // small: Qt's own memory
    // The keeper has to exist before a buffer is let go, otherwise that memory is not held for the
    // next picture.
    const KitKeepPictureBuffers keep;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        QImage freed = KitNewImage(photo, QImage::Format_RGB32);
        freed.fill(Qt::red);
        const uchar* freedBits = freed.constBits();
        // This second photo stays in use for the whole round. Its memory must differ from the
        // first one's and must never be given out again.
        QImage live = KitNewImage(photo, QImage::Format_RGB32);
        live.fill(Qt::green);
        EXPECT_NE(live.constBits(), freedBits);
        // An empty picture replaces the sole reference, which is the moment the buffer is
        // released. The address noted above is compared later but not read through.
        freed = QImage();

        QImage next = KitNewImage(c.size, c.format);
        ASSERT_FALSE(next.isNull());
        EXPECT_EQ(next.constBits() == freedBits, c.reused);
        next.fill(Qt::blue);
        // Filling the next picture has just written its whole buffer. The far corner of the live
        // photo is still green if the two do not overlap.
        EXPECT_EQ(live.pixel(photo.width() - 1, photo.height() - 1), qRgb(0, 255, 0));
        // A copy written to detaches from a kept buffer as from any other.
        QImage copy = next;
        copy.setPixel(0, 0, qRgb(0, 0, 0));
        EXPECT_NE(next.pixel(0, 0), copy.pixel(0, 0));
    }
}

// Photos made on a loader thread and let go on the user-interface thread while buffers are kept, as the
// image viewer pages, reuse the memory of those before; once the keeper is gone none of it stays held (from
// the heap, the C library would keep it free in the loader thread's heap for good).
TEST(Imaging, KeptPictureMemoryGoesBackOnceNoKeeperWantsIt)
{
    // In glibc, malloc_trim first gives back what the heap can spare. What fordblks then counts is
    // memory that is free but still held by the process.
    const auto heldFree = [] {
        malloc_trim(0);
        return mallinfo2().fordblks;
    };
    const size_t before = heldFree();
    {
        const KitKeepPictureBuffers keep;
        QImage shown;
        QSet<const uchar*> memory;
        for (int page = 0; page < 12; ++page) {
            QImage next;
            std::thread loader([&next] {
                next = KitNewImage(QSize(1600, 1200), QImage::Format_RGB32); // a photo of 7.3 MB
                next.fill(Qt::gray);
            });
            // The picture is written by the loader thread, so it may be looked at only after the
            // join.
            loader.join();
            ASSERT_FALSE(next.isNull());
            memory.insert(next.constBits());
            // The move drops the page shown so far, so its memory is released here on the main
            // thread and not on the loader's.
            shown = std::move(next);
        }
        // While a page is being loaded the one on show still holds its memory, so the pages take
        // turns between two buffers, however many there are.
        EXPECT_EQ(memory.size(), 2); // the shown one's and the one before it
    }
    // The keeper is gone by now. The allowance of 2 MB is well below one photo, so a single buffer
    // left behind in the heap would fail this.
    EXPECT_LT(heldFree(), before + (size_t(2) << 20));
}

namespace {

// Decoded twice while buffers are kept: the expected pixels, in picture memory, the second time in the
// memory the first left.
void ExpectDecodedIntoKeptBuffers(const QByteArray& file, const QImage& expected)
{
    const KitKeepPictureBuffers keep;
    const uchar* firstBits = nullptr;
    // The decoded bitmap lives for one round and lets go of its memory at the end of it. That is
    // what the second round has to pick up.
    for (int round = 0; round < 2; ++round) {
        KitBitmap decoded;
        ASSERT_EQ(KitLoadMemory(file, &decoded), 1);
        // In the second round the memory still holds the pixels of the first, so the comparison
        // also catches a decoder that relies on cleared memory only where the two differ.
        EXPECT_EQ(decoded.Image(), expected);
        // Picture memory starts on a huge-page boundary; the heap's blocks never do.
        EXPECT_EQ(reinterpret_cast<quintptr>(decoded.Image().constBits()) % (quintptr(2) << 20), 0u);
        if (round == 0)
            firstBits = decoded.Image().constBits();
        else
            EXPECT_EQ(decoded.Image().constBits(), firstBits);
    }
}

} // namespace

// A full-size JPEG decode takes the memory a freed photo left while buffers are kept, and its pixels are
// those of a decode into fresh memory, in colour and in grey.
TEST(Imaging, FullSizeJpegDecodeReusesKeptPictureBuffers)
{
    const struct
    {
        QSize size;
        QImage::Format format;
    } cases[] = {{QSize(2000, 1500), QImage::Format_RGB32}, {QSize(3000, 3000), QImage::Format_Grayscale8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        QImage scene(c.size, QImage::Format_RGB32);
        QPainter painter(&scene);
        QLinearGradient gradient(0, 0, c.size.width(), c.size.height());
        gradient.setColorAt(0, QColor(200, 30, 40));
        gradient.setColorAt(1, QColor(20, 90, 230));
        painter.fillRect(scene.rect(), gradient);
        // The painter must be finished before the scene is converted and saved.
        painter.end();
        QByteArray jpeg;
        ASSERT_EQ(KitSaveMemory(KitBitmap(scene.convertToFormat(c.format)), &jpeg, KitFormat::Jfif,
                                c.format == QImage::Format_Grayscale8 ? 8 : 24, -1),
                  1);

        // The reference is decoded while this test has no keeper, so its pixels do not depend on
        // reuse. The copy below gives the expected picture memory of its own.
        KitBitmap fresh;
        ASSERT_EQ(KitLoadMemory(jpeg, &fresh), 1);
        const QImage expected = fresh.Image().copy();
        // The comparison later needs the same format on both sides, so a grey JPEG has to load as
        // grey and not as colour.
        ASSERT_EQ(expected.format(), c.format);

        ExpectDecodedIntoKeptBuffers(jpeg, expected);
    }
}

// A picture with every pixel different enough to show a misplaced one, with some transparency when asked.
QImage gradientScene(QSize size, QImage::Format format)
{
    // The factors differ for each channel and wrap at 256, so shifted rows or columns change the
    // colour. The alpha runs from 40 to 255 and never reaches 0, where premultiplying would wipe
    // out the colour.
    QImage scene(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(scene.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            row[x] = qRgba(x * 7, y * 3, (x + y) * 5, 40 + (x * y) % 216);
    }
    // Formats without alpha, such as RGB32, lose the transparency here, so one pattern serves both
    // opaque and transparent cases.
    return scene.convertToFormat(format);
}

// PNG and TIFF pictures decode into the memory a freed photo left while buffers are kept, and their pixels
// are what Qt's own reader gives, premultiplied as Qt premultiplies.
TEST(Imaging, FullSizePngAndTiffDecodesReuseKeptPictureBuffers)
{
    const struct
    {
        const char* format;
        QImage::Format pixels;
    } cases[] = {{"png", QImage::Format_RGB32},
                 {"png", QImage::Format_ARGB32},
                 {"tiff", QImage::Format_RGB32},
                 {"tiff", QImage::Format_ARGB32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << " format " << c.pixels);
        const QImage scene = gradientScene(QSize(2000, 1500), c.pixels);
        QByteArray file;
        QBuffer out(&file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QImageWriter(&out, c.format).write(scene));
        // Qt reads the same bytes that the loader gets, so any change made by writing the file
        // affects both sides alike.
        QImage expected = QImage::fromData(file, c.format);
        // The loader is expected to give premultiplied pixels when there is transparency and RGB32
        // otherwise. Qt's picture is brought to the same format first, since pictures of different
        // formats do not compare as equal.
        expected = expected.hasAlphaChannel() ? expected.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                              : expected.convertToFormat(QImage::Format_RGB32);

        ExpectDecodedIntoKeptBuffers(file, expected);
    }
}

// Quarter turns give Qt's own turned pixels and resolution, in colour, grey and black and white; a large
// picture's turned copy takes picture memory (reused while buffers are kept).
TEST(Imaging, QuarterTurnsMatchQtsAndTakePictureMemory)
{
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied,
                                      QImage::Format_Grayscale8, QImage::Format_Mono};
    // A black and white row of 37 pixels ends inside a byte, a width of 1 is the narrowest case,
    // and 2001 x 1499 is a large picture with odd sides.
    const QSize sizes[] = {QSize(37, 21), QSize(1, 5), QSize(2001, 1499)};
    for (const QImage::Format format : formats) {
        for (const QSize size : sizes) {
            QImage scene = gradientScene(size, format);
            // The two resolutions differ so that a quarter turn which forgets to exchange them, or
            // exchanges them wrongly, shows up below.
            scene.setDotsPerMeterX(3000);
            scene.setDotsPerMeterY(4000);
            for (const int angle : {9000, 18000, 27000, -9000}) {
                SCOPED_TRACE(testing::Message()
                             << format << " " << size.width() << "x" << size.height() << " angle " << angle);
                KitBitmap bitmap(scene);
                ASSERT_EQ(KitRotateBitmap(&bitmap, angle, 0, 0), 1);
                // The library counts hundredths of a degree and QTransform whole degrees, so 9000
                // becomes 90.
                const QImage expected = scene.transformed(QTransform().rotate(angle / 100));
                EXPECT_EQ(bitmap.Image(), expected);
                EXPECT_EQ(bitmap.Image().dotsPerMeterX(), expected.dotsPerMeterX());
                EXPECT_EQ(bitmap.Image().dotsPerMeterY(), expected.dotsPerMeterY());
            }
        }
    }
    const KitKeepPictureBuffers keep;
    // The turned photo will be 2000 x 3000 and so needs the same 24,000,000 bytes as this buffer.
    QImage freed = KitNewImage(QSize(3000, 2000), QImage::Format_RGB32);
    const uchar* freedBits = freed.constBits();
    freed = QImage();
    // The scene itself is allocated by QImage and not through KitNewImage, so the freed buffer is
    // still waiting when the turn asks for memory.
    KitBitmap photo(gradientScene(QSize(3000, 2000), QImage::Format_RGB32));
    ASSERT_EQ(KitRotateBitmap(&photo, 9000, KitRotate::Resize, 0), 1);
    EXPECT_EQ(photo.Image().constBits(), freedBits);
}

namespace {

// A marker segment of the given kind holding payload.
QByteArray jpegSegment(uchar marker, const QByteArray& payload)
{
    // The length counts its own two bytes but not the marker, and is written high byte first: a
    // payload of 65000 gives 65002, or 0xFD, 0xEA. A payload above 65533 would not fit.
    const int length = int(payload.size()) + 2;
    return QByteArray("\xFF", 1) + char(marker) + char(length >> 8) + char(length & 0xFF) + payload;
}

} // namespace

// The information of a large JPEG is that of its whole bytes wherever its Exif segment and frame header
// lie: near the start, straddling or beyond the first 64 KB or the first few hundred kilobytes, or not
// there at all.
TEST(Imaging, FileInfoOfLargeJpegsIsThatOfTheirWholeBytes)
{
    QImage scene(640, 480, QImage::Format_RGB32);
    scene.fill(QColor(30, 120, 200));
    QByteArray colour, grey;
    ASSERT_EQ(KitSaveMemory(KitBitmap(scene), &colour, KitFormat::Jfif, 24, -1), 1);
    ASSERT_EQ(KitSaveMemory(KitBitmap(scene), &grey, KitFormat::Jfif, 8, -1), 1);
    QByteArray tiff("II*\0\x08\0\0\0\0\0\0\0\0\0", 14);
    tiff.resize(4000, '\0'); // long enough to straddle where the file's start is cut
    const QByteArray exif = jpegSegment(0xE1, QByteArray("Exif\0\0", 6) + tiff);
    const QByteArray padding = jpegSegment(0xFE, QByteArray(65000, 'x'));
    // The extra megabyte makes the file far larger than its picture, and it has to be counted in
    // the reported file size.
    const QByteArray tail(1 << 20, '\0'); // what some cameras append after the picture
    // A padding segment is 65,004 bytes and the Exif segment 4,010. After one padding the Exif
    // segment runs from 65,006 to 69,016, across 64 KB (65,536). After four it runs from 260,018
    // to 264,028, across 256 KB (262,144), and after five it lies wholly beyond. With the Exif
    // segment first, one padding moves the rest to 69,016.
    const struct
    {
        const char* name;
        const QByteArray* picture;
        int paddingBefore; // comment segments before the Exif segment
        bool withExif;
        int paddingAfter; // comment segments between the Exif segment and the rest
    } cases[] = {{"exif first", &colour, 0, true, 0},          {"grey", &grey, 0, true, 0},
                 {"exif far in", &colour, 5, true, 0},         {"exif across", &colour, 4, true, 0},
                 {"frame header far in", &colour, 0, true, 5}, {"no exif", &colour, 0, false, 0},
                 {"exif across 64 KB", &colour, 1, true, 0},   {"frame header past 64 KB", &colour, 0, true, 1}};
    const QString folder = TestSandbox::NewFolder("jpeginfo");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two bytes are the start marker, which must stay in front. The inserted
        // segments go behind it and the rest of the picture follows from offset 2.
        QByteArray bytes = c.picture->left(2);
        for (int i = 0; i < c.paddingBefore; ++i)
            bytes += padding;
        if (c.withExif)
            bytes += exif;
        for (int i = 0; i < c.paddingAfter; ++i)
            bytes += padding;
        bytes += c.picture->mid(2) + tail;
        const QString path = folder + c.name + QStringLiteral(".jpg");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what is still buffered, so the file is complete before its
        // information is read.
        file.close();

        KitBitmap whole;
        KitFileInfo expected;
        // Loading from memory sees the complete bytes, so its answer is the yardstick for the call
        // that reads the file by its path.
        ASSERT_EQ(KitLoadMemory(bytes, &whole, 0, &expected), 1);
        // Checks the yardstick itself: if both calls missed the Exif segment, the comparisons
        // below would agree and show nothing.
        EXPECT_EQ(expected.format, c.withExif ? KitFormat::Exif : KitFormat::Jfif);
        KitFileInfo info;
        ASSERT_EQ(KitGetFileInfo(path, &info), 1);
        EXPECT_EQ(info.format, expected.format);
        EXPECT_EQ(QSize(info.width, info.height), QSize(640, 480));
        EXPECT_EQ(info.bitsPerPixel, expected.bitsPerPixel);
        EXPECT_EQ(info.fileSize, bytes.size());
        EXPECT_EQ(info.flags, expected.flags);
    }
}
