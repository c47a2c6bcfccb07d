// Exif fields of a picture under the comment numbers callers use, read with exiv2.

#include "imaging.h"
#include "kitexif.h"

#include <QFile>
#include <QFileInfo>
#include <mutex>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace {

enum class FieldKind
{
    Text,
    Raw,
    Rational,
    Short
};

struct CommentField
{
    int number;
    const char* key;
    FieldKind kind;
};

constexpr CommentField kFields[] = {
    {KitComment::Artist, "Exif.Image.Artist", FieldKind::Text},
    {KitComment::Copyright, "Exif.Image.Copyright", FieldKind::Text},
    {KitComment::ImageDescription, "Exif.Image.ImageDescription", FieldKind::Text},
    {KitComment::Make, "Exif.Image.Make", FieldKind::Text},
    {KitComment::Model, "Exif.Image.Model", FieldKind::Text},
    {KitComment::ExifVersion, "Exif.Photo.ExifVersion", FieldKind::Raw},
    {KitComment::DateTimeOriginal, "Exif.Photo.DateTimeOriginal", FieldKind::Text},
    {KitComment::DateTimeDigitized, "Exif.Photo.DateTimeDigitized", FieldKind::Text},
    {KitComment::ExposureBias, "Exif.Photo.ExposureBiasValue", FieldKind::Rational},
    {KitComment::MaxAperture, "Exif.Photo.MaxApertureValue", FieldKind::Rational},
    {KitComment::SubjectDistance, "Exif.Photo.SubjectDistance", FieldKind::Rational},
    {KitComment::MeteringMode, "Exif.Photo.MeteringMode", FieldKind::Short},
    {KitComment::LightSource, "Exif.Photo.LightSource", FieldKind::Short},
    {KitComment::Flash, "Exif.Photo.Flash", FieldKind::Short},
    {KitComment::FocalLength, "Exif.Photo.FocalLength", FieldKind::Rational},
    {KitComment::ExposureTime, "Exif.Photo.ExposureTime", FieldKind::Rational},
    {KitComment::FNumber, "Exif.Photo.FNumber", FieldKind::Rational},
    {KitComment::UserComment, "Exif.Photo.UserComment", FieldKind::Raw},
    {KitComment::ExposureProgram, "Exif.Photo.ExposureProgram", FieldKind::Short},
    {KitComment::IsoSpeed, "Exif.Photo.ISOSpeedRatings", FieldKind::Short},
};

void putLe32(QByteArray* out, qint32 value)
{
    for (int i = 0; i < 4; ++i) {
        out->append(char((quint32(value) >> (8 * i)) & 0xFF));
    }
}

QByteArray rawBytes(const Exiv2::Value& value)
{
    QByteArray bytes(int(value.size()), Qt::Uninitialized);
    if (!bytes.isEmpty()) {
        value.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
    }
    return bytes;
}

QByteArray bytesOf(const Exiv2::Exifdatum& datum, FieldKind kind)
{
    const Exiv2::Value& value = datum.value();
    switch (kind) {
    case FieldKind::Text: {
        QByteArray text = rawBytes(value);
        const qsizetype end = text.indexOf('\0');
        if (end >= 0) {
            text.truncate(end);
        }
        return text;
    }
    case FieldKind::Raw:
        return rawBytes(value);
    case FieldKind::Rational: {
        if (value.count() < 1) {
            return {};
        }
        QByteArray out;
        if (value.typeId() == Exiv2::signedRational) {
            const Exiv2::Rational r = value.toRational(0);
            putLe32(&out, r.first);
            putLe32(&out, r.second);
        } else {
            const Exiv2::URational r = datum.toRational(0);
            putLe32(&out, qint32(quint32(r.first)));
            putLe32(&out, qint32(quint32(r.second)));
        }
        return out;
    }
    case FieldKind::Short: {
        if (value.count() < 1) {
            return {};
        }
        const quint16 number = quint16(value.toLong(0));
        QByteArray out;
        out.append(char(number & 0xFF));
        out.append(char(number >> 8));
        return out;
    }
    }
    return {};
}

// The head of a file read to find its Exif fields; a JPEG's segments before its picture data fit in it
// as a rule. Kept by the thread: neither mapping a file nor a fresh block of this size for each file,
// both of which cost page-table work on every core the process runs on when let go.
constexpr qint64 kHeadBytes = 128 * 1024;
thread_local QByteArray t_head;

