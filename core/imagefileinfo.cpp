/*
 * Fills an _IMGFILEINFO in stages, each resting on the one before: the file system, the picture's
 * header, then the Exif fields of a JPEG. GetImageFileInfo drives the stages and stops where the
 * level says, while the local helpers turn the raw comment bytes into members. A field that is
 * absent or malformed leaves its member at the default set at the start. The two photo times are
 * the exception: they begin as file times and readComments replaces them.
 */
#include "imagefileinfo.h"

#include "codec.h"
#include "datetime.h"
#include "imaging/imaging.h"
#include "numbers.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// These widths count CP932 bytes with the terminator, so callers pass the width less 1: 254 leaves
// 253 bytes of text.
constexpr qsizetype kFileNameBytes = 254;
constexpr qsizetype kShortTextBytes = 70;
constexpr qsizetype kDescriptionBytes = 100;
constexpr qsizetype kRatioBytes = 16;
constexpr qsizetype kUserCommentBytes = 200;
constexpr int kRationalBytes = 8;
constexpr int kVersionBytes = 4;

// "YYYY:MM:DD HH:MM:SS"; a date that cannot be parsed stays zero.
FILETIME exifTime(const QByteArray& text)
{
    // Whatever a failed parse left in this local is dropped; the caller gets a fresh zero time.
    FILETIME time;
    if (text.isEmpty() || !ParseDateTime(QString::fromLatin1(text), &time)) {
        return FILETIME();
    }
    return time;
}

// The C-string of a field: CP932 text cut to the field's width with its terminator.
QString fieldText(const QByteArray& bytes, qsizetype fieldBytes)
{
    // The cut to size is made on the bytes before decoding, because the limit counts CP932 bytes
    // and not characters: a width of 70 keeps 69 bytes.
    QByteArray text = bytes;
    const qsizetype end = text.indexOf('\0');
    if (end >= 0) {
        text.truncate(end);
    }
    return Sjis::Decode(Sjis::TruncateBytes(text, fieldBytes - 1));
}

// Accepts exactly 8 bytes and leaves both outputs as they were otherwise, so callers set them
// beforehand.
bool readRational(const QByteArray& bytes, qint32* numerator, qint32* denominator)
{
    if (bytes.size() != kRationalBytes) {
        return false;
    }
    *numerator = qFromLittleEndian<qint32>(bytes.constData());
    *denominator = qFromLittleEndian<qint32>(bytes.constData() + 4);
    return true;
}

// One decimal: MulDiv(numerator, 10, denominator) x 0.1; untouched when the field is absent or its
// denominator is 0.
void storeRational(const QByteArray& bytes, float* out)
{
    // Example: 28/10 becomes MulDiv(28, 10, 10) = 28 and is stored as 2.8.
    qint32 numerator = 0;
    qint32 denominator = 0;
    if (readRational(bytes, &numerator, &denominator) && denominator != 0) {
        *out = float(MulDiv(numerator, 10, denominator) * 0.1);
    }
}

// The shorts are little-endian, so the first byte is the low one; a high byte is dropped and an
// absent field gives 0.
quint8 byteOf(const QByteArray& bytes)
{
    return bytes.isEmpty() ? 0 : quint8(bytes[0]);
}

// The user comment: an 8-byte character-code prefix, then the text.
QString userCommentText(const QByteArray& bytes)
{
    const QByteArray prefix = bytes.left(8);
    QByteArray body = bytes.mid(8);
    QString text;
    if (prefix.startsWith("UNICODE")) {
        // No byte order is given, so it is guessed from the first character: 00 41 reads as
        // big-endian 'A', 41 00 as little-endian. Anything else counts as little-endian.
        const bool bigEndian = body.size() >= 2 && body[0] == 0 && body[1] != 0;
        QList<char16_t> units;
        // The bound i + 1 drops a lone last byte instead of reading past the end.
        for (qsizetype i = 0; i + 1 < body.size(); i += 2) {
            const auto* p = reinterpret_cast<const uchar*>(body.constData() + i);
            units.append(bigEndian ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]));
        }
        text = QString(reinterpret_cast<const QChar*>(units.constData()), units.size());
    } else {
        // Every prefix other than UNICODE lands here and is read as CP932.
        const qsizetype end = body.indexOf('\0');
        if (end >= 0) {
            body.truncate(end);
        }
        text = Sjis::Decode(body);
    }
    // The Unicode branch has not looked for a terminator yet. The cut must come before the
    // trimming, or blanks in front of the NUL would stay.
    const qsizetype end = text.indexOf(QChar(0));
    if (end >= 0) {
        text.truncate(end);
    }
    while (text.endsWith(' ')) {
        text.chop(1);
    }
    return Sjis::Truncate(text, kUserCommentBytes - 1);
}

