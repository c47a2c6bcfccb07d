// Reading and writing picture files and memory blocks.

#include "imaging.h"
#include "jpegdecoder.h"
#include "kitdetect.h"
#include "kitexif.h"
#include "kitimagebuffer.h"
#include "kitlimits.h"
#include "magickcodec.h"
#include "wholefile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <cstring>
#include <mutex>

namespace {

// The quality used when a caller asks for the standard one (a negative factor).
constexpr int kStandardJpegQuality = 85;

// Files read into a kept buffer at most; larger ones are mapped.
constexpr qint64 kKeptBufferLimit = 16LL * 1024 * 1024;
thread_local bool t_keepFileBuffer = false;
thread_local QByteArray t_fileBuffer;
// The start of a file read for its header: a camera's Exif segment (at most 64 KB) and the frame header
// after it. Most cameras' lie within the first 64 KB; the rest is read only when they do not.
constexpr qint64 kFirstHeaderBytes = 64 * 1024;
constexpr qint64 kHeaderBytes = 256 * 1024;
thread_local QByteArray t_headerBuffer;

// The bytes of a file: mapped where possible, or read into the thread's kept buffer.
class FileBytes
{
public:
    FileBytes() = default;
    ~FileBytes()
    {
        // Given back to the thread; its capacity stays.
        if (m_kept && m_buffer.capacity() <= kKeptBufferLimit) {
            m_buffer.resize(0);
            t_fileBuffer.swap(m_buffer);
        }
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;

    int Open(const QString& path)
    {
        if (path.isEmpty()) {
            return KitError::InvalidFileName;
        }
        m_file.setFileName(path);
        const QFileInfo fileInfo(path);
        if (!fileInfo.exists()) {
            return KitError::FileNotFound;
        }
        if (fileInfo.isDir() || !m_file.open(QIODevice::ReadOnly)) {
            return KitError::FileOpen;
        }
        m_size = m_file.size();
        m_extension = fileInfo.suffix().toLower();
        if (m_size == 0) {
            return KitError::Success;
        }
        if (t_keepFileBuffer && m_size <= kKeptBufferLimit) {
            m_buffer.swap(t_fileBuffer); // a load inside a load finds it empty and reads into its own
            m_kept = true;
            m_buffer.resize(m_size);
            if (m_file.read(m_buffer.data(), m_size) != m_size) {
                return KitError::FileRead;
            }
            m_data = reinterpret_cast<const uchar*>(m_buffer.constData());
            return KitError::Success;
        }
        m_data = m_file.map(0, m_size);
        if (!m_data) {
            m_buffer = m_file.readAll();
            if (m_buffer.size() != m_size) {
                return KitError::FileRead;
            }
            m_data = reinterpret_cast<const uchar*>(m_buffer.constData());
        }
        return KitError::Success;
    }

    const uchar* Data() const { return m_data; }
    qint64 Size() const { return m_size; }
    const QString& Extension() const { return m_extension; }

private:
    QFile m_file;
    QByteArray m_buffer;
    bool m_kept = false;
    const uchar* m_data = nullptr;
    qint64 m_size = 0;
    QString m_extension;
};

int bitsOf(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Invalid:
        return 0;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_Alpha8:
        return 8;
    default:
        return QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha ? 32 : 24;
    }
}

// The few pixel layouts bitmaps use: RGB32, ARGB32 premultiplied, Grayscale8, Indexed8, Mono.
QImage normalised(QImage image)
{
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_Grayscale8:
    case QImage::Format_Mono:
        return image;
    case QImage::Format_Indexed8:
        return image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32_Premultiplied) : image;
    case QImage::Format_MonoLSB:
        return image.convertToFormat(QImage::Format_Mono);
    case QImage::Format_Grayscale16:
        return image.convertToFormat(QImage::Format_Grayscale8);
    case QImage::Format_ARGB32:
        // Premultiplied where it lies: a converted copy would take the picture's memory afresh.
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                row[x] = qPremultiply(row[x]);
            }
        }
        image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
        return image;
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
    }
}

bool isGrey(const QImage& image)
{
    return image.format() == QImage::Format_Grayscale8 || image.isGrayscale();
}