// The length of a JPEG's segments up to its first scan (or its end), where exiv2 finds the Exif fields
// and stops; 0 when they do not all lie in the given bytes or do not follow one another plainly.
qint64 jpegHeaderLength(const uchar* data, qint64 size)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return 0;
    qint64 pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return 0;
        const uchar marker = data[pos + 1];
        if (marker == 0xDA || marker == 0xD9)
            return pos + 2;
        // Markers without a length (and fill bytes) are left to exiv2 on the whole file.
        if (marker == 0xFF || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            return 0;
        const int length = (data[pos + 2] << 8) | data[pos + 3];
        if (length < 2)
            return 0;
        pos += 2 + length;
    }
    return 0;
}

void muteLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

} // namespace

int KitReadComments(const QString& path, KitComments* out)
{
    out->clear();
    if (path.isEmpty()) {
        return KitError::InvalidFileName;
    }
    if (!QFileInfo::exists(path)) {
        return KitError::FileNotFound;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return KitError::FileOpen;
    }
    qint64 size = file.size();
    t_head.resize(qMin(size, kHeadBytes));
    const qint64 headRead = size > 0 ? file.read(t_head.data(), t_head.size()) : 0;
    const uchar* data = reinterpret_cast<const uchar*>(t_head.constData());
    QByteArray buffer;
    if (headRead != size) {
        // A larger file: its head is enough when it holds a JPEG's segments; else the whole file.
        const qint64 header = headRead == t_head.size() ? jpegHeaderLength(data, headRead) : 0;
        if (header > 0) {
            size = header;
        } else {
            data = file.map(0, size);
            if (!data && size > 0) {
                file.seek(0);
                buffer = file.readAll();
                data = reinterpret_cast<const uchar*>(buffer.constData());
            }
        }
    }
    if (!data || size == 0) {
        return KitError::FileFormat;
    }
    muteLibrary();
    try {
        // From memory: exiv2 never sees the path, so no name in it can be taken for a URL.
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(data, long(size));
        if (!image.get()) {
            return KitError::FileFormat;
        }
        image->readMetadata();
        const Exiv2::ExifData& exif = image->exifData();
        for (const CommentField& field : kFields) {
            const auto found = exif.findKey(Exiv2::ExifKey(field.key));
            if (found == exif.end()) {
                continue;
            }
            QByteArray bytes = bytesOf(*found, field.kind);
            if (!bytes.isEmpty()) {
                out->insert(field.number, bytes);
            }
        }
    } catch (const Exiv2::AnyError&) {
        return out->isEmpty() ? KitError::FileFormat : int(out->size());
    } catch (const std::exception&) {
        return KitError::FileFormat;
    }
    return int(out->size());
}

namespace {

// Without exiv2's help: the segment as it was, right after the start marker and Qt's JFIF header.
void insertSegment(QByteArray* jpeg, const QByteArray& segment)
{
    qsizetype pos = 2;
    if (jpeg->size() > 6 && uchar(jpeg->at(2)) == 0xFF && uchar(jpeg->at(3)) == 0xE0) {
        pos += 2 + ((uchar(jpeg->at(4)) << 8) | uchar(jpeg->at(5)));
    }
    jpeg->insert(pos, segment);
}

void setIfPresent(Exiv2::ExifData& exif, const char* key, uint32_t value)
{
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    if (found == exif.end()) {
        return;
    }
    if (found->typeId() == Exiv2::unsignedShort) {
        found->setValue(std::to_string(value));
    } else {
        *found = value;
    }
}

} // namespace

void KitCarryExif(QByteArray* jpeg, const QByteArray& segment, int width, int height, bool turned)
{
    constexpr int kTiffOffset = 10; // marker, length, "Exif\0\0"
    if (segment.size() <= kTiffOffset) {
        return;
    }
    muteLibrary();
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif,
                                  reinterpret_cast<const Exiv2::byte*>(segment.constData()) + kTiffOffset,
                                  uint32_t(segment.size() - kTiffOffset));
        if (turned) {
            setIfPresent(exif, "Exif.Image.Orientation", 1);
        }
        setIfPresent(exif, "Exif.Photo.PixelXDimension", uint32_t(width));
        setIfPresent(exif, "Exif.Photo.PixelYDimension", uint32_t(height));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(jpeg->constData()), long(jpeg->size()));
        image->readMetadata();
        image->setExifData(exif);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf bytes = io.read(long(io.size()));
        if (bytes.size_ > 0) {
            *jpeg = QByteArray(reinterpret_cast<const char*>(bytes.pData_), qsizetype(bytes.size_));
            return;
        }
    } catch (const std::exception&) {
    }
    insertSegment(jpeg, segment);
}

int KitReadComment(const QString& path, int number, QByteArray* out)
{
    KitComments comments;
    const int result = KitReadComments(path, &comments);
    if (result < 0) {
        return result;
    }
    *out = comments.value(number);
    return int(out->size());
}

#pragma GCC diagnostic pop
