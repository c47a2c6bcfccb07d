// Writes N synthetic 12-megapixel camera pictures (JPEG with Exif, 3-5 MB each) into a folder.
//   imaging_fixtures <folder> [count=20]

#include "imaging/imaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <cstdio>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

// 4000 x 3000 gives the 12 million pixels of each picture; the gradients, block positions and
// noise loops all derive from these two values.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kQualityFactor = 18; // JPEG quality 91, as cameras write

// A scene of sky, ground and blocks with sensor-like noise: compresses like a photograph.
QImage scene(quint32 seed)
{
    // The seed fixes the whole random sequence, so one build draws the same picture for the same
    // seed. The blocks draw from it first and the noise after them; an extra draw anywhere changes
    // everything that follows.
    QRandomGenerator random(seed);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, kHeight / 2);
    sky.setColorAt(0, QColor(90, 140, 210));
    sky.setColorAt(1, QColor(200, 220, 240));
    painter.fillRect(0, 0, kWidth, kHeight / 2, sky);
    QLinearGradient ground(0, kHeight / 2, 0, kHeight);
    ground.setColorAt(0, QColor(120, 110, 90));
    ground.setColorAt(1, QColor(70, 60, 45));
    painter.fillRect(0, kHeight / 2, kWidth, kHeight / 2, ground);
    for (int i = 0; i < 60; ++i) {
        const QColor colour(random.bounded(40, 230), random.bounded(40, 230), random.bounded(40, 230));
        // The upper bound is exclusive, so block tops lie from 1000 to 2999 and the top third
        // stays clear sky. Blocks may reach past the right or bottom edge, where the painter clips
        // them.
        const QRect block(random.bounded(kWidth), random.bounded(kHeight / 3, kHeight),
                          random.bounded(80, 900), random.bounded(80, 700));
        painter.fillRect(block, colour);
        painter.setPen(QPen(colour.darker(160), random.bounded(2, 12)));
        // The step is drawn anew after each line, from 6 to 39 pixels, which spaces the lines
        // unevenly; its minimum above zero also makes the loop end.
        for (int line = block.top(); line < block.bottom(); line += random.bounded(6, 40)) {
            painter.drawLine(block.left(), line, block.right(), line);
        }
    }
    // The painter has to let go of the image before the loop below writes to its pixels directly.
    painter.end();
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            // Gives -12 to 12, one value shared by the three channels of a pixel, so the noise is
            // mainly one of brightness. Blue gets half, rounded towards zero: 7 becomes 3.
            const int noise = int(random.bounded(25u)) - 12;
            const QRgb p = row[x];
            // Without the bounds a channel would wrap, since qRgb keeps the low 8 bits: 250 + 12 =
            // 262 would turn into 6 instead of 255.
            row[x] = qRgb(qBound(0, qRed(p) + noise, 255), qBound(0, qGreen(p) + noise, 255),
                          qBound(0, qBlue(p) + noise / 2, 255));
        }
    }
    return image;
}

// Opens the JPEG already saved at the path and rewrites its metadata without encoding the picture
// again. Exiv2 reports errors by throwing; they are printed here and become false.
bool addExif(const QString& path, int index)
{
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        // Starts from an empty set, not from what readMetadata found, so setExifData replaces the
        // Exif data of the file as a whole.
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "BENCH CAMERA";
        exif["Exif.Image.Model"] = "Synthetic 12M";
        exif["Exif.Image.ImageDescription"] = "Synthetic site photo";
        // Index 30 gives "2024:05:03 10:30:00": day 1 + 30 % 28 = 3, minute 30. The day stays
        // within 1 to 28, and the times repeat after 420 pictures.
        exif["Exif.Photo.DateTimeOriginal"] = QStringLiteral("2024:05:%1 10:%2:00")
                                                  .arg(1 + index % 28, 2, 10, QChar('0'))
                                                  .arg(index % 60, 2, 10, QChar('0'))
                                                  .toStdString();
        exif["Exif.Photo.ExposureTime"] = "1/250";
        // Exif stores these as fractions: 56/10 is f/5.6, and 240/10 below is 24 mm.
        exif["Exif.Photo.FNumber"] = "56/10";
        exif["Exif.Photo.ISOSpeedRatings"] = "200";
        exif["Exif.Photo.FocalLength"] = "240/10";
        image->setExifData(exif);
        image->writeMetadata();
        return true;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), error.what());
        return false;
    }
}

} // namespace

// Writes the pictures one by one and stops at the first failure with 1, leaving the earlier ones
// in the folder. A count of 0 or less writes none and returns 0.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: imaging_fixtures <folder> [count]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::atoi(argv[2]) : 20;
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        // Numbers start at 1 and are padded to seven digits, as in P0000001.JPG, so sorting by
        // name keeps the order of creation. A second run uses the same names again.
        const QString path = QDir(folder).filePath(QStringLiteral("P%1.JPG").arg(i + 1, 7, 10, QChar('0')));
        const int result =
            KitSaveFile(path, KitBitmap(scene(quint32(i + 1))), KitFormat::Exif, 24, kQualityFactor);
        // The Exif step needs the saved file and is skipped when saving failed. The printed number
        // is the result of the save, so 1 or more means that the Exif step failed.
        if (result < 1 || !addExif(path, i)) {
            std::fprintf(stderr, "%s: cannot write (%d)\n", qPrintable(path), result);
            return 1;
        }
        std::printf("%s %lld bytes\n", qPrintable(path), static_cast<long long>(QFileInfo(path).size()));
    }
    return 0;
}