// The bitmap at the asked depth (0 = as it is).
int convertDepth(QImage* image, int bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 0:
        return KitError::Success;
    case 1:
        *image = image->convertToFormat(QImage::Format_Mono);
        break;
    case 8:
        *image = isGrey(*image) ? image->convertToFormat(QImage::Format_Grayscale8)
                                : image->convertToFormat(QImage::Format_Indexed8);
        break;
    case 24:
        *image = image->convertToFormat(QImage::Format_RGB32);
        break;
    case 32:
        *image = image->convertToFormat(QImage::Format_ARGB32_Premultiplied);
        break;
    default:
        return KitError::InvalidBitsPerPixel;
    }
    return image->isNull() ? KitError::NoMemory : KitError::Success;
}

int qtReadError(const QImageReader& reader)
{
    switch (reader.error()) {
    case QImageReader::DeviceError:
        return KitError::FileRead;
    case QImageReader::UnsupportedFormatError:
        return KitError::FileFormat;
    case QImageReader::InvalidDataError:
        return KitError::FileFormat;
    default:
        return KitError::FileFormat;
    }
}

void raiseAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] { QImageReader::setAllocationLimit(kKitAllocationLimitMB); });
}

int qtReadInfo(const uchar* data, qint64 size, const QByteArray& name, KitFileInfo* info)
{
    raiseAllocationLimit();
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, name);
    QSize size2 = reader.size();
    QImage::Format format = reader.imageFormat();
    if (!size2.isValid() || format == QImage::Format_Invalid) {
        // This format's reader cannot tell without decoding.
        buffer.seek(0);
        QImageReader decoder(&buffer, name);
        const QImage image = decoder.read();
        if (image.isNull()) {
            return qtReadError(decoder);
        }
        size2 = image.size();
        format = image.format();
    }
    info->width = size2.width();
    info->height = size2.height();
    info->bitsPerPixel = bitsOf(format);
    if (QImage::toPixelFormat(format).alphaUsage() == QPixelFormat::UsesAlpha) {
        info->flags |= KitInfoFlag::Transparency;
    }
    return KitError::Success;
}

// Qt shows what it got of a GIF cut short, and cannot tell a cut PNG from a damaged one; their last bytes
// can.
bool endsEarly(const uchar* data, qint64 size, const QByteArray& name)
{
    if (name == "gif") {
        return size > 0 && data[size - 1] != 0x3B;
    }
    if (name == "png") {
        return size < 12 || memcmp(data + size - 8, "IEND", 4) != 0;
    }
    return false;
}

int qtDecode(const uchar* data, qint64 size, const QByteArray& name, QImage* out)
{
    if (endsEarly(data, size, name)) {
        return KitError::FileRead;
    }
    raiseAllocationLimit();
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, name);
    reader.setAutoTransform(false);
    // Qt's readers fill a picture of the size and format they would make themselves: a large one then
    // takes reused or huge-page memory instead of fresh pages.
    const QSize pictureSize = reader.size();
    const QImage::Format format = reader.imageFormat();
    QImage image;
    if (pictureSize.isValid() && format != QImage::Format_Invalid &&
        qint64(pictureSize.width()) * pictureSize.height() * QImage::toPixelFormat(format).bitsPerPixel() /
                8 <=
            qint64(kKitAllocationLimitMB) << 20) {
        image = KitNewImage(pictureSize, format);
    }
    if (!reader.read(&image) || image.isNull()) {
        return qtReadError(reader);
    }
    *out = std::move(image);
    return KitError::Success;
}

int jpegInfo(const uchar* data, qint64 size, KitFileInfo* info)
{
    JpegHeader header;
    const int result = JpegReadHeader(data, size, &header);
    if (result < 1) {
        return result;
    }
    info->width = header.width;
    info->height = header.height;
    info->bitsPerPixel = header.components == 1 ? 8 : 24;
    return KitError::Success;
}

