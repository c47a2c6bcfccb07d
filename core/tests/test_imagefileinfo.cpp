/*
 * Checks what GetImageFileInfo reports about pictures built on the spot. A test saves a generated
 * picture with KitSaveFile, adds camera fields to that file with WriteExif where it needs them,
 * and then compares the filled _IMGFILEINFO with the values it put in. The level argument decides
 * how much is read, from file system data alone to the camera fields. Further tests cover fields
 * that survive a rotate and save, fields that lie behind other segments, and texts longer than
 * their field.
 */
#include "codec.h"
#include "imagefileinfo.h"
#include "imagefixtures.h"
#include "imaging/imaging.h"
#include "sandbox.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

using namespace Fixtures;

namespace {

// FILETIMEs count the local clock from 1601-01-01.
FILETIME clockTimeOf(const QDateTime& local)
{
    // The local date and time are relabelled as UTC, not converted, so no zone offset enters:
    // 14:30:05 on the local clock stays 14:30:05 in the result.
    const QDateTime utcClock(local.date(), local.time(), Qt::UTC);
    // 11644473600000 is the number of milliseconds from 1601-01-01 to 1970-01-01, where Qt starts
    // counting. The factor 10000 turns milliseconds into the 100-nanosecond units of a FILETIME.
    return FILETIME::fromValue(quint64(utcClock.toMSecsSinceEpoch() + 11644473600000LL) * 10000);
}

FILETIME clockTime(int y, int mo, int d, int h, int mi, int s)
{
    return clockTimeOf(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
}

TEST(ImageFileInfo, CameraFieldsAtLevelOne)
{
    const QString path = TestSandbox::NewFolder("exif") + "P0000001.JPG";
    ASSERT_EQ(KitSaveFile(path, KitBitmap(PhotoLike(64, 48)), KitFormat::Jfif, 24, 41), 1);
    // The picture must be saved first, because the fields are added to an existing file. The last
    // argument is the user comment, which in Exif starts with an eight-byte character code, here
    // ASCII padded with zeros.
    WriteExif(path,
              {
                  {"Exif.Image.Artist", "Tanaka"},
                  {"Exif.Image.Copyright", "Brevanix"},
                  {"Exif.Image.ImageDescription", "Bridge pier, north side"},
                  {"Exif.Image.Make", "CAMERA MAKER"},
                  {"Exif.Image.Model", "Model 7"},
                  {"Exif.Photo.ExifVersion", "48 50 51 48"}, // "0230"
                  {"Exif.Photo.DateTimeOriginal", "2005:03:15 14:30:05"},
                  {"Exif.Photo.DateTimeDigitized", "2005:03:16 08:00:00"},
                  {"Exif.Photo.ExposureBiasValue", "-2/3"},
                  {"Exif.Photo.MaxApertureValue", "3/1"},
                  {"Exif.Photo.SubjectDistance", "5/0"},
                  {"Exif.Photo.MeteringMode", "5"},
                  {"Exif.Photo.LightSource", "255"},
                  {"Exif.Photo.Flash", "16"},
                  {"Exif.Photo.FocalLength", "55/10"},
                  {"Exif.Photo.ExposureTime", "1/125"},
                  {"Exif.Photo.FNumber", "28/10"},
                  {"Exif.Photo.ExposureProgram", "2"},
                  {"Exif.Photo.ISOSpeedRatings", "400"},
              },
              QByteArray("ASCII\0\0\0", 8) + "Shot from the east bank   ");

    _IMGFILEINFO info;
    ASSERT_EQ(GetImageFileInfo(path, &info, 1), 1);
    EXPECT_EQ(info.fileName, "P0000001.JPG");
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    EXPECT_EQ(info.fileSize, QFileInfo(path).size());
    EXPECT_EQ(info.artist, "Tanaka");
    EXPECT_EQ(info.copyright, "Brevanix");
    EXPECT_EQ(info.description, "Bridge pier, north side");
    EXPECT_EQ(info.make, "CAMERA MAKER");
    EXPECT_EQ(info.model, "Model 7");
    // The four version bytes are the characters 0230, which are read as 230 hundredths.
    EXPECT_FLOAT_EQ(info.exifVersion, 2.30f);
    EXPECT_EQ(info.shootingTime, clockTime(2005, 3, 15, 14, 30, 5));
    EXPECT_EQ(info.storingTime, clockTime(2005, 3, 16, 8, 0, 0));
    // The bias is kept in tenths and rounded: -20/3 is -6.67 and becomes -7, where cutting off
    // would give -0.6.
    EXPECT_FLOAT_EQ(info.exposureBias, -0.7f); // MulDiv(-2, 10, 3) = -7
    EXPECT_FLOAT_EQ(info.maxAperture, 3.0f);
    EXPECT_FLOAT_EQ(info.subjectDistance, 0.0f); // a zero denominator stores nothing
    EXPECT_EQ(info.meteringMode, 5);
    EXPECT_EQ(info.lightSource, 255);
    EXPECT_EQ(info.flash, 16);
    EXPECT_FLOAT_EQ(info.focalLength, 5.5f);
    EXPECT_EQ(info.exposureTime, "1/125");
    EXPECT_FLOAT_EQ(info.fNumber, 2.8f);
    EXPECT_EQ(info.exposureProgram, 2);
    EXPECT_EQ(info.isoSpeed, 400);
    // The eight-byte character code and the trailing blanks are both gone from the text.
    EXPECT_EQ(info.userComment, "Shot from the east bank");
}

TEST(ImageFileInfo, LevelsAndDates)
{
    const QString folder = TestSandbox::NewFolder("levels");
    const QString undated = folder + "undated.jpg";
    ASSERT_EQ(KitSaveFile(undated, KitBitmap(PhotoLike(64, 48)), KitFormat::Jfif, 24, 41), 1);
    WriteExif(undated, {{"Exif.Image.Make", "CAMERA MAKER"}, {"Exif.Photo.ExposureTime", "1/0"}});
    const QString bmp = folder + "plain.bmp";
    ASSERT_EQ(KitSaveFile(bmp, KitBitmap(PhotoLike(30, 20)), KitFormat::Bmp, 24, 0), 1);
    const QString text = folder + "notes.jpg";
    ASSERT_TRUE(WriteAll(text, "not a picture"));

    // Level 0 does not need a readable picture, so notes.jpg succeeds there and sizes stay 0 x 0;
    // levels 1 and 2 fail on it but still leave the file's dates and size filled in. At level 1
    // the undated JPEG has no shooting time, while the BMP keeps the file's date. A missing file
    // or a folder fails with no times set.
    struct Case
    {
        QString path;
        int level;
        BOOL result;
        bool fileSystemDates; // shooting time is the file's creation (or last write) time
        QSize size;
    } cases[] = {
        {undated, 0, 1, true, {0, 0}},
        {undated, 2, 1, true, {64, 48}},
        {undated, 1, 1, false, {64, 48}},
        {bmp, 1, 1, true, {30, 20}},
        {bmp, 0, 1, true, {0, 0}},
        {text, 0, 1, true, {0, 0}},
        {text, 2, 0, true, {0, 0}},
        {text, 1, 0, true, {0, 0}},
        {folder + "missing.jpg", 0, 0, false, {0, 0}},
        {folder + "missing.jpg", 1, 0, false, {0, 0}},
        {folder, 0, 0, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " level " + std::to_string(c.level));
        _IMGFILEINFO info;
        EXPECT_EQ(GetImageFileInfo(c.path, &info, c.level), c.result);
        EXPECT_EQ(QSize(info.width, info.height), c.size);
        EXPECT_EQ(!info.shootingTime.isZero(), c.fileSystemDates);
        // Holds in each row, because the two times are either the same file date or both zero.
        EXPECT_EQ(info.storingTime, info.shootingTime);
        if (c.fileSystemDates) {
            // Also checked for the rows whose result is 0. The comparison is exact, so the
            // reported time must carry whole milliseconds, as clockTimeOf yields.
            EXPECT_EQ(info.lastWriteTime, clockTimeOf(QFileInfo(c.path).lastModified()));
            EXPECT_EQ(info.fileSize, QFileInfo(c.path).size());
        }
    }
    _IMGFILEINFO info;
    ASSERT_EQ(GetImageFileInfo(undated, &info, 1), 1);
    EXPECT_EQ(info.make, "CAMERA MAKER");
    EXPECT_EQ(info.exposureTime, "1/0"); // the ratio is written whatever its denominator
}

TEST(ImageFileInfo, ACameraPhotoSavedAsExifKeepsItsFields)
{
    const QString folder = TestSandbox::NewFolder("resave");
    const QString path = folder + "camera.jpg";
    ASSERT_EQ(KitSaveFile(path, KitBitmap(PhotoLike(64, 48)), KitFormat::Jfif, 24, 41), 1);
    WriteExif(path, {{"Exif.Image.Make", "CAMERA MAKER"},
                     {"Exif.Photo.DateTimeOriginal", "2005:03:15 14:30:05"},
                     {"Exif.Image.Orientation", "6"},
                     {"Exif.Photo.PixelXDimension", "64"},
                     {"Exif.Photo.PixelYDimension", "48"}});

    KitBitmap bitmap;
    KitFileInfo header;
    ASSERT_EQ(KitLoadFile(path, &bitmap, 0, &header), 1);
    // The file was saved as Jfif; it is reported as Exif now that it carries camera fields.
    ASSERT_EQ(header.format, KitFormat::Exif);
    // A quarter turn, so the 64 x 48 picture must come out as 48 x 64 below.
    ASSERT_EQ(KitRotateBitmap(&bitmap, 9000, 0, 0), 1);
    // KitSaveFile is given the bitmap and the format but not the path of the source. Passing on
    // the format found while loading keeps the camera fields; the same bitmap saved as Jfif must
    // read back as plain Jfif.
    ASSERT_EQ(KitSaveFile(folder + "rotated.jpg", bitmap, header.format, 24, 41), 1);
    ASSERT_EQ(KitSaveFile(folder + "plain.jpg", bitmap, KitFormat::Jfif, 24, 41), 1);

    _IMGFILEINFO info;
    ASSERT_EQ(GetImageFileInfo(folder + "rotated.jpg", &info, 1), 1);
    EXPECT_EQ(QSize(info.width, info.height), QSize(48, 64));
    EXPECT_EQ(info.make, "CAMERA MAKER");
    EXPECT_EQ(info.shootingTime, clockTime(2005, 3, 15, 14, 30, 5));
    // The pixels are written upright: other programs must not turn them again.
    Exiv2::Image::AutoPtr saved = Exiv2::ImageFactory::open((folder + "rotated.jpg").toStdString());
    // Exiv2 fills exifData only when the metadata is read, so this has to come before the checks.
    saved->readMetadata();
    EXPECT_EQ(saved->exifData()["Exif.Image.Orientation"].toLong(), 1);
    // The stored dimensions must follow the turned pixels; copied unchanged they would still say
    // 64 x 48.
    EXPECT_EQ(saved->exifData()["Exif.Photo.PixelXDimension"].toLong(), 48);
    EXPECT_EQ(saved->exifData()["Exif.Photo.PixelYDimension"].toLong(), 64);
    ASSERT_EQ(KitGetFileInfo(folder + "plain.jpg", &header), 1);
    EXPECT_EQ(header.format, KitFormat::Jfif);
}

// A camera photo's fields are read from the segments before its picture data, however much lies there
// (segments a camera or an editor adds) and however large the picture is.
TEST(ImageFileInfo, CameraFieldsBehindOtherSegmentsAndLargePictures)
{
    const QString folder = TestSandbox::NewFolder("segments");
    QImage noise(900, 700, QImage::Format_RGB32);
    // A fixed seed gives the same noise on every run. Noise compresses badly, which makes the JPEG
    // large, and the shift drops the low bits, the least random ones of such a generator.
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = (seed = seed * 1664525u + 1013904223u) >> 8;
    }
    const struct
    {
        const char* name;
        QImage picture;
        int extraSegments; // of 60,000 bytes each, before the Exif segment
    } cases[] = {
        {"small.jpg", PhotoLike(64, 48), 0},
        {"small-behind.jpg", PhotoLike(64, 48), 1},
        {"large.jpg", noise, 0},
        {"large-behind-one.jpg", noise, 1},
        {"large-behind-three.jpg", noise, 3},
    };
    for (const auto& c : cases) {
        const QString path = folder + c.name;
        ASSERT_EQ(KitSaveFile(path, KitBitmap(c.picture), KitFormat::Jfif, 24, 41), 1);
        WriteExif(path,
                  {{"Exif.Image.Model", "Model 7"}, {"Exif.Photo.DateTimeOriginal", "2005:03:15 14:30:05"}},
                  QByteArray("ASCII\0\0\0", 8) + "behind " + c.name);
        // The extra segments go in after WriteExif has run, so that they end up in front of the
        // Exif segment.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        // The length 0xEA62 is 60002 and counts its own two bytes plus the 60,000 that follow. It
        // is a 16-bit field, so pushing the Exif data further back takes several segments.
        QByteArray segment("\xFF\xEF\xEA\x62", 4); // APP15, 60,002 bytes with its length
        segment.append(QByteArray(60000, 'a'));
        // Offset 2 is just behind the two-byte start marker that must open a JPEG. Each segment
        // takes 60,004 bytes with its marker, so three of them move the Exif segment back by
        // 180,012 bytes.
        for (int i = 0; i < c.extraSegments; ++i)
            bytes.insert(2, segment);
        ASSERT_TRUE(WriteAll(path, bytes));

        _IMGFILEINFO info;
        ASSERT_EQ(GetImageFileInfo(path, &info, 1), 1) << c.name;
        EXPECT_EQ(info.model, "Model 7") << c.name;
        EXPECT_EQ(info.shootingTime, clockTime(2005, 3, 15, 14, 30, 5)) << c.name;
        // The comment holds the file's own name, so fields left over from another case would not
        // match.
        EXPECT_EQ(info.userComment, QStringLiteral("behind ") + c.name) << c.name;
        EXPECT_EQ(info.width, c.picture.width()) << c.name;
    }
}

TEST(ImageFileInfo, TextsKeepTheirByteWidths)
{
    const QString path = TestSandbox::NewFolder("widths") + "wide.jpg";
    ASSERT_EQ(KitSaveFile(path, KitBitmap(PhotoLike(16, 16)), KitFormat::Jfif, 24, 41), 1);
    // A camera that writes Shift-JIS into its description (common in Japan), longer than the field.
    const QByteArray description = Sjis::Encode(QString(80, QChar(u'橋')));
    // The 80 characters encode to 160 bytes, which are stored as they are, without conversion to
    // another encoding.
    WriteExif(path, {{"Exif.Image.ImageDescription", description.toStdString()}});
    _IMGFILEINFO info;
    ASSERT_EQ(GetImageFileInfo(path, &info, 1), 1);
    // The 49 characters take 98 bytes. The 99th byte would be the first half of the fiftieth
    // character, so it is dropped and the text does not end in a broken one.
    EXPECT_EQ(info.description, QString(49, QChar(u'橋'))); // 99 bytes hold 49 double-byte characters
}

} // namespace

#pragma GCC diagnostic pop
