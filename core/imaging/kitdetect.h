#pragma once
// Which format a file's bytes hold and which decoder reads it. Internal to the imaging layer.

#include <QByteArray>
#include <QString>

enum class KitDecoder
{
    None,    // not a picture this system knows
    Jpeg,    // libjpeg-turbo directly (scaled decoding)
    Qt,      // QImageReader
    Magick,  // ImageMagick
    Refused, // a known picture format nothing here reads
};

struct KitDetected
{
    int format = -1;
    KitDecoder decoder = KitDecoder::None;
    QByteArray name; // QImageReader format or ImageMagick coder
};

// The bytes decide; the extension (lower case, no dot) only names formats that carry no signature.
KitDetected KitDetectFormat(const uchar* data, qint64 size, const QString& extension);

// The encoder for a format code: decoder Qt or Magick with its name, Refused when nothing writes it.
KitDetected KitEncoderFor(int format);

// The Exif segment of a JPEG stream (marker, length and contents), empty when it has none.
QByteArray KitJpegExifSegment(const uchar* data, qint64 size);