// A camera JPEG's information from the first bytes of its file, read instead of mapped: each mapping let
// go costs page-table work on every core the process runs on, a millisecond a photo when many are listed.
// True only when those bytes settle everything the whole file would: the Exif segment and the frame
// header both lie within them.
bool jpegInfoFromStart(const QString& path, KitFileInfo* info)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const qint64 size = file.size();
    if (size <= kHeaderBytes) {
        return false;
    }
    t_headerBuffer.resize(kHeaderBytes);
    qint64 have = 0;
    for (const qint64 want : {kFirstHeaderBytes, kHeaderBytes}) {
        if (file.read(t_headerBuffer.data() + have, want - have) != want - have) {
            return false;
        }
        have = want;
        const auto* data = reinterpret_cast<const uchar*>(t_headerBuffer.constData());
        const KitDetected detected = KitDetectFormat(data, have, QString());
        if (detected.decoder != KitDecoder::Jpeg) {
            return false;
        }
        if (detected.format == KitFormat::Exif && jpegInfo(data, have, info) >= 1) {
            info->format = detected.format;
            info->fileSize = size;
            return true;
        }
    }
    return false;
}

// A PNG chunk other than the picture data is read whole into memory: one that claims more bytes than
// the file has left would make the reader ask for up to 2 GB.
bool pngChunkRunsPastEnd(const uchar* data, qint64 size)
{
    qint64 pos = 8; // the signature
    while (pos + 8 <= size) {
        const qint64 length =
            qint64(data[pos]) << 24 | data[pos + 1] << 16 | data[pos + 2] << 8 | data[pos + 3];
        const uchar* type = data + pos + 4;
        if (memcmp(type, "IEND", 4) == 0)
            return false;
        if (memcmp(type, "IDAT", 4) != 0 && pos + 12 + length > size)
            return true;
        pos += 12 + length;
    }
    return false;
}

// A picture that only decodes whole, whose header claims more than its file can plausibly hold. Formats
// whose size is known only after decoding pass.
bool claimsTooMuch(const uchar* data, qint64 size, const KitDetected& detected)
{
    if (detected.format == KitFormat::Png && pngChunkRunsPastEnd(data, size))
        return true;
    QSize claimed;
    if (detected.decoder == KitDecoder::Qt) {
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        claimed = QImageReader(&buffer, detected.name).size();
        // Qt tells a GIF's first frame, yet allocates its whole logical screen.
        if (detected.format == KitFormat::Gif && size >= 10)
            claimed = claimed.expandedTo(QSize(data[6] | data[7] << 8, data[8] | data[9] << 8));
    } else if (detected.decoder == KitDecoder::Magick) {
        KitFileInfo info;
        if (MagickReadInfo(data, size, detected.name, &info) >= 1)
            claimed = QSize(info.width, info.height);
    }
    if (!claimed.isValid())
        return false;
    const qint64 claimedBytes = qint64(claimed.width()) * claimed.height() * 4;
    return KitClaimsTooMuch(claimedBytes, size);
}

int readInfo(const uchar* data, qint64 size, const QString& extension, KitFileInfo* info)
{
    const KitDetected detected = KitDetectFormat(data, size, extension);
    info->format = detected.format;
    switch (detected.decoder) {
    case KitDecoder::None:
        return KitError::FileFormat;
    case KitDecoder::Refused:
        return KitError::NotSupported;
    case KitDecoder::Jpeg:
        return jpegInfo(data, size, info);
    case KitDecoder::Qt: {
        // Qt tells some formats' sizes only by decoding them.
        if (claimsTooMuch(data, size, detected))
            return KitError::FileRead;
        const int result = qtReadInfo(data, size, detected.name, info);
        // Qt decodes a GIF to 32 bits; the file itself holds a palette (of up to 256 colours).
        if (result >= 1 && detected.format == KitFormat::Gif)
            info->bitsPerPixel = 8;
        return result;
    }
    case KitDecoder::Magick:
        return MagickReadInfo(data, size, detected.name, info);
    }
    return KitError::FileFormat;
}

