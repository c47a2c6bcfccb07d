#pragma once
// Pictures made in the test: small, with content that survives lossy formats.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <exiv2/exiv2.hpp>
#include <string>
#include <utility>
#include <vector>

namespace Fixtures {

// Left half dark blue, right half light yellow: tells orientation and survives mono and lossy formats.
inline QImage TwoTone(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(250, 240, 200));
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, QColor(20, 40, 160));
    return image;
}

// A smooth gradient with some texture, roughly like a photograph.
inline QImage PhotoLike(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            row[x] = qRgb(x * 250 / width + (x * y) % 5, y * 255 / height, (x + y) * 255 / (width + height));
        }
    }
    return image;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline int ColourDistance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// Writes Exif fields into a picture with exiv2, the way a camera would have.
inline void WriteExif(const QString& path, const std::vector<std::pair<std::string, std::string>>& fields,
                      const QByteArray& userComment = QByteArray())
{
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    Exiv2::ExifData exif;
    for (const auto& [key, value] : fields) {
        exif[key] = value;
    }
    if (!userComment.isEmpty()) {
        Exiv2::DataValue comment(Exiv2::undefined);
        comment.read(reinterpret_cast<const Exiv2::byte*>(userComment.constData()), long(userComment.size()));
        exif.add(Exiv2::ExifKey("Exif.Photo.UserComment"), &comment);
    }
    image->setExifData(exif);
    image->writeMetadata();
}

} // namespace Fixtures
