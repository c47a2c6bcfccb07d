/*
 * Pins down what callers may expect of the picture helpers: which names count as supported, which
 * code an extension gives, the error texts, saving over a protected file, conversion, loading by
 * resource name or path, and whole-number geometry. Most tests walk a table of inputs and results
 * and name the failing row. The ones that need files write their own into a folder from
 * TestSandbox, so the steps inside a test build on each other: later checks read what earlier
 * calls left on disk.
 */
#include "codec.h"
#include "imagefixtures.h"
#include "imagehelpers.h"
#include "numbers.h"
#include "sandbox.h"
#include "settings.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Fixtures;

namespace {

TEST(ImageHelpers, SupportedFilesByExtension)
{
    InitGlobalSettings(); // fills the extension table
    // The text after the last dot decides, in either case: "a.bak.jpg" passes and "a.jpg.bak" does
    // not. A dot in a folder name does not count, so "dir.jpg/file" has no extension, while a bare
    // ".png" is accepted.
    struct Case
    {
        const char* name;
        bool supported;
    } cases[] = {
        {"photo.JPEG", true}, {"photo.jpeg2", false}, {"photo", false},        {"a.jpg.bak", false},
        {"a.bak.jpg", true},  {"写真.Tif", true},     {".png", true},          {"x.mac", true},
        {"x.webp", false},    {"x.", false},          {"dir.jpg/file", false}, {"P0000001.JPG", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSupportedImageFile(QString::fromUtf8(c.name)), c.supported ? 1 : 0) << c.name;
    }
}

TEST(ImageHelpers, FormatCodeFromExtension)
{
    // One leading dot is dropped, but not two: ".PIC" gives 56 and "..jpg" gives -1. An unknown or
    // empty extension also gives -1, so callers must test for it before using the code.
    struct Case
    {
        const char* extension;
        int format;
    } cases[] = {
        {"jpg", 98}, {".JPEG", 98}, {"jpe", 98},  {"gif", 2},  {"png", 75},  {"eps", 16},
        {"fpx", 83}, {"pct", 56},   {".PIC", 56}, {"bmp", 6},  {"pcx", 1},   {"psd", 76},
        {"tga", 4},  {"tif", 3},    {"TIFF", 3},  {"wmf", 15}, {"emf", 116}, {"wpg", 54},
        {"ico", 91}, {"cur", 92},   {"jfif", -1}, {"", -1},    {"xpm", -1},  {"..jpg", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetKitFileFormat(QString::fromUtf8(c.extension)), c.format) << c.extension;
    }
}

TEST(ImageHelpers, ErrorTextsAndTheirEdges)
{
    // Codes without a text of their own, such as -66, -200 and -353, share the text of -20, and so
    // does the positive code 1. The spellings must match exactly, down to the space that ends the
    // text of -142.
    struct Case
    {
        int code;
        const char* text;
    } cases[] = {
        {0, "一般的なエラー。"},
        {-1, "空きメモリが不足しています。"},
        {-2, "ビットマップハンドルが不正です。"},
        {-3, "空きメモリが不足しています。"},
        {-9, "ファイルフォーマットが不正です。"},
        {-16, "サポートしていない機能です。"},
        {-20, "画像処理ライブラリのその他のエラーです。"},
        {-30, "内部エラー"},
        {-45, "内部エラー"},
        {-62, "内部エラー"},
        {-63, "固定パレットのデータが見つかりません。"},
        {-64, "固定パレットのデータが見つかりません。"},
        {-66, "画像処理ライブラリのその他のエラーです。"},
        {-77, "ライン終端コードの位置が不正です。"},
        {-142, "サムネイルは在るが、データが不正です。 "},
        {-172, "ISIS - ドライバがインストールされていません。"},
        {-200, "画像処理ライブラリのその他のエラーです。"},
        {-352, "この機能を使用するにはインターネットへの接続が必要です。"},
        {-353, "画像処理ライブラリのその他のエラーです。"},
        {-400, "画像処理ライブラリのその他のエラーです。"},
        {1, "画像処理ライブラリのその他のエラーです。"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetImageErrorText(c.code), QString::fromUtf8(c.text)) << c.code;
    }
    // Every text fits the 82-byte buffer of the design.
    for (int code = 1; code >= -400; --code) {
        // The limit is 81 because one of the 82 bytes is needed for the closing zero. Running
        // through the gaps as well measures the shared text too.
        EXPECT_LE(Sjis::ByteCount(GetImageErrorText(code)), 81) << code;
    }
}

TEST(ImageHelpers, SavingOverAReadOnlyFileKeepsItReadOnly)
{
    const QString path = TestSandbox::NewFolder("protected") + "photo.jpg";
    const KitBitmap bitmap(TwoTone(40, 30));
    ASSERT_EQ(SaveImageFile(path, bitmap, KitFormat::Jfif, 24, 41), 1);
    const QFileDevice::Permissions readOnly =
        QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ReadGroup;
    // From here the file refuses ordinary writing, so the next save has to lift the protection and
    // put it back afterwards.
    ASSERT_TRUE(QFile::setPermissions(path, readOnly));

    const KitBitmap other(TwoTone(80, 60));
    ASSERT_EQ(SaveImageFile(path, other, KitFormat::Jfif, 24, 41), 1);
    // The mask leaves out the 0x0700 digit, Qt's User bits, which depend on who runs the test.
    // Owner, group and others are compared, and the expected value comes to 0x4040.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x7077, readOnly & 0x7077);
    KitFileInfo info;
    ASSERT_EQ(KitGetFileInfo(path, &info), 1);
    // The first picture was 40 wide, so 80 proves that the second one really replaced it.
    EXPECT_EQ(info.width, 80);

    // A failed save leaves the file as it was, protected.
    EXPECT_EQ(SaveImageFile(path, other, KitFormat::FlashPix, 24, 41), KitError::NotSupported);
    EXPECT_EQ(QFileInfo(path).permissions() & 0x7077, readOnly & 0x7077);
    ASSERT_EQ(KitGetFileInfo(path, &info), 1);
    EXPECT_EQ(info.width, 80);
}

TEST(ImageHelpers, ConvertCopiesJpegsAndConvertsTheRest)
{
    const QString folder = TestSandbox::NewFolder("convert");
    ASSERT_EQ(KitSaveFile(folder + "photo.jpeg", KitBitmap(PhotoLike(64, 48)), KitFormat::Exif, 24, 41), 1);
    ASSERT_EQ(KitSaveFile(folder + "photo.png", KitBitmap(PhotoLike(64, 48)), KitFormat::Png, 24, 0), 1);
    const QByteArray jpegBytes = ReadAll(folder + "photo.jpeg");
    const QSize same(64, 48);
    const QSize smaller(32, 24);
    // A byte copy is expected when the kind of file stays the same and the size does not change. A
    // null size and an explicit 64 x 48 both count as no change, and Jfif and Exif count as one
    // kind. PNG to PNG is copied as well.
    struct Case
    {
        const char* source;
        const char* target;
        int format;
        const QSize* size;
        bool byteCopy;
        QSize result;
    } cases[] = {
        {"photo.jpeg", "a.jpg", KitFormat::Jfif, nullptr, true, {64, 48}},
        {"photo.jpeg", "b.jpg", KitFormat::Exif, &same, true, {64, 48}},
        {"photo.jpeg", "c.jpg", KitFormat::Jfif, &smaller, false, {32, 24}},
        {"photo.png", "d.jpg", KitFormat::Jfif, nullptr, false, {64, 48}},
        {"photo.png", "e.jpg", KitFormat::Jfif, &smaller, false, {32, 24}},
        {"photo.png", "f.png", KitFormat::Png, nullptr, true, {64, 48}},
        {"photo.jpeg", "g.bmp", KitFormat::Bmp, nullptr, false, {64, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_EQ(ConvertImageFile(folder + c.source, folder + c.target, c.format, 24, 41, c.size), 1);
        KitFileInfo info;
        ASSERT_EQ(KitGetFileInfo(folder + c.target, &info), 1);
        EXPECT_EQ(QSize(info.width, info.height), c.result);
        // Comparing equality with the flag checks both directions: a converted file that came out
        // identical to its source would fail too.
        EXPECT_EQ(ReadAll(folder + c.target) == ReadAll(folder + c.source), c.byteCopy);
        // A copied JPEG keeps the kind its own bytes tell, whatever code was asked for, so the
        // check is just whether both are JPEG.
        EXPECT_EQ(KitIsJpegFormat(info.format), KitIsJpegFormat(c.format));
    }
    // Converting a file onto itself is no copy and no loss.
    ASSERT_EQ(ConvertImageFile(folder + "photo.jpeg", folder + "photo.jpeg", KitFormat::Jfif, 24, 41), 1);
    EXPECT_EQ(ReadAll(folder + "photo.jpeg"), jpegBytes);

    EXPECT_EQ(ConvertImageFile(folder + "none.jpg", folder + "x.jpg", KitFormat::Jfif, 24, 41),
              KitError::FileNotFound);
    EXPECT_FALSE(QFileInfo::exists(folder + "x.jpg"));
    // Half a JPEG still begins like a good one, so the damage shows up while decoding. The error
    // must leave no partly written target behind.
    ASSERT_TRUE(WriteAll(folder + "broken.jpg", jpegBytes.left(jpegBytes.size() / 2)));
    EXPECT_EQ(ConvertImageFile(folder + "broken.jpg", folder + "y.jpg", KitFormat::Jfif, 24, 41),
              KitError::FileRead);
    EXPECT_FALSE(QFileInfo::exists(folder + "y.jpg"));
}

TEST(ImageHelpers, BitmapFromResourcePicture)
{
    KitBitmap bitmap;
    EXPECT_EQ(LoadBitmapResource(&bitmap, ":/no/such/picture.png"), 0);
    EXPECT_TRUE(bitmap.IsNull());
    // Resource names and file paths load alike.
    const QString path = TestSandbox::NewFolder("resource") + "reading.png";
    ASSERT_TRUE(TwoTone(24, 12).save(path));
    ASSERT_EQ(LoadBitmapResource(&bitmap, path), 1);
    EXPECT_EQ(bitmap.Image().size(), QSize(24, 12));
    EXPECT_EQ(bitmap.BitsPerPixel(), 24);
}

TEST(ImageHelpers, Geometry)
{
    // Results are rounded to the nearest whole number: 55 of 0..100 onto 0..10 is 5.5 and gives 6.
    // Values outside the source range stop at the ends of the target, and an empty source range
    // (10 to 10) gives 0 instead of a division by zero.
    struct Map
    {
        int sl, sh, tl, th, value, result;
    } maps[] = {
        {0, 100, 0, 10, 50, 5}, {0, 100, 0, 10, 55, 6},   {0, 100, 0, 10, -5, 0}, {0, 100, 0, 10, 150, 10},
        {10, 10, 0, 10, 5, 0},  {0, 100, 10, 10, 50, 10}, {0, 3, 0, 100, 1, 33},  {0, 3, 0, 100, 2, 67},
    };
    for (const Map& m : maps) {
        EXPECT_EQ(MapRange(m.sl, m.sh, m.tl, m.th, m.value), m.result) << m.value;
    }
    // Angles are hundredths of a degree, counted counter-clockwise on a screen whose y runs down,
    // so (10, -10) is 4500. They stay from 0 to below 36000: (10, 10) is 31500, not -4500. A line
    // without length gives 0.
    struct Angle
    {
        int x2, y2, angle;
    } angles[] = {
        {10, -10, 4500}, {-10, 10, 22500},  {10, 0, 0},      {0, -10, 9000}, {-10, 0, 18000},
        {0, 10, 27000},  {-10, -10, 13500}, {10, 10, 31500}, {0, 0, 0},
    };
    for (const Angle& a : angles) {
        EXPECT_EQ(GetLineAngle(0, 0, a.x2, a.y2), a.angle) << a.x2 << "," << a.y2;
    }
    int x = 110;
    int y = 100;
    // A positive turn goes clockwise on the screen, from right of the centre to below it, which is
    // the opposite sense to GetLineAngle.
    RotatePoint(90.0f, 100, 100, &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 110);
    // Halves are dropped: (-3 + 4) / 2 is 0.5 and gives 0, (4 + 9) / 2 is 6.5 and gives 6.
    EXPECT_EQ(GetMidPoint(-3, 4, 4, 9), QPoint(0, 6));
    EXPECT_EQ(GetDistance(0, 0, 3, 4), 5);
    // The square root of 2, about 1.41, comes back as the whole number 1.
    EXPECT_EQ(GetPointDistance(QPoint(1, 1), QPoint(2, 2)), 1);
}

} // namespace