// Decodes; with minWidth and minHeight a JPEG may come out smaller than the picture, never below them.
int decode(const uchar* data, qint64 size, const QString& extension, int minWidth, int minHeight,
           KitFileInfo* info, QImage* out)
{
    const KitDetected detected = KitDetectFormat(data, size, extension);
    info->format = detected.format;
    int result = KitError::FileFormat;
    switch (detected.decoder) {
    case KitDecoder::None:
        return KitError::FileFormat;
    case KitDecoder::Refused:
        return KitError::NotSupported;
    case KitDecoder::Jpeg:
        result = jpegInfo(data, size, info);
        return result < 1 ? result : JpegDecode(data, size, minWidth, minHeight, false, out);
    case KitDecoder::Qt:
    case KitDecoder::Magick:
        if (claimsTooMuch(data, size, detected))
            return KitError::FileRead;
        result = detected.decoder == KitDecoder::Qt ? qtDecode(data, size, detected.name, out)
                                                    : MagickDecode(data, size, detected.name, out);
        break;
    }
    if (result < 1) {
        return result;
    }
    info->width = out->width();
    info->height = out->height();
    info->bitsPerPixel = bitsOf(out->format());
    if (out->hasAlphaChannel()) {
        info->flags |= KitInfoFlag::Transparency;
    }
    return KitError::Success;
}

// With width and height the picture comes out at exactly that size, unless reducedOnly: then a JPEG comes
// out at its smallest DCT scale not below them and anything else at full size.
int loadFrom(const uchar* data, qint64 size, const QString& extension, int width, int height,
             int bitsPerPixel, KitFileInfo* infoOut, KitBitmap* out, bool reducedOnly = false)
{
    if (bitsPerPixel != 0 && bitsPerPixel != 1 && bitsPerPixel != 8 && bitsPerPixel != 24 &&
        bitsPerPixel != 32) {
        return KitError::InvalidBitsPerPixel;
    }
    KitFileInfo info;
    info.fileSize = size;
    QImage image;
    int result = decode(data, size, extension, width, height, &info, &image);
    if (infoOut) {
        *infoOut = info;
    }
    if (result < 1) {
        return result;
    }
    image = normalised(std::move(image));
    if (!reducedOnly && width > 0 && height > 0 && image.size() != QSize(width, height)) {
        image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        image = normalised(std::move(image));
    }
    result = convertDepth(&image, bitsPerPixel);
    if (result < 1) {
        return result;
    }
    if (image.isNull()) {
        return KitError::NoMemory;
    }
    *out = KitBitmap(std::move(image));
    if (info.format == KitFormat::Exif) {
        out->SetExifSegment(KitJpegExifSegment(data, size));
    }
    return KitError::Success;
}

int jpegQuality(int qualityFactor, int* quality)
{
    if (qualityFactor < 0) {
        *quality = kStandardJpegQuality;
        return KitError::Success;
    }
    if (qualityFactor < 2 || qualityFactor > 255) {
        return KitError::InvalidQualityFactor;
    }
    *quality = std::clamp((200 - qualityFactor) * 100 / 198, 1, 100);
    return KitError::Success;
}

// Qt writes cursors as icons: mark the directory as a cursor's, hot spot at the top-left corner.
void makeCursor(QByteArray* bytes)
{
    if (bytes->size() < 22) {
        return;
    }
    (*bytes)[2] = 2;
    const int count = uchar(bytes->at(4)) | uchar(bytes->at(5)) << 8;
    for (int i = 0; i < count && 6 + 16 * i + 8 <= bytes->size(); ++i) {
        for (int k = 4; k < 8; ++k) {
            (*bytes)[6 + 16 * i + k] = 0;
        }
    }
}

int encode(const KitBitmap& bitmap, int format, int bitsPerPixel, int qualityFactor, QByteArray* out)
{
    if (bitmap.IsNull()) {
        return KitError::InvalidBitmap;
    }
    const KitDetected encoder = KitEncoderFor(format);
    if (encoder.decoder == KitDecoder::Refused) {
        return KitError::NotSupported;
    }
    QImage image = bitmap.Image();
    // JPEG keeps no palette: 8 bits is grey.
    if (encoder.format == KitFormat::Jfif && bitsPerPixel == 8) {
        image = image.convertToFormat(QImage::Format_Grayscale8);
    }
    int result = convertDepth(&image, bitsPerPixel);
    if (result < 1) {
        return result;
    }
    if (encoder.decoder == KitDecoder::Magick) {
        return MagickEncode(image, encoder.name, out);
    }
    QBuffer buffer(out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, encoder.name);
    if (encoder.format == KitFormat::Jfif) {
        int quality = 0;
        result = jpegQuality(qualityFactor, &quality);
        if (result < 1) {
            return result;
        }
        writer.setQuality(quality);
        if (image.format() == QImage::Format_Indexed8) {
            image = image.convertToFormat(QImage::Format_RGB32);
        }
    }
    if (!writer.write(image)) {
        return writer.error() == QImageWriter::UnsupportedFormatError ? KitError::NotSupported
                                                                      : KitError::FileWrite;
    }
    if (encoder.format == KitFormat::Cur) {
        makeCursor(out);
    }
    if (format == KitFormat::Exif && !bitmap.ExifSegment().isEmpty()) {
        KitCarryExif(out, bitmap.ExifSegment(), image.width(), image.height(), bitmap.ExifTurned());
    }
    return KitError::Success;
}

} // namespace

int WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    // Unbuffered: a short write on a full disk is seen here, and the old file stays (a buffered QSaveFile
    // commits what the final flush managed to write).
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return KitError::FileOpen;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        return KitError::FileWrite;
    }
    return KitError::Success;
}

int KitBitmap::BitsPerPixel() const
{
    return bitsOf(m_image.format());
}

int KitGetFileInfo(const QString& path, KitFileInfo* info)
{
    *info = KitFileInfo();
    if (jpegInfoFromStart(path, info)) {
        return KitError::Success;
    }
    *info = KitFileInfo();
    FileBytes file;
    const int result = file.Open(path);
    if (result < 1) {
        return result;
    }
    info->fileSize = file.Size();
    return readInfo(file.Data(), file.Size(), file.Extension(), info);
}

void KitKeepFileBuffer(bool keep)
{
    t_keepFileBuffer = keep;
    if (!keep) {
        t_fileBuffer = QByteArray();
    }
}

int KitLoadFile(const QString& path, KitBitmap* out, int bitsPerPixel, KitFileInfo* info)
{
    FileBytes file;
    const int result = file.Open(path);
    if (result < 1) {
        return result;
    }
    return loadFrom(file.Data(), file.Size(), file.Extension(), 0, 0, bitsPerPixel, info, out);
}

int KitLoadFileScaled(const QString& path, KitBitmap* out, int width, int height, KitFileInfo* info)
{
    if (width <= 0 || height <= 0) {
        return KitError::InvalidSize;
    }
    FileBytes file;
    const int result = file.Open(path);
    if (result < 1) {
        return result;
    }
    return loadFrom(file.Data(), file.Size(), file.Extension(), width, height, 0, info, out);
}

int KitLoadFileReduced(const QString& path, KitBitmap* out, int minWidth, int minHeight, KitFileInfo* info)
{
    if (minWidth <= 0 || minHeight <= 0) {
        return KitError::InvalidSize;
    }
    FileBytes file;
    const int result = file.Open(path);
    if (result < 1) {
        return result;
    }
    return loadFrom(file.Data(), file.Size(), file.Extension(), minWidth, minHeight, 0, info, out, true);
}

int KitSaveFile(const QString& path, const KitBitmap& bitmap, int format, int bitsPerPixel, int qualityFactor,
                unsigned flags)
{
    if (path.isEmpty()) {
        return KitError::InvalidFileName;
    }
    QByteArray bytes;
    const int result = encode(bitmap, format, bitsPerPixel, qualityFactor, &bytes);
    if (result < 1) {
        return result;
    }
    return WriteWholeFile(path, bytes);
}

int KitSaveMemory(const KitBitmap& bitmap, QByteArray* out, int format, int bitsPerPixel, int qualityFactor)
{
    out->clear();
    return encode(bitmap, format, bitsPerPixel, qualityFactor, out);
}

int KitLoadMemory(const QByteArray& bytes, KitBitmap* out, int bitsPerPixel, KitFileInfo* info)
{
    return loadFrom(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), QString(), 0, 0,
                    bitsPerPixel, info, out);
}

int KitLoadMemoryReduced(const QByteArray& bytes, KitBitmap* out, int minWidth, int minHeight)
{
    if (minWidth <= 0 || minHeight <= 0) {
        minWidth = 0;
        minHeight = 0;
    }
    return loadFrom(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), QString(), minWidth,
                    minHeight, 0, nullptr, out, true);
}