// Both times are cleared before the read, so a JPEG without Exif ends with zero dates and not with
// its file times. No fields and a failed read are treated alike.
void readComments(const QString& path, _IMGFILEINFO* info)
{
    info->shootingTime = FILETIME();
    info->storingTime = FILETIME();
    KitComments comments;
    if (KitReadComments(path, &comments) < 1) {
        return;
    }
    info->artist = fieldText(comments.value(KitComment::Artist), kShortTextBytes);
    info->copyright = fieldText(comments.value(KitComment::Copyright), kShortTextBytes);
    info->description = fieldText(comments.value(KitComment::ImageDescription), kDescriptionBytes);
    info->make = fieldText(comments.value(KitComment::Make), kShortTextBytes);
    info->model = fieldText(comments.value(KitComment::Model), kShortTextBytes);

    const QByteArray version = comments.value(KitComment::ExifVersion);
    // Four digits are required before the arithmetic: "0231" gives 2 + 31 / 100 = 2.31, anything
    // else leaves 0.
    if (version.size() == kVersionBytes &&
        std::all_of(version.begin(), version.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int whole = (version[0] - '0') * 10 + (version[1] - '0');
        const int hundredths = (version[2] - '0') * 10 + (version[3] - '0');
        info->exifVersion = float(whole + hundredths / 100.0);
    }
    info->shootingTime = exifTime(comments.value(KitComment::DateTimeOriginal));
    info->storingTime = exifTime(comments.value(KitComment::DateTimeDigitized));
    storeRational(comments.value(KitComment::ExposureBias), &info->exposureBias);
    storeRational(comments.value(KitComment::MaxAperture), &info->maxAperture);
    storeRational(comments.value(KitComment::SubjectDistance), &info->subjectDistance);
    info->meteringMode = byteOf(comments.value(KitComment::MeteringMode));
    info->lightSource = byteOf(comments.value(KitComment::LightSource));
    info->flash = byteOf(comments.value(KitComment::Flash));
    storeRational(comments.value(KitComment::FocalLength), &info->focalLength);
    qint32 numerator = 0;
    qint32 denominator = 0;
    // Kept as an unreduced fraction, so 10/600 stays "10/600". Nothing is divided, hence no test
    // for a zero denominator.
    if (readRational(comments.value(KitComment::ExposureTime), &numerator, &denominator)) {
        info->exposureTime =
            Sjis::Truncate(QStringLiteral("%1/%2").arg(numerator).arg(denominator), kRatioBytes - 1);
    }
    storeRational(comments.value(KitComment::FNumber), &info->fNumber);
    info->userComment = userCommentText(comments.value(KitComment::UserComment));
    info->exposureProgram = byteOf(comments.value(KitComment::ExposureProgram));
    const QByteArray iso = comments.value(KitComment::IsoSpeed);
    // Two bytes are read below, so a shorter field must be skipped.
    if (iso.size() >= 2) {
        info->isoSpeed = qFromLittleEndian<quint16>(iso.constData());
    }
}

// The member is an int: a file of 3 GB is reported as 2147483647 instead of wrapping to a negative
// size.
int clampedSize(qint64 size)
{
    return int(std::min<qint64>(size, INT_MAX));
}

} // namespace

BOOL GetImageFileInfo(const QString& path, _IMGFILEINFO* info, int level)
{
    *info = _IMGFILEINFO();
    // Opened only to prove that the file can be read; the data below comes by path.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    file.close();
    const QFileInfo fileInfo(path);
    if (!fileInfo.isFile()) {
        return 0;
    }
    info->fileName = Sjis::Truncate(fileInfo.fileName(), kFileNameBytes - 1);
    info->lastWriteTime = FileTimeFromDateTime(fileInfo.lastModified());
    // Many Linux file systems keep no birth time: the last write stands in for it.
    const QDateTime created = fileInfo.birthTime().isValid() ? fileInfo.birthTime() : fileInfo.lastModified();
    // These creation times stay for level 2 and for pictures other than JPEG.
    info->shootingTime = FileTimeFromDateTime(created);
    info->storingTime = info->shootingTime;
    info->fileSize = clampedSize(fileInfo.size());
    if (level == 0) {
        return 1;
    }

    KitFileInfo header;
    if (KitGetFileInfo(path, &header) < 1) {
        return 0;
    }
    info->width = header.width;
    info->height = header.height;
    info->fileSize = clampedSize(header.fileSize);
    if (level == 2) {
        return 1;
    }
    // A failure to read the Exif fields does not change the result: the header was read, so the
    // call still returns 1.
    if (KitIsJpegFormat(header.format)) {
        readComments(path, info);
    }
    return 1;
}
